// SPDX-License-Identifier: MIT
// The main window's collection job, as a person uses it: the pairing table and its edits, the
// one list with its System and Media columns and filters, Other File from the row's own art
// folder, "Go!" copying every pair in one run, a saved list of it opened with and without its
// pairs, and the coverage with its export.
#include "layouts/systems.h"
#include "modal_answerer.h"
#include "runs/run_journal.h"
#include "scripted_folder_picker.h"
#include "temp_dir.h"
#include "temporary_settings.h"
#include "ui/collection/collection_controller.h"
#include "ui/collection/collection_filter.h"
#include "ui/collection/coverage_dialog.h"
#include "ui/collection/pairing_dialog.h"
#include "ui/commands/copy_controller.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/list_file_actions.h"
#include "ui/commands/row_decisions.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/preview/preview_controller.h"
#include "ui/preview/preview_window.h"
#include "ui/window/counts_line.h"
#include "ui/window/result_list_actions.h"
#include "ui/window/tallowick_dlg.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using tallowick::testing_support::TempDir;

namespace {

std::string Content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "(missing)";
}

QString Shown(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

/// The files of the collection: two systems, each with screenshots and logos, in a plain
/// "<system>/<type>/" tree, and a folder of art of no known system. Each picture holds its own
/// path, so that a copy tells where it came from.
const std::vector<std::string> kFiles = {
    "roms/mastersystem/Alpha (USA).sms",
    "roms/mastersystem/Bravo (Europe).sms",
    "roms/mastersystem/Charlie.sms",
    "roms/megadrive/Delta (USA).md",
    "roms/megadrive/Echo.md",
    "art/mastersystem/screenshots/Alpha (USA).png",
    "art/mastersystem/screenshots/Bravo (Europe).png",
    "art/mastersystem/logos/Alpha (USA).png",
    "art/megadrive/screenshots/Delta (USA).png",
    "art/megadrive/screenshots/Echo.png",
    "art/megadrive/logos/Echo.png",
    "art/Nothing Known Here/snaps/Zulu.png",
};

} // namespace

class CollectionJobTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<TempDir> m_root;
    std::unique_ptr<CTallowickDlg> m_dialog;
    ScriptedFolderPicker* m_picker = nullptr; ///< owned by m_dialog

    std::string Path(const std::string& relative) const { return *m_root / relative; }
    CSortListCtrl& List() const { return m_dialog->Parts().resultListCtrl; }
    ResultListModel& Model() const { return List().RowsModel(); }

    int RowOf(const std::string& system, const std::string& media,
              const std::string& romName) const {
        for (int row = 0; row < Model().rowCount(); ++row) {
            const tallowick::ResultRow& result = Model().Row(row)->result;
            if (result.system == system && result.media == media && result.romName == romName) {
                return row;
            }
        }
        return -1;
    }

    /// Looks the collection up through the pairing table, which `edit` may change first.
    void LookUpCollection(const std::function<void(PairingDialog&)>& edit = {}) {
        bool shown = false;
        const ModalAnswerer user([&](QWidget* window) {
            if (auto* pairing = qobject_cast<PairingDialog*>(window)) {
                shown = true;
                if (edit) {
                    edit(*pairing);
                }
                pairing->accept();
            }
        });
        QVERIFY(m_dialog->Parts().collectionController.PairAndLookUp(Path("roms"), {Path("art")}));
        QVERIFY(shown);
    }

