// SPDX-License-Identifier: MIT
// The editable pairing of a collection's folders; see pairing_dialog.h.
#include "ui/collection/pairing_dialog.h"

#include "layouts/systems.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/base/message_box.h"
#include "ui/dialogs/folder_picker.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <span>
#include <utility>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using tallowick::CollectionPair;
using tallowick::MediaType;

namespace {

/// Where a cell keeps the folder's path as bytes.
constexpr int kPathRole = Qt::UserRole;

// Each cell is read-only. Edits happen only through the combos and the buttons, so each cell's
// stored data always matches its text.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

/// The path below the first of `roots` it lies in, as the table shows it (the tooltip shows it
/// whole); the whole path when it lies in none.
QString ShownBelow(const std::string& path, std::span<const std::string> roots) {
    // `root` is a copy, so adding the slash leaves `roots` unchanged. The slash stops
    // "/games/roms2/x" from counting as lying below "/games/roms". Example: root "/games/roms" and
    // path "/games/roms/snes" show "snes". A path equal to the root with a slash added fails the
    // size check and is shown whole.
    for (std::string root : roots) {
        if (!root.ends_with('/')) {
            root += '/';
        }
        if (path.starts_with(root) && path.size() > root.size()) {
            return ShownPath(path.substr(root.size()));
        }
    }
    return ShownPath(path);
}

// The cell shows the short path, but keeps the full path as bytes under kPathRole. Pairs() reads
// that data back, so what the table shows never feeds the lookup.
QTableWidgetItem* PathItem(const std::string& path, std::span<const std::string> roots) {
    QTableWidgetItem* item = ReadOnlyItem(ShownBelow(path, roots));
    item->setData(kPathRole, QByteArray::fromStdString(path));
    item->setToolTip(ShownPath(path));
    return item;
}

// The count is kept under the same role as a qulonglong. Pairs() reads it back with toULongLong()
// and never parses the shown text.
QTableWidgetItem* CountItem(std::size_t count) {
    QTableWidgetItem* item = ReadOnlyItem(CountText(count));
    item->setData(kPathRole, static_cast<qulonglong>(count));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A null cell gives an empty path.
std::string PathOf(const QTableWidgetItem* item) {
    return item != nullptr ? item->data(kPathRole).toByteArray().toStdString() : std::string();
}

/// The name of the folder `path` and of up to two folders above it, nearest last.
std::vector<std::string> NamesUpFrom(const std::string& path) {
    std::vector<std::string> names;
    std::filesystem::path folder = std::filesystem::path(path).lexically_normal();
    if (!folder.has_filename()) {
        folder = folder.parent_path();
    }
    for (int up = 0; up < 3 && folder.has_filename(); ++up, folder = folder.parent_path()) {
        names.insert(names.begin(), folder.filename().string());
    }
    return names;
}

} // namespace

// Every widget is created before Repair() runs, because Repair() fills the labels, the table and
// the list.
PairingDialog::PairingDialog(std::string romRoot, std::vector<std::string> artRoots,
                             FolderPicker& picker, QWidget* parent)
    : QDialog(parent), m_romRoot(std::move(romRoot)), m_artRoots(std::move(artRoots)),
      m_picker(picker) {
    setObjectName(QStringLiteral("pairingDialog"));
    setWindowTitle(tr("Collection: Pairs of Folders"));
    auto* layout = new QVBoxLayout(this);
    m_rootsLabel = new QLabel(this);
    m_rootsLabel->setTextFormat(Qt::PlainText);
    m_rootsLabel->setWordWrap(true);
    layout->addWidget(m_rootsLabel);

    m_table = new QTableWidget(0, kColumns, this);
    m_table->setObjectName(QStringLiteral("pairTable"));
    m_table->setHorizontalHeaderLabels({tr("System"), tr("Media"), tr("ROM Folder"),
                                        tr("Art Folder"), tr("ROM Files"), tr("Art Files")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(kRomFolder, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(kArtFolder, QHeaderView::Stretch);
    layout->addWidget(m_table, 3);

    auto* buttons = new QHBoxLayout;
    // With autoDefault off, Enter reaches the "Look Up" default button, not whichever row button
    // has focus. `slot` can be a member pointer or a lambda.
    const auto addButton = [&](const QString& text, const QString& name, auto slot) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    addButton(tr("Art Folder..."), QStringLiteral("artFolderButton"), [this] {
        // The row selected, which a click on its folders or its combos' choices selects; the
        // current cell stays where the last click on text left it.
        const QModelIndexList selected = m_table->selectionModel()->selectedRows();
        // The button acts only when exactly one row is selected. With none selected, or several, a
        // click does nothing.
        if (selected.size() != 1) {
            return;
        }
        const int row = selected.front().row();
        // The browser starts at the row's current art folder.
        if (const auto folder =
                Pick(tr("Art folder of this pair..."), PathOf(m_table->item(row, kArtFolder)))) {
            SetArtFolder(row, *folder);
        }
    });
    addButton(tr("Add Pair..."), QStringLiteral("addPairButton"), &PairingDialog::OnAddPair);
    addButton(tr("Remove Pairs"), QStringLiteral("removePairsButton"),
              &PairingDialog::OnRemovePairs);
    addButton(tr("Add Art Root..."), QStringLiteral("addArtRootButton"), [this] {
        // The browser starts at the newest art root, or at the ROM root when there is none.
        if (const auto root = Pick(tr("Another folder of art, laid out by system..."),
                                   m_artRoots.empty() ? m_romRoot : m_artRoots.back())) {
            AddArtRoot(*root);
        }
    });
    buttons->addStretch();
    layout->addLayout(buttons);

    m_unpairedLabel = new QLabel(this);
    layout->addWidget(m_unpairedLabel);
    m_unpairedList = new QListWidget(this);
    m_unpairedList->setObjectName(QStringLiteral("unpairedList"));
    layout->addWidget(m_unpairedList, 1);

    // "Look Up" is the Ok button, so it goes through the accept() override and its checks.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(tr("Look Up"));
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &PairingDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &PairingDialog::reject);
    layout->addWidget(box);
    resize(900, 520);
    Repair();
}

// Pairs every root from scratch. Clearing the rows drops every edit, and m_unpaired is replaced,
// not extended.
void PairingDialog::Repair() {
    const tallowick::CollectionPairing pairing =
        tallowick::PairCollection(tallowick::BuiltInSystems(), m_romRoot, m_artRoots);
    ShowRoots();
    m_table->setRowCount(0);
    for (const CollectionPair& pair : pairing.pairs) {
        AppendRow(pair);
    }
    // Only the two combo columns are fitted to their contents, because both folder columns
    // stretch.
    m_table->resizeColumnToContents(kSystem);
    m_table->resizeColumnToContents(kMedia);
    m_unpaired = pairing.unpaired;
    ShowUnpaired();
}

void PairingDialog::ShowRoots() {
    QStringList roots;
    for (const std::string& root : m_artRoots) {
        roots << ShownPath(root);
    }
    m_rootsLabel->setText(tr("ROMs: %1\nArt: %2").arg(ShownPath(m_romRoot), roots.join(tr(", "))));
}

void PairingDialog::ShowUnpaired() {
    m_unpairedList->clear();
    for (const tallowick::UnpairedFolder& folder : m_unpaired) {
        m_unpairedList->addItem(tr("%1: %2").arg(ShownPath(folder.folder), ShownName(folder.why)));
    }
    // The label's wording follows the count: none, one, or many.
    m_unpairedLabel->setText(m_unpaired.empty() ? tr("Every folder that holds files is paired.")
                             : m_unpaired.size() == 1
                                 ? tr("1 folder paired with nothing:")
                                 : tr("%1 folders paired with nothing:").arg(m_unpaired.size()));
}

// The system combo keeps each system's id as bytes. The media combo keeps each media type as an
// int. Pairs() turns both back from the current choice.
void PairingDialog::AppendRow(const CollectionPair& pair) {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto* system = new QComboBox(m_table);
    // The placeholder's data is an empty QByteArray. ProblemOfPairs() stops the lookup while a
    // row's system is still null.
    if (pair.system == nullptr) {
        // No folder name told it: the user chooses, rather than the table's first system.
        system->addItem(tr("Choose the system"), QByteArray());
    }
    for (const tallowick::System& each : tallowick::BuiltInSystems().Systems()) {
        system->addItem(ShownName(each.id), ToBytes(each.id));
    }
    if (pair.system != nullptr) {
        system->setCurrentIndex(system->findData(ToBytes(pair.system->id)));
    }
    m_table->setCellWidget(row, kSystem, system);
    SelectRowOnChoice(*system);
    auto* media = new QComboBox(m_table);
    for (const MediaType type : tallowick::AllMediaTypes()) {
        media->addItem(ShownName(tallowick::MediaTypeName(type)), static_cast<int>(type));
    }
    media->setCurrentIndex(media->findData(static_cast<int>(pair.media)));
    m_table->setCellWidget(row, kMedia, media);
    SelectRowOnChoice(*media);
    // The ROM folder is shortened against the ROM root only. The art folder is shortened against
    // whichever art root holds it first.
    m_table->setItem(row, kRomFolder, PathItem(pair.romFolder, {&m_romRoot, 1}));
    m_table->setItem(row, kArtFolder, PathItem(pair.artFolder, m_artRoots));
    m_table->setItem(row, kRomFiles, CountItem(pair.romFiles));
    m_table->setItem(row, kArtFiles, CountItem(pair.artFiles));
}

// `box` is captured by reference and the table is searched on each choice. Removing rows shifts
// the row numbers, so a row number captured here could go stale.
void PairingDialog::SelectRowOnChoice(QComboBox& box) {
    // A combo in a cell takes the click, not the table: its row is selected once chosen from,
    // so that the buttons below act on the row the user is working on.
    connect(&box, &QComboBox::activated, this, [this, &box] {
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (m_table->cellWidget(row, kSystem) == &box ||
                m_table->cellWidget(row, kMedia) == &box) {
                m_table->selectRow(row);
                return;
            }
        }
    });
}

// Every row was built by AppendRow, so each has both combos; the static_cast relies on this. The
// counts come from the stored data, not from the cell text.
std::vector<CollectionPair> PairingDialog::Pairs() const {
    std::vector<CollectionPair> pairs;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto* system = static_cast<QComboBox*>(m_table->cellWidget(row, kSystem));
        const auto* media = static_cast<QComboBox*>(m_table->cellWidget(row, kMedia));
        pairs.push_back({.system = tallowick::BuiltInSystems().WithId(
                             BytesView(system->currentData().toByteArray())),
                         .media = static_cast<MediaType>(media->currentData().toInt()),
                         .romFolder = PathOf(m_table->item(row, kRomFolder)),
                         .artFolder = PathOf(m_table->item(row, kArtFolder)),
                         .romFiles = m_table->item(row, kRomFiles)->data(kPathRole).toULongLong(),
                         .artFiles = m_table->item(row, kArtFiles)->data(kPathRole).toULongLong()});
    }
    return pairs;
}

// Only the art folder and its file count change. The row's system and media type stay as the user
// left them.
void PairingDialog::SetArtFolder(int row, const std::string& folder) {
    m_table->setItem(row, kArtFolder, PathItem(folder, m_artRoots));
    m_table->setItem(row, kArtFiles, CountItem(tallowick::FilesToPair(folder)));
}

void PairingDialog::AddPair(const std::string& romFolder, const std::string& artFolder) {
    CollectionPair pair{.romFolder = romFolder,
                        .artFolder = artFolder,
                        .romFiles = tallowick::FilesToPair(romFolder),
                        .artFiles = tallowick::FilesToPair(artFolder)};
    // Names run nearest last and each match overwrites the one before, so the nearest folder that
    // names a system wins. Example: in "/x/snes/box", "snes" wins over "x" when both name a
    // system. Media types are taken the same way from the art folder's names.
    for (const std::string& name : NamesUpFrom(romFolder)) {
        if (const tallowick::System* system = tallowick::BuiltInSystems().Named(name)) {
            pair.system = system;
        }
    }
    for (const std::string& name : NamesUpFrom(artFolder)) {
        if (const auto media = tallowick::MediaTypeOfFolder(name)) {
            pair.media = *media;
        }
    }
    AppendRow(pair);
    // The new row is selected, so "Art Folder..." acts on it straight away.
    m_table->selectRow(m_table->rowCount() - 1);
}

void PairingDialog::AddArtRoot(const std::string& artRoot) {
    // The new root's pairs join the table as the user left it: its edits are kept, and a pair
    // of a system and media type the table holds already is listed as paired with nothing.
    m_artRoots.push_back(artRoot);
    ShowRoots();
    // `held` is read before any row is added. It reflects the table as edited, with combo changes
    // included.
    const std::vector<CollectionPair> held = Pairs();
    const tallowick::CollectionPairing added =
        tallowick::PairCollection(tallowick::BuiltInSystems(), m_romRoot, {&artRoot, 1});
    for (const CollectionPair& pair : added.pairs) {
        const bool taken = std::any_of(held.begin(), held.end(), [&](const CollectionPair& each) {
            return each.system == pair.system && each.media == pair.media;
        });
        if (taken) {
            m_unpaired.push_back({pair.artFolder, "its system and media type have a pair already"});
        } else {
            AppendRow(pair);
            // The ROM folder now has art, so its without-art entry leaves the list.
            ForgetRomsWithoutArt(pair.romFolder);
        }
    }
    // The ROM folders the new root alone leaves without art may have theirs in the others: only
    // the folders left without art before stay listed.
    std::copy_if(added.unpaired.begin(), added.unpaired.end(), std::back_inserter(m_unpaired),
                 [](const tallowick::UnpairedFolder& folder) {
                     return folder.kind != tallowick::UnpairedFolder::Kind::RomsWithoutArt;
                 });
    ShowUnpaired();
}

void PairingDialog::ForgetRomsWithoutArt(const std::string& romFolder) {
    std::erase_if(m_unpaired, [&](const tallowick::UnpairedFolder& folder) {
        return folder.kind == tallowick::UnpairedFolder::Kind::RomsWithoutArt &&
               folder.folder == romFolder;
    });
}

// Only a result of 1 from BrowseForFolder counts as a folder picked. Any other result is treated
// as a cancel.
std::optional<std::string> PairingDialog::Pick(const QString& title, const std::string& start) {
    std::string folder;
    if (BrowseForFolder(folder, title, m_picker, this, ShownPath(start)) != 1) {
        return std::nullopt;
    }
    return folder;
}

void PairingDialog::OnAddPair() {
    const auto romFolder = Pick(tr("ROM folder of the new pair..."), m_romRoot);
    if (!romFolder) {
        return;
    }
    if (const auto artFolder = Pick(tr("Art folder of the new pair..."),
                                    m_artRoots.empty() ? *romFolder : m_artRoots.front())) {
        AddPair(*romFolder, *artFolder);
    }
}

void PairingDialog::OnRemovePairs() {
    // Rows are removed in descending order, so each removal leaves the lower row numbers valid.
    // Example: with rows 1 and 3 selected, 3 goes first. Removing 1 first would shift 3 down to 2.
    std::set<int, std::greater<>> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) {
        rows.insert(index.row());
    }
    for (const int row : rows) {
        m_table->removeRow(row);
    }
}

