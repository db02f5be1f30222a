// SPDX-License-Identifier: MIT
// The front ends a copy can be laid out for, each as one record: its names, where it keeps a
// system's media and under which names, the formats it reads, the file it reads its games' media
// from, and the names it gives folders of media. The layouts, the media types told from folder
// names, the columns of the table of systems, the desktop program's choices and the command
// line's help all read this one table, so that a front end is added by adding its record.
#pragma once

#include "layouts/media_type.h"

#include <span>
#include <string>
#include <string_view>

namespace tallowick {

struct System;

/// The front ends a copy can be laid out for, one value per record of the table and in its
/// order; Plain is the one folder of copies, as always.
enum class Layout { Plain, RetroArch, EsDe, Pegasus, Batocera, AttractMode };

/// Where a front end keeps the files of one media type: a folder below the system's, and what
/// follows the game's name in the file's name (Batocera's "-image").
struct MediaFolder {
    MediaType media = MediaType::Screenshot;
    std::string_view folder; ///< its own folders separated by '/': "media/screenshot"
    std::string_view suffix; ///< empty for the game's name alone
};

/// A name a front end gives a folder of media, and the media type such a folder is taken to
/// hold when a collection's folders are read. Not always the type the front end puts there:
/// ES-DE shows logos from its "marquees" folder, yet a folder of that name holds marquees.
struct MediaFolderName {
    std::string_view name;
    MediaType media = MediaType::Screenshot;
};

/// The file, beside the copies, that a front end reads its games' media from.
enum class MetadataFile {
    None,
    Gamelist, ///< the gamelist.xml in the system's folder, pointed at each copy
};

/// One front end: everything the program knows of it.
struct FrontEnd {
    Layout layout = Layout::Plain;
    std::string_view cliName;     ///< on the command line, in plans and in settings: "es-de"
    std::string_view shownName;   ///< in the desktop program's choices: "ES-DE"
    std::string_view messageName; ///< in the messages about a copy it has no place for
    /// Where a screenshot of a Master System game goes, for --layouts and the tooltips.
    std::string_view description;
    /// The column of the table of systems (data/systems.tsv) that names the system's folder:
    /// "id" for our own names; empty for a layout without a folder per system.
    std::string_view systemColumn;
    /// A folder per media type it shows; none for a layout without folders per media type.
    std::span<const MediaFolder> mediaFolders;
    /// The characters of a game's name it cannot look a file up by, each written as '_'.
    std::string_view writtenAsUnderscore;
    /// The picture formats it reads, as extensions without the dot; other pictures become PNG.
    std::span<const std::string_view> picturesRead;
    /// The video formats it plays; videos of other formats are skipped.
    std::span<const std::string_view> videosPlayed;
    MetadataFile metadata = MetadataFile::None;
    /// The names it gives folders of media, for telling what a collection's folder holds.
    std::span<const MediaFolderName> folderNames;
};

/// Every front end, Plain first, in the order of Layout's values.
std::span<const FrontEnd> FrontEnds();

/// Every layout, Plain first.
std::span<const Layout> AllLayouts();

/// The record of the layout's front end.
const FrontEnd& FrontEndOf(Layout layout);

/// The front end whose system folders the table of systems' `column` names (the first, where
/// front ends share one); nullptr for none.
const FrontEnd* FrontEndOfColumn(std::string_view column);

/// The system's folder in the front end's layout; empty when the table gives it none there.
std::string_view SystemFolderOf(const FrontEnd& frontEnd, const System& system);

/// Where the front end keeps files of the media type, or nullptr when it shows none.
const MediaFolder* MediaFolderOf(const FrontEnd& frontEnd, MediaType media);

/// A game's name as the front end looks its files up: each character it cannot read as '_'.
std::string NameForFrontEnd(const FrontEnd& frontEnd, std::string_view name);

/// The name of the metadata file in a system's folder ("gamelist.xml"); empty for None.
std::string_view MetadataFileName(MetadataFile file);

/// Whether `name` is the name of a file or folder that some front end's layout keeps in a
/// system's folder: its metadata file or the first folder of one of its media folders
/// ("gamelist.xml", "images", "media", "Named_Snaps"). Such an entry of a ROM folder is never a
/// ROM where a layout is at work.
bool IsLayoutEntryName(std::string_view name);

/// Why a row whose ROM is such an entry is not copied.
inline constexpr std::string_view kLayoutEntryNoRom =
    "its ROM is a file of a front end's layout, not a ROM";

} // namespace tallowick
