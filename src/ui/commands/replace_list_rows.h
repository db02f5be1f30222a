// SPDX-License-Identifier: MIT
// Every way the list is made anew (a list opened from a file, a review brought back after a
// crash, a collection looked up) ends in one command, so that each leaves the list, its undo
// history and the session in the same state, whatever the rows came from.
#pragma once

#include "collection/collection_pairing.h"
#include "ui/commands/list_edits.h"
#include "ui/list/list_row.h"
#include "ui/session/folder_path.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct WindowContext;

/// The rows of a job of one folder of files to rename, or of a list opened from a file: each
/// row's ListRow::romFolder counts `romFolders` (-1 for none).
struct RowsOfOneSource {
    FolderPath sourceFolder;
    std::vector<FolderPath> romFolders;
};

/// The rows of a collection: each row's ListRow::romFolder is the index of its pair.
struct RowsOfCollection {
    std::vector<tallowick::CollectionPair> pairs;
};

/// The files a copy must only read, as full paths.
struct ReadOnlyFiles {
    std::vector<std::string> sourcePaths;
    std::vector<std::string> romPaths;
};

/// A list made anew: its rows, and what the session is to work on with them.
struct ListRowsAnew {
    std::vector<ListRow> rows;
    std::variant<RowsOfOneSource, RowsOfCollection> folders;
    /// Nothing: the files the rows name, each row's ROM file in its ROM folder, its match and
    /// candidates in its own folder of files to rename.
    std::optional<ReadOnlyFiles> readOnly = std::nullopt;
    /// The rows the last lookup pass found: none for rows that no pass of this window found.
    int lastPassRows = 0;
    /// Rows brought back with decisions made by hand have them unsaved.
    ListEdits::Unsaved unsaved = ListEdits::Unsaved::Nothing;
};

/// Puts the rows of `anew` in the list in place of all it held: the undo history is forgotten,
/// the session works on their folders and protects their files, the list names their ROM
/// folders, and the sort order goes. Tells no one: each caller says what made the list anew.
void ReplaceListRows(const WindowContext& context, ListRowsAnew anew);