private slots:
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }

    void init() {
        TemporarySettings::Clear();
        m_root = std::make_unique<TempDir>();
        for (const std::string& file : kFiles) {
            std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
            m_root->AddFile(file, file);
        }
        std::filesystem::create_directories(Path("dest"));
        m_dialog = std::make_unique<CTallowickDlg>();
        m_picker = &ScriptedPickerOf(*m_dialog);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    void cleanup() {
        m_dialog.reset();
        m_root.reset();
    }

    // Every system and media type paired before any lookup, with its files counted; the folder
    // of no known system listed with why, not dropped.
    void showsThePairingAndWhatPairsWithNothing() {
        PairingDialog pairing(Path("roms"), {Path("art")}, *m_picker);
        const std::vector<tallowick::CollectionPair> pairs = pairing.Pairs();
        QCOMPARE(pairs.size(), std::size_t{4});
        QStringList shown;
        for (const tallowick::CollectionPair& pair : pairs) {
            shown << QStringLiteral("%1 %2 %3 %4")
                         .arg(QString::fromStdString(pair.system->id),
                              QString::fromStdString(std::string(MediaTypeName(pair.media))))
                         .arg(pair.romFiles)
                         .arg(pair.artFiles);
        }
        QCOMPARE(shown, (QStringList{"mastersystem screenshot 3 2", "mastersystem logo 3 1",
                                     "megadrive screenshot 2 2", "megadrive logo 2 1"}));
        const auto& list = *pairing.findChild<QListWidget*>("unpairedList");
        QCOMPARE(list.count(), 1);
        QVERIFY(list.item(0)->text().contains("Nothing Known Here"));
    }

    // What the user changes in the table is what the job looks up: a pair removed gives no
    // rows, a media type chosen by hand marks the pair's rows, and a pair added by Browse
    // brings its rows.
    void theTableAsEditedIsWhatTheJobLooksUp() {
        m_picker->Answer(Shown(Path("roms/megadrive")));
        m_picker->Answer(Shown(Path("art/Nothing Known Here/snaps")));
        LookUpCollection([](PairingDialog& pairing) {
            QTableWidget& table = pairing.Table();
            table.selectRow(3); // megadrive logo
            QTest::mouseClick(pairing.findChild<QPushButton*>("removePairsButton"), Qt::LeftButton);
            auto& media = *static_cast<QComboBox*>(table.cellWidget(1, PairingDialog::kMedia));
            media.setCurrentIndex(media.findText("title"));
            QTest::mouseClick(pairing.findChild<QPushButton*>("addPairButton"), Qt::LeftButton);
            // Told from the folders' names: megadrive, snaps; made a box front by hand.
            auto& added = *static_cast<QComboBox*>(table.cellWidget(3, PairingDialog::kMedia));
            QCOMPARE(added.currentText(), "screenshot");
            added.setCurrentIndex(added.findText("boxfront"));
        });
        QCOMPARE(m_dialog->Parts().session.CollectionPairs().size(), std::size_t{4});
        // The pair added by hand is counted as the pairing counts.
        const tallowick::CollectionPair& added = m_dialog->Parts().session.CollectionPairs()[3];
        QCOMPARE(added.romFiles, std::size_t{2});
        QCOMPARE(added.artFiles, std::size_t{1});
        QVERIFY(RowOf("mastersystem", "title", "Alpha (USA).sms") >= 0);
        QCOMPARE(RowOf("mastersystem", "logo", "Alpha (USA).sms"), -1);
        QCOMPARE(RowOf("megadrive", "logo", "Echo.md"), -1);
        QVERIFY(RowOf("megadrive", "boxfront", "Echo.md") >= 0);
        QCOMPARE(Model().rowCount(), 3 + 3 + 2 + 2);
        // The rows of the new pair are looked up in its own art folder.
        const int delta = RowOf("mastersystem", "title", "Alpha (USA).sms");
        QCOMPARE(Model().Row(delta)->result.closestMatch, std::string("Alpha (USA).png"));
    }

    // Two pairs of one system and media type could not be told apart: "Look Up" refuses them
    // and says what to change.
    void refusesTwoPairsOfOneSystemAndMediaType() {
        PairingDialog pairing(Path("roms"), {Path("art")}, *m_picker);
        auto& media =
            *static_cast<QComboBox*>(pairing.Table().cellWidget(1, PairingDialog::kMedia));
        media.setCurrentIndex(media.findText("screenshot"));
        QString told;
        const ModalAnswerer user([&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                told = box->objectName() + ": " + box->text();
                box->accept();
            }
        });
        pairing.show();
        pairing.accept();
        QTRY_VERIFY(!told.isEmpty());
        QVERIFY(told.startsWith("pairsRefused: Two pairs are of mastersystem screenshot"));
        QVERIFY(pairing.result() != QDialog::Accepted);
    }

    // "Art Folder..." changes the art folder of the row the user works on: the one whose combo
    // was last chosen from, not the row whose text was last clicked.
    void artFolderChangesTheRowWorkedOn() {
        PairingDialog pairing(Path("roms"), {Path("art")}, *m_picker);
        QTableWidget& table = pairing.Table();
        const std::vector<tallowick::CollectionPair> before = pairing.Pairs();
        table.setCurrentCell(0, PairingDialog::kRomFolder);
        auto& media = *static_cast<QComboBox*>(table.cellWidget(2, PairingDialog::kMedia));
        media.setCurrentIndex(media.findText("title"));
        emit media.activated(media.currentIndex());
        m_picker->Answer(Shown(Path("art/Nothing Known Here/snaps")));
        QTest::mouseClick(pairing.findChild<QPushButton*>("artFolderButton"), Qt::LeftButton);
        QCOMPARE(pairing.Pairs()[2].artFolder, Path("art/Nothing Known Here/snaps"));
        QCOMPARE(pairing.Pairs()[0].artFolder, before[0].artFolder);
    }

    // Another art root's pairs join the table as the user left it: the edits made are kept, and
    // a pair of a system and media type the table holds already is listed as paired with
    // nothing.
    void anotherArtRootKeepsTheTablesEdits() {
        for (const char* file :
             {"art2/mastersystem/screenshots/Alpha (USA).png", "art2/megadrive/covers/Echo.png"}) {
            std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
            m_root->AddFile(file);
        }
        PairingDialog pairing(Path("roms"), {Path("art")}, *m_picker);
        auto& media =
            *static_cast<QComboBox*>(pairing.Table().cellWidget(1, PairingDialog::kMedia));
        media.setCurrentIndex(media.findText("title"));
        const std::vector<tallowick::CollectionPair> edited = pairing.Pairs();
        m_picker->Answer(Shown(Path("art2")));
        QTest::mouseClick(pairing.findChild<QPushButton*>("addArtRootButton"), Qt::LeftButton);
        const std::vector<tallowick::CollectionPair> pairs = pairing.Pairs();
        QCOMPARE(pairs.size(), edited.size() + 1);
        QCOMPARE(pairs[1].media, tallowick::MediaType::TitleScreen);
        QCOMPARE(pairs.back().artFolder, Path("art2/megadrive/covers"));
        const auto& list = *pairing.findChild<QListWidget*>("unpairedList");
        QVERIFY(list.findItems("have a pair already", Qt::MatchContains).size() == 1);
    }

    // A ROM folder no art folder pairs with is listed with why, never passed over as paired,
    // until an art root added gives it its art.
    void aRomFolderWithoutArtIsListedUntilARootGivesItsArt() {
        const QString allPaired = "Every folder that holds files is paired.";
        const auto saysAllPaired = [&](const PairingDialog& pairing) {
            const QList<QLabel*> labels = pairing.findChildren<QLabel*>();
            return std::any_of(labels.begin(), labels.end(),
                               [&](const QLabel* label) { return label->text() == allPaired; });
        };
        PairingDialog pairing(Path("roms"), {Path("art/mastersystem")}, *m_picker);
        const auto& list = *pairing.findChild<QListWidget*>("unpairedList");
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.item(0)->text(),
                 Shown(Path("roms/megadrive")) +
                     ": no art folder of the system megadrive is below the art roots");
        QVERIFY(!saysAllPaired(pairing));

        m_picker->Answer(Shown(Path("art/megadrive")));
        QTest::mouseClick(pairing.findChild<QPushButton*>("addArtRootButton"), Qt::LeftButton);

        QCOMPARE(pairing.Pairs().size(), std::size_t{4});
        QCOMPARE(list.count(), 0);
        QVERIFY(saysAllPaired(pairing));
    }

    // A pair added by hand whose folders name no system gets none until the user chooses one:
    // "Look Up" refuses it, rather than taking the table's first system.
    void aPairWhoseSystemIsNotToldWaitsForTheUsersChoice() {
        std::filesystem::create_directories(Path("stuff/games"));
        m_root->AddFile("stuff/games/Zulu.bin");
        m_picker->Answer(Shown(Path("stuff/games")));
        m_picker->Answer(Shown(Path("art/Nothing Known Here/snaps")));
        PairingDialog pairing(Path("roms"), {Path("art")}, *m_picker);
        QTest::mouseClick(pairing.findChild<QPushButton*>("addPairButton"), Qt::LeftButton);
        const int added = pairing.Table().rowCount() - 1;
        auto& system =
            *static_cast<QComboBox*>(pairing.Table().cellWidget(added, PairingDialog::kSystem));
        QCOMPARE(system.currentText(), "Choose the system");
        QString told;
        const ModalAnswerer user([&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                told = box->text();
                box->accept();
            }
        });
        pairing.show();
        pairing.accept();
        QTRY_VERIFY(!told.isEmpty());
        QVERIFY2(told.contains("has no system"), qPrintable(told));
        QVERIFY(pairing.result() != QDialog::Accepted);
    }

    // A new collection's rows would replace the decisions made by hand: the user is asked
    // first, and the list stays as it is when the user cancels.
    void aNewJobAsksBeforeDecisionsMadeByHandAreLost() {
        LookUpCollection();
        const int echo = RowOf("megadrive", "screenshot", "Echo.md");
        m_dialog->Parts().rowDecisions.ChooseNoMatchFor({echo});
        QStringList told;
        const ModalAnswerer user([&](QWidget* window) {
            told << window->objectName();
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                box->escapeButton()->click();
            } else {
                qobject_cast<QDialog*>(window)->reject();
            }
        });
        QVERIFY(!m_dialog->Parts().collectionController.PairAndLookUp(Path("roms"), {Path("art")}));
        QCOMPARE(told, QStringList{"saveReview"});
        QVERIFY(!Model().Row(echo)->HasMatch());
    }

    // Rows of a collection carry their system and media type in columns of their own, shown
    // only then, sortable, and in the tooltip; the list filters by either, beside the Show
    // menu's filters.
    void systemAndMediaColumnsAndFilters() {
        const int system = Model().SystemColumn();
        const int media = Model().MediaColumn();
        QVERIFY(List().Header().isSectionHidden(system));
        LookUpCollection();
        QVERIFY(!List().Header().isSectionHidden(system));
        QVERIFY(!List().Header().isSectionHidden(media));
        QCOMPARE(Model().rowCount(), 10);

        QVERIFY(List().SortByColumn(system, false));
        QCOMPARE(Model().index(0, system).data().toString(), "megadrive");
        QVERIFY(List().SortByColumn(media, true));
        QCOMPARE(Model().index(0, media).data().toString(), "logo");
        QVERIFY(Model().index(0, 0).data(Qt::ToolTipRole).toString().contains("media: logo"));

        CollectionFilter& filter = m_dialog->Parts().resultListActions.SystemMediaFilter();
        QMenu menu;
        filter.AddMenus(menu, Model());
        QStringList systems;
        for (const QAction* action : menu.findChild<QMenu*>("systemMenu")->actions()) {
            systems << action->text();
        }
        QCOMPARE(systems, (QStringList{"All", "", "mastersystem", "megadrive"}));

        filter.SetSystem("megadrive");
        QCOMPARE(List().ShownRowCount(), 4);
        QCOMPARE(m_dialog->Parts().countsLine.FilterLine(),
                 "Showing 4 of 10 rows: megadrive · Show All: Ctrl+1");
        filter.SetMedia("logo");
        QCOMPARE(List().ShownRowCount(), 2);
        // With the Show menu's own: the megadrive logos without a match.
        m_dialog->Parts().resultListActions.ShowRows(RowsShown::WithoutMatch);
        QCOMPARE(List().ShownRowCount(), 1);
        QVERIFY(List().IsRowShown(RowOf("megadrive", "logo", "Delta (USA).md")));
        QVERIFY(m_dialog->Parts().countsLine.FilterLine().endsWith(" · megadrive logo only"));
        filter.Clear();
        QCOMPARE(List().ShownRowCount(), 4); // of every system and media type
        // "All Rows" shows every row, of every system and media type.
        filter.SetSystem("megadrive");
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QTest::keyClick(&List(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(List().ShownRowCount(), 10);
        QVERIFY(!filter.IsActive());
        QCOMPARE(m_dialog->Parts().countsLine.FilterLine(), QString());

        // A job of one source folder has neither column.
        m_picker->Answer(Shown(Path("art/mastersystem/screenshots")));
        QTest::mouseClick(m_dialog->findChild<QPushButton*>("browseSourceButton"), Qt::LeftButton);
        QVERIFY(List().Header().isSectionHidden(system));
    }

    // Other File opens the row's own art folder and takes a file from it, and from no other;
    // undone, the row is as it was.
    void otherFileTakesTheRowsOwnArtFolder() {
        LookUpCollection();
        QStringList told;
        const ModalAnswerer user([&](QWidget* window) {
            told << window->objectName();
            qobject_cast<QDialog*>(window)->accept();
        });
        const int charlie = RowOf("mastersystem", "logo", "Charlie.sms");
        QVERIFY(!Model().Row(charlie)->HasMatch());
        m_picker->Answer(Shown(Path("art/mastersystem/logos/Alpha (USA).png")));
        m_dialog->Parts().rowDecisions.ChooseOtherFile({charlie});
        QCOMPARE(m_picker->m_fileFolders, QStringList{Shown(Path("art/mastersystem/logos/"))});
        QCOMPARE(told, QStringList());
        QCOMPARE(Model().Row(charlie)->result.closestMatch, std::string("Alpha (USA).png"));
        m_dialog->Parts().listEdits.Undo();
        QVERIFY(!Model().Row(charlie)->HasMatch());

        // A file of the same system's screenshots is not of this row's folder.
        m_picker->Answer(Shown(Path("art/mastersystem/screenshots/Bravo (Europe).png")));
        m_dialog->Parts().rowDecisions.ChooseOtherFile({charlie});
        // Rows of two pairs have no one folder to pick from: nothing is asked.
        const qsizetype asked = m_picker->m_titles.size();
        m_dialog->Parts().rowDecisions.ChooseOtherFile(
            {charlie, RowOf("megadrive", "logo", "Echo.md")});
        QCOMPARE(m_picker->m_titles.size(), asked);
        QCOMPARE(told, (QStringList{"otherFileRefused", "otherFileRefused"}));
        QVERIFY(!Model().Row(charlie)->HasMatch());
    }

    // The preview reads the row's match from the row's own art folder: a logo, where the
    // screenshot of the same name is another picture.
    void thePreviewReadsTheRowsOwnArtFolder() {
        QImage(16, 8, QImage::Format_RGB32)
            .save(QString::fromStdString(Path("art/megadrive/logos/Echo.png")));
        QImage(32, 24, QImage::Format_RGB32)
            .save(QString::fromStdString(Path("art/megadrive/screenshots/Echo.png")));
        LookUpCollection();
        List().GoToRow(RowOf("megadrive", "logo", "Echo.md"));
        m_dialog->Parts().previewController.SetPreviewShown(true);
        const auto* details =
            m_dialog->Parts().previewController.PreviewWindowIfMade()->findChild<QLabel*>(
                "matchDetails");
        QTRY_VERIFY(details->text().startsWith("16 × 8"));
        List().GoToRow(RowOf("megadrive", "screenshot", "Echo.md"));
        QTRY_VERIFY(details->text().startsWith("32 × 24"));
    }

    // "Go!" copies every pair's rows in one run, each from its own art folder into
    // DEST/<system>/<media>/, with one journal whose undo takes them all back.
    void goCopiesTheWholeCollectionInOneRun() {
        LookUpCollection();
        m_dialog->UseDestFolder(Path("dest"));
        {
            const ModalAnswerer user(
                [](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
            QTest::mouseClick(m_dialog->findChild<QPushButton*>("goButton"), Qt::LeftButton);
        }
        const std::vector<std::pair<std::string, std::string>> copies = {
            {"dest/mastersystem/screenshot/Alpha (USA).png",
             "art/mastersystem/screenshots/Alpha (USA).png"},
            {"dest/mastersystem/logo/Alpha (USA).png", "art/mastersystem/logos/Alpha (USA).png"},
            {"dest/megadrive/screenshot/Delta (USA).png",
             "art/megadrive/screenshots/Delta (USA).png"},
            {"dest/megadrive/logo/Echo.png", "art/megadrive/logos/Echo.png"},
        };
        for (const auto& [copy, source] : copies) {
            QCOMPARE(Content(Path(copy)), source);
        }
        const auto journal = tallowick::LastRunWithCopies(tallowick::RunsFolder());
        QVERIFY(journal);
        QCOMPARE(journal->contents.copies.size(), std::size_t{6});

        const ModalAnswerer user([](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box->objectName() == "undoQuestion") {
                box->defaultButton()->click();
            } else {
                box->accept();
            }
        });
        m_dialog->Parts().copyController.UndoLastCopy();
        for (const auto& [copy, source] : copies) {
            QVERIFY(!std::filesystem::exists(Path(copy)));
        }
    }

    // A collection's list opened where its pairs are not known: "Go!" copies nothing and Other
    // File offers no file, each saying why and what to do. Opened again once the job has looked
    // the collection up, its rows copy from their own art folders as in the job.
    void aCollectionListWithoutItsPairsIsRefused() {
        LookUpCollection();
        const QString path = Shown(Path("collection.tsv"));
        m_picker->Answer(path);
        QVERIFY(m_dialog->Parts().listFileActions.SaveListAs());

        CTallowickDlg opened;
        ScriptedFolderPicker& answers = ScriptedPickerOf(opened);
        answers.Answer(path);
        answers.Answer(Shown(Path("art"))); // asked, as for any list that names no folder
        opened.Parts().listFileActions.OpenList();
        QCOMPARE(opened.Parts().resultListCtrl.RowsModel().rowCount(), Model().rowCount());
        opened.UseDestFolder(Path("dest"));
        QStringList told;
        {
            const ModalAnswerer user([&](QWidget* window) {
                told << window->objectName();
                qobject_cast<QDialog*>(window)->accept();
            });
            opened.Parts().copyController.CopyAllRows();
            opened.Parts().rowDecisions.ChooseOtherFile({0});
        }
        QCOMPARE(told, (QStringList{"rowsWithoutTheirPairs", "rowsWithoutTheirPairs"}));
        QCOMPARE(answers.m_titles.size(), 2); // the list and its folder: no file was offered
        QVERIFY(std::filesystem::is_empty(Path("dest")));

        const qsizetype asked = m_picker->m_titles.size();
        m_picker->Answer(path);
        m_dialog->Parts().listFileActions.OpenList();
        QCOMPARE(m_picker->m_titles.size(), asked + 1); // no folder asked: the pairs tell them
        QCOMPARE(m_dialog->Parts().session.CollectionPairs().size(), std::size_t{4});
        m_dialog->UseDestFolder(Path("dest"));
        {
            const ModalAnswerer user(
                [](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
            m_dialog->Parts().copyController.CopyAllRows();
        }
        QCOMPARE(Content(Path("dest/megadrive/logo/Echo.png")), "art/megadrive/logos/Echo.png");
        QCOMPARE(Content(Path("dest/mastersystem/logo/Alpha (USA).png")),
                 "art/mastersystem/logos/Alpha (USA).png");
    }

    // Looked up again under another match option, every pair's art is still an input a copy
    // never replaces, not only the last pair's; a ROM folder picked then cannot join the
    // collection's rows.
    void aCollectionLookedUpAgainKeepsEveryPairsArtAnInput() {
        LookUpCollection();
        const auto inputs = [this] {
            const auto kept = m_dialog->Parts().session.InputsToKeep().sourceFiles;
            return std::set<std::string>(kept.begin(), kept.end());
        };
        QVERIFY(inputs().contains(Path("art/mastersystem/screenshots/Alpha (USA).png")));
        QVERIFY(inputs().contains(Path("art/megadrive/logos/Echo.png")));

        QTest::mouseClick(&m_dialog->Parts().matchByTitleCheck, Qt::LeftButton);
        QVERIFY(m_dialog->Parts().matchByTitleCheck.isChecked());
        QVERIFY(inputs().contains(Path("art/mastersystem/screenshots/Alpha (USA).png")));
        QVERIFY(inputs().contains(Path("art/megadrive/logos/Echo.png")));

        const int rows = Model().rowCount();
        m_dialog->UseRomFolder(Path("roms/megadrive"));
        QCOMPARE(Model().rowCount(), rows);
        QVERIFY(m_dialog->Parts().countsLine.Note().contains("holds a collection"));
    }

    // A listing of one pair's job laid out for a front end names its system and media type on
    // every row: it opens as a list of one source folder, which Go! copies from.
    void aListingOfOnePairOpensAsAListOfOneFolder() {
        m_root->AddFile("listing.tsv",
                        "ROM Name\tClosest Match\tNew Name\tTarget\tScore\tLayout\tSystem\tMedia\n"
                        "Alpha (USA).sms\tAlpha (USA).png\tAlpha (USA).png\t"
                        "mastersystem/screenshots/Alpha (USA).png\t2\tes-de\tmastersystem\t"
                        "screenshot\n");
        m_picker->Answer(Shown(Path("listing.tsv")));
        m_picker->Answer(Shown(Path("art/mastersystem/screenshots")));
        m_dialog->Parts().listFileActions.OpenList();
        QCOMPARE(Model().rowCount(), 1);
        m_dialog->UseDestFolder(Path("dest"));
        {
            const ModalAnswerer user(
                [](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
            m_dialog->Parts().copyController.CopyAllRows();
        }
        QCOMPARE(Content(Path("dest/Alpha (USA).png")),
                 "art/mastersystem/screenshots/Alpha (USA).png");
    }

    // A list opened after a collection was narrowed to one system shows every row it holds: a
    // system chosen for the collection's rows is no filter of the list's.
    void aListOpenedShowsEveryRowWhateverTheCollectionShowed() {
        LookUpCollection();
        CollectionFilter& filter = m_dialog->Parts().resultListActions.SystemMediaFilter();
        filter.SetSystem("megadrive");
        QCOMPARE(List().ShownRowCount(), 4);
        m_root->AddFile("listing.tsv", "ROM Name\tClosest Match\tNew Name\tScore\n"
                                       "Alpha (USA).sms\tAlpha (USA).png\tAlpha (USA).png\t2\n"
                                       "Charlie.sms\t\t\t0\n");
        m_picker->Answer(Shown(Path("listing.tsv")));
        m_picker->Answer(Shown(Path("art/mastersystem/screenshots")));

        m_dialog->Parts().listFileActions.OpenList();

        QCOMPARE(Model().rowCount(), 2);
        QCOMPARE(List().ShownRowCount(), 2);
        QVERIFY(!filter.IsActive());
        QCOMPARE(m_dialog->Parts().countsLine.FilterLine(), QString());
    }

    // The coverage of each system and media type by the rows as decided, and the ROMs without
    // art written by system and type.
    void coverageAndTheExportOfTheRomsWithoutArt() {
        LookUpCollection();
        m_dialog->Parts().rowDecisions.ChooseNoMatchFor(
            {RowOf("megadrive", "screenshot", "Echo.md")});
        QStringList lines;
        std::string exported;
        const ModalAnswerer user([&](QWidget* window) {
            auto* dialog = qobject_cast<CoverageDialog*>(window);
            const QTableWidget& table = dialog->Table();
            for (int row = 0; row < table.rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < table.columnCount(); ++column) {
                    cells << table.item(row, column)->text();
                }
                lines << cells.join(' ');
            }
            m_picker->Answer(Shown(Path("missing.txt")));
            QVERIFY(dialog->ExportMissing());
            exported = Content(Path("missing.txt"));
            dialog->reject();
        });
        m_dialog->Parts().collectionController.CoverageAction().trigger();
        QCOMPARE(lines, (QStringList{"mastersystem screenshot 3 2 0 1", "mastersystem logo 3 1 0 2",
                                     "megadrive screenshot 2 1 0 1", "megadrive logo 2 1 0 1",
                                     "All  10 5 0 5"}));
        QCOMPARE(exported, std::string("[mastersystem screenshot] 1 without art\n"
                                       "Charlie.sms\n"
                                       "\n"
                                       "[mastersystem logo] 2 without art\n"
                                       "Bravo (Europe).sms\n"
                                       "Charlie.sms\n"
                                       "\n"
                                       "[megadrive screenshot] 1 without art\n"
                                       "Echo.md\n"
                                       "\n"
                                       "[megadrive logo] 1 without art\n"
                                       "Delta (USA).md\n"));
    }
};

QTEST_MAIN(CollectionJobTest)
#include "collection_job_test.moc"
