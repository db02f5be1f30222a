// SPDX-License-Identifier: MIT
// The list made anew, however its rows came; see replace_list_rows.h.
#include "ui/commands/replace_list_rows.h"

#include "ui/commands/window_context.h"
#include "ui/list/result_list_model.h"
#include "ui/list/row_selection.h"
#include "ui/session/session.h"

#include <QStringList>

namespace {

/// The ROM folders and the folders of files to rename of the rows, by ListRow::romFolder.
struct FoldersOfRows {
    std::vector<FolderPath> romFolders;
    std::vector<FolderPath> sourceFolders; ///< empty: every row's is `sourceFolder`
    FolderPath sourceFolder;

    const FolderPath* RomFolderOf(const ListRow& row) const {
        const auto folder = static_cast<std::size_t>(row.romFolder);
        return folder < romFolders.size() ? &romFolders[folder] : nullptr;
    }
    const FolderPath& SourceFolderOf(const ListRow& row) const {
        const auto folder = static_cast<std::size_t>(row.romFolder);
        return folder < sourceFolders.size() ? sourceFolders[folder] : sourceFolder;
    }
};

FoldersOfRows FoldersOf(const RowsOfOneSource& rows) {
    return {.romFolders = rows.romFolders, .sourceFolders = {}, .sourceFolder = rows.sourceFolder};
}

FoldersOfRows FoldersOf(const RowsOfCollection& rows) {
    FoldersOfRows folders;
    for (const tallowick::CollectionPair& pair : rows.pairs) {
        folders.romFolders.emplace_back(pair.romFolder);
        folders.sourceFolders.emplace_back(pair.artFolder);
    }
    return folders;
}

/// The files the rows name, which a copy only reads, whichever of them the user goes on to
/// choose.
ReadOnlyFiles FilesNamedBy(const std::vector<ListRow>& rows, const FoldersOfRows& folders) {
    ReadOnlyFiles files;
    for (const ListRow& row : rows) {
        if (const FolderPath* romFolder = folders.RomFolderOf(row)) {
            files.romPaths.push_back(romFolder->FileIn(row.result.romName));
        }
        const FolderPath& sourceFolder = folders.SourceFolderOf(row);
        if (row.HasMatch()) {
            files.sourcePaths.push_back(sourceFolder.FileIn(row.result.closestMatch));
        }
        for (const tallowick::Candidate& candidate : row.result.candidates) {
            files.sourcePaths.push_back(sourceFolder.FileIn(candidate.fileName));
        }
    }
    return files;
}

QStringList ShownFolders(const std::vector<FolderPath>& folders) {
    QStringList shown;
    for (const FolderPath& folder : folders) {
        shown << folder.Shown();
    }
    return shown;
}

} // namespace

void ReplaceListRows(const WindowContext& context, ListRowsAnew anew) {
    context.model.RemoveAllRows();
    context.edits.Forget(anew.unsaved); // which gives back the memory of the rows removed
    const FoldersOfRows folders =
        std::visit([](const auto& rows) { return FoldersOf(rows); }, anew.folders);
    ReadOnlyFiles readOnly =
        anew.readOnly ? std::move(*anew.readOnly) : FilesNamedBy(anew.rows, folders);
    if (auto* collection = std::get_if<RowsOfCollection>(&anew.folders)) {
        context.session.UseCollection(std::move(collection->pairs), std::move(readOnly.sourcePaths),
                                      std::move(readOnly.romPaths));
    } else {
        auto& oneSource = std::get<RowsOfOneSource>(anew.folders);
        context.session.UseOpenedList(
            std::move(oneSource.sourceFolder), std::move(oneSource.romFolders),
            std::move(readOnly.sourcePaths), std::move(readOnly.romPaths));
    }
    context.session.SetLastPassRowCount(anew.lastPassRows);
    // Before the rows, which then need not be shown again with the names.
    context.model.SetRomFolders(ShownFolders(folders.romFolders));
    for (ListRow& row : anew.rows) {
        context.model.AppendRow(std::move(row));
    }
    context.selection.ForgetSortOrder();
}