// Reports only the first problem found, in this order: no pairs, then the first row without a
// system, then the first repeated system and media type. Systems are compared by pointer.
std::optional<QString> PairingDialog::ProblemOfPairs() const {
    const std::vector<CollectionPair> pairs = Pairs();
    if (pairs.empty()) {
        return tr("There is no pair of folders to look up. Add a pair, or another art root.");
    }
    std::set<std::pair<const tallowick::System*, MediaType>> seen;
    for (const CollectionPair& pair : pairs) {
        if (pair.system == nullptr) {
            return tr("The pair of %1 has no system: choose its system, or remove it.")
                .arg(ShownPath(pair.artFolder));
        }
        if (!seen.insert({pair.system, pair.media}).second) {
            return tr("Two pairs are of %1 %2: their rows could not be told apart. Change the "
                      "system or media type of one, or remove it.")
                .arg(ShownName(pair.system->id), ShownName(tallowick::MediaTypeName(pair.media)));
        }
    }
    return std::nullopt;
}

// On a problem the warning is shown and the dialog stays open with the user's edits. Only pairs
// that pass close it as accepted.
void PairingDialog::accept() {
    if (const auto problem = ProblemOfPairs()) {
        ShowMessage(*this, QMessageBox::Warning, QStringLiteral("pairsRefused"), *problem);
        return;
    }
    QDialog::accept();
}
