// SPDX-License-Identifier: MIT
// The pairing of a collection's folders, shown before any lookup and corrected by hand: each
// pair's system and media type by a combo box, its art folder by Browse, pairs removed or added,
// and the folders that pair with nothing listed with why. What the user confirms is what the
// job looks up.
#pragma once

#include "collection/collection_pairing.h"

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

class FolderPicker;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

/// The table of a collection's pairs: System, Media, ROM Folder, Art Folder, ROM Files and Art
/// Files, one row per pair, and the unpaired folders below it. "Look Up" accepts it, unless two
/// pairs are of the same system and media type (the rows of both could not be told apart).
class PairingDialog : public QDialog {
    Q_OBJECT

public:
    /// The table's columns.
    enum Column { kSystem, kMedia, kRomFolder, kArtFolder, kRomFiles, kArtFiles, kColumns };

    /// Pairs the folders below `romRoot` with those below `artRoots` and shows the pairing.
    PairingDialog(std::string romRoot, std::vector<std::string> artRoots, FolderPicker& picker,
                  QWidget* parent = nullptr);

    /// The pairs as the table shows them now, in its order.
    std::vector<tallowick::CollectionPair> Pairs() const;
    /// The folders that pair with nothing, as the last pairing found them.
    const std::vector<tallowick::UnpairedFolder>& Unpaired() const { return m_unpaired; }

    QTableWidget& Table() const { return *m_table; }
    /// Gives the pair in `row` the art folder `folder` (as Browse does), with its files counted.
    void SetArtFolder(int row, const std::string& folder);
    /// Adds a pair of `romFolder` and `artFolder` below the others (as "Add Pair..." does), its
    /// system and media type told from the folders' names where they tell them.
    void AddPair(const std::string& romFolder, const std::string& artFolder);
    /// Pairs the folders again with `artRoot` among the art roots; the edits made are lost.
    void AddArtRoot(const std::string& artRoot);

public slots:
    void accept() override;

private:
    /// Fills the table and the list below it from a new pairing of the roots.
    void Repair();
    void ShowRoots();
    void ShowUnpaired();
    /// Takes `romFolder` off the folders listed as left without art: a pair was added for it.
    void ForgetRomsWithoutArt(const std::string& romFolder);
    void AppendRow(const tallowick::CollectionPair& pair);
    void SelectRowOnChoice(QComboBox& box);
    /// A folder picked with the picker, or nothing when the user cancelled.
    std::optional<std::string> Pick(const QString& title, const std::string& start);
    void OnAddPair();
    void OnRemovePairs();
    /// Why the pairs cannot be looked up as they stand, or nothing when they can.
    std::optional<QString> ProblemOfPairs() const;

    std::string m_romRoot;
    std::vector<std::string> m_artRoots;
    std::vector<tallowick::UnpairedFolder> m_unpaired;
    FolderPicker& m_picker;
    QTableWidget* m_table; ///< Qt child, as are the widgets below
    QListWidget* m_unpairedList;
    QLabel* m_unpairedLabel;
    QLabel* m_rootsLabel;
};
