// SPDX-License-Identifier: MIT
// A job's reviewed rows turned into its copy run: the rows laid out as the job says (one folder's
// copies, plain or for a front end, or a whole collection's), with the ROM names, the folders the
// journal names, the gamelists to point at the copies and the width of pictures. The one place
// both front ends and every mode of the command line make a copy run's request, so that they
// lay rows out alike; the copy run itself is copy/'s.
#pragma once

#include "collection/collection_pairing.h"
#include "collection/collection_rows.h"
#include "copy/copy_run.h"
#include "layouts/laid_out_rows.h"
#include "rows/copy_row.h"
#include "rows/result_row.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallowick {

/// The copies of a job of one folder of files to rename: laid out as `layout` says. The plain
/// layout without a width copies every row into the destination under its New Name.
struct FolderCopies {
    LayoutChoice layout = {};
    std::string sourceFolder = {};            ///< the files to rename, as the journal names them
    std::vector<std::string> romFolders = {}; ///< the rows' ROM folders; none where not known
};

/// A collection's copies: each pair's rows laid out for the pair's system and media type, the
/// plain layout putting them in "<system>/<media>/", each copied from its pair's art folder (see
/// CollectionCopyRows).
struct CollectionCopies {
    Layout layout = Layout::Plain;
    std::uint32_t maxWidth = 0;            ///< pictures wider are scaled down; 0 for none
    std::span<const CollectionPair> pairs; ///< must outlive the copies made of it
    std::string journalArtFolder = {};     ///< the art folder the run's journal names
};

/// What a copy run is asked to copy, as a front end knows it.
using CopyJob = std::variant<FolderCopies, CollectionCopies>;

/// A job's rows laid out for its copy run.
class JobCopies {
public:
    /// Lays out `rows` as `job` says. The rows (and a collection's pairs) must outlive this
    /// object, which views their names.
    JobCopies(const CopyJob& job, std::span<const ResultRow> rows);

    /// One per row given, in order.
    std::span<const CopyRow> Rows() const;
    /// The ROM Name of each row given, in order.
    std::span<const std::string_view> RomNames() const { return m_romNames; }
    /// The row's copy relative to the destination ("mastersystem/snap/Game.png"); its New Name
    /// in the plain layout; empty for a row without a match or skipped.
    std::string Target(std::size_t row) const;
    /// The layout the rows are laid out by: with one other than Plain, a row may be skipped.
    Layout LaidOutBy() const;

    /// The whole request of a copy run into `destFolder`: the rows laid out, the folders its
    /// journal names, the gamelists to point at the copies and the width of pictures, with
    /// `inputs` (what to keep, a dry run, the files only read) for the rest.
    CopyRunRequest Request(std::string destFolder, CopyOptions inputs) const;

private:
    CopyJob m_job;
    std::vector<std::string_view> m_romNames;
    /// As the job is of one folder or of a collection.
    std::variant<LaidOutRows, CollectionCopyRows> m_laidOut;
};

} // namespace tallowick
