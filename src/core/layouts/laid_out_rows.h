// SPDX-License-Identifier: MIT
// A job's rows laid out for a front end: each row's copy placed in the layout's folders under
// its name rule, converted where the front end reads no format of the source's, or skipped with
// why. What both front ends hand the copy run when a layout other than the plain one is chosen.
#pragma once

#include "layouts/layout.h"
#include "layouts/media_type.h"
#include "rows/copy_row.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

struct System;

/// How a job's copies are laid out.
struct LayoutChoice {
    Layout layout = Layout::Plain;
    const System* system = nullptr; ///< from BuiltInSystems(); needed by every layout but Plain
    std::optional<MediaType> media = std::nullopt; ///< needed by every layout but Plain
    /// Pictures wider than this are scaled down to it (and so written as PNG); 0 for none.
    std::uint32_t maxWidth = 0;
};

/// What the choice lacks for its layout, as the words a message names them by ("the system",
/// "the media type"); empty when nothing is missing.
std::vector<std::string_view> MissingForLayout(const LayoutChoice& choice);

/// The rows of a job laid out: the copy rows and the names they view, kept together.
class LaidOutRows {
public:
    /// Lays out `rows` (as CopyRowsOf gives them) by `choice`, whose layout must have what it
    /// needs (see MissingForLayout). The Plain layout gives the rows as they are, unless
    /// `choice.maxWidth` asks for pictures to be scaled: then pictures are converted in place
    /// of being copied and named ".png". With maxWidth set, every picture goes through the
    /// conversion, so its name does not depend on a width only its decoding tells.
    LaidOutRows(const LayoutChoice& choice, std::span<const CopyRow> rows);
    LaidOutRows(const LaidOutRows&) = delete;
    LaidOutRows& operator=(const LaidOutRows&) = delete;
    /// A move keeps the storage the rows view.
    LaidOutRows(LaidOutRows&&) noexcept = default;

    /// One per row given, in order; views of the given rows' names and of this object's own.
    std::span<const CopyRow> Rows() const { return m_rows; }

    /// The row's copy relative to the destination ("mastersystem/snap/Game.png"); its New Name
    /// in the Plain layout; empty for a row without a match or skipped.
    std::string Target(std::size_t row) const;

private:
    std::vector<Placement> m_placements; ///< one per row; own the names the rows view
    std::vector<CopyRow> m_rows;
};

/// The folder below the destination that holds the system's gamelist.xml in the layouts whose
/// front end reads one (see MetadataFile); empty for the others.
std::string GamelistFolder(const LayoutChoice& choice);

} // namespace tallowick
