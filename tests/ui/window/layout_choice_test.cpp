// SPDX-License-Identifier: MIT
// The main window's layout of the copies, as a person uses it: the Layout choice beside the
// destination, the system and the media type told by the folders' names, the Target column,
// and "Go!" in a front end's layout.
#include "layouts/layout.h"
#include "modal_answerer.h"
#include "scripted_folder_picker.h"
#include "temp_dir.h"
#include "temporary_settings.h"
#include "tiny_pictures.h"
#include "ui/base/dialog_units.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/window/layout_controls.h"
#include "ui/window/tallowick_dlg.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using tallowick::Layout;
using tallowick::testing_support::TempDir;

namespace {

const std::string kAlexRom = "Alex Kidd in Miracle World (USA, Europe).sms";
const std::string kAlexSnap = "Alex Kidd in Miracle World (USA, Europe).png";
const std::string kRetroArchSnaps = "Sega - Master System - Mark III/Named_Snaps/";

std::string Content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "(missing)";
}

/// What a message box or the summary said, read by the user who then closes it.
struct Told {
    QString name;
    QString text;
    QString skipped;
};

} // namespace

class LayoutChoiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<TempDir> m_root;
    std::unique_ptr<CTallowickDlg> m_dialog;
    ScriptedFolderPicker* m_picker = nullptr; ///< owned by m_dialog
    std::string m_roms;                       ///< named as collections name them
    std::string m_snaps;
    std::string m_dest;

    void OpenWindow() {
        m_dialog = std::make_unique<CTallowickDlg>();
        m_picker = &ScriptedPickerOf(*m_dialog);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    /// Closes the window as the user does, and opens a new one.
    void ReopenWindow() {
        m_dialog->done(QDialog::Rejected);
        OpenWindow();
    }

    QComboBox& Box(const char* name) const {
        return *m_dialog->findChild<QComboBox*>(QLatin1String(name));
    }
    CSortListCtrl& List() const { return m_dialog->Parts().resultListCtrl; }
    int TargetColumn() const { return List().RowsModel().TargetColumn(); }
    QString Target(int row) const {
        return List().RowsModel().index(row, TargetColumn()).data().toString();
    }
    int RowOf(const std::string& romName) const {
        for (int row = 0; row < List().RowCount(); ++row) {
            if (List().CellBytes(row, kColumnRomName).toStdString() == romName) {
                return row;
            }
        }
        return -1;
    }

    void Choose(const char* box, const QVariant& data) {
        Box(box).setCurrentIndex(Box(box).findData(data));
    }
    void ChooseLayout(Layout layout) { Choose("layoutCombo", static_cast<int>(layout)); }

    void Pick(const char* button, const std::string& folder) {
        m_picker->Answer(QFile::decodeName(QByteArray::fromStdString(folder)));
        QTest::mouseClick(m_dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    void PickAll() {
        Pick("browseSourceButton", m_snaps);
        Pick("browseRomButton", m_roms);
        Pick("browseDestButton", m_dest);
    }

    /// Presses "Go!" and reads what the user is told, a warning or the summary, closing it.
    Told PressGo() {
        Told told;
        const ModalAnswerer user([&](QWidget* window) {
            told.name = window->objectName();
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                told.text = box->text();
            } else if (const auto* text = window->findChild<QLabel*>("summaryText")) {
                told.text = text->text();
            }
            if (const auto* list = window->findChild<QPlainTextEdit*>("skippedList")) {
                told.skipped = list->toPlainText();
            }
            qobject_cast<QDialog*>(window)->accept();
        });
        QTest::mouseClick(m_dialog->findChild<QPushButton*>("goButton"), Qt::LeftButton);
        return told;
    }

private slots:
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }

    void init() {
        TemporarySettings::Clear();
        m_root = std::make_unique<TempDir>();
        m_root->AddFolder("roms");
        m_roms = m_root->AddFolder("roms/Master System");
        m_root->AddFolder("thumbs");
        m_snaps = m_root->AddFolder("thumbs/Named_Snaps");
        m_dest = m_root->AddFolder("dest");
        const TempDir& root = *m_root;
        for (const std::string& rom : {kAlexRom, std::string("Shinobi (USA, Europe).sms"),
                                       std::string("Wonder Boy (USA, Europe).sms")}) {
            root.AddFile("roms/Master System/" + rom);
        }
        for (const std::string& snap : {kAlexSnap, std::string("Shinobi (Europe).png"),
                                        std::string("Wonder Boy (USA, Europe).mp4")}) {
            // A picture the layout copies as it is must be one.
            root.AddFile("thumbs/Named_Snaps/" + snap, snap.ends_with(".png")
                                                           ? tallowick::testing_support::TinyPng()
                                                           : "a video");
        }
        OpenWindow();
    }

    void cleanup() {
        m_dialog.reset();
        m_root.reset();
    }

    // The layouts by the names a user knows them by, each item's tooltip what it makes of the
    // destination; the plain folder first, and chosen at first.
    void offersThePlainFolderAndTheFrontEnds() {
        const QComboBox& layouts = Box("layoutCombo");
        QStringList names;
        for (int item = 0; item < layouts.count(); ++item) {
            names << layouts.itemText(item);
            const auto layout = static_cast<Layout>(layouts.itemData(item).toInt());
            QCOMPARE(layouts.itemData(item, Qt::ToolTipRole).toString(),
                     QString::fromStdString(tallowick::LayoutDescription(layout)));
        }
        QCOMPARE(names, (QStringList{"Plain folder", "RetroArch", "ES-DE", "Pegasus", "Batocera",
                                     "Attract-Mode"}));
        QCOMPARE(layouts.currentText(), "Plain folder");
    }

    // Each system's tooltip names its folder in each front end that names systems its own way,
    // in the table's order; a front end that has no folder for it is left out.
    void eachSystemsTooltipNamesItsFrontEndFolders() {
        const QComboBox& systems = Box("systemCombo");
        const auto tooltip = [&](const char* id) {
            const int item = systems.findData(QString::fromLatin1(id));
            return item < 0 ? QStringLiteral("(no item)")
                            : systems.itemData(item, Qt::ToolTipRole).toString();
        };
        QCOMPARE(systems.itemText(systems.findData(QStringLiteral("mastersystem"))),
                 "Master System (mastersystem)");
        QCOMPARE(tooltip("mastersystem"),
                 "ES-DE: mastersystem\nRetroArch: Sega - Master System - Mark III\n"
                 "Batocera: mastersystem");
        QCOMPARE(tooltip("arcadia"), "ES-DE: arcadia\nRetroArch: Emerson - Arcadia 2001");
    }

    // The plain folder shows nothing new but the choice itself: no line above the list, which
    // keeps its place, and no Target column. A front end's layout takes a line from the top of
    // the list, and brings the column; both go with the plain folder again.
    void aFrontEndsLayoutBringsItsLineAndTheTargetColumn() {
        PickAll();
        const QRect plainList = List().geometry();
        QVERIFY(m_dialog->Parts().layoutControls.SystemMediaLine().isHidden());
        QVERIFY(List().Header().isSectionHidden(TargetColumn()));

        ChooseLayout(Layout::RetroArch);
        const QWidget& line = m_dialog->Parts().layoutControls.SystemMediaLine();
        QVERIFY(line.isVisible());
        QVERIFY(!List().Header().isSectionHidden(TargetColumn()));
        QVERIFY(line.geometry().top() > m_dialog->Parts().ignoreBracketsCheck.geometry().bottom());
        QVERIFY(line.geometry().bottom() < List().geometry().top());
        QCOMPARE(List().geometry().bottom(), plainList.bottom());

        ChooseLayout(Layout::Plain);
        QVERIFY(line.isHidden());
        QVERIFY(List().Header().isSectionHidden(TargetColumn()));
        QCOMPARE(List().geometry(), plainList);
    }

    void theLayoutIsRememberedAcrossANewWindow() {
        ChooseLayout(Layout::Batocera);
        ReopenWindow();
        QCOMPARE(Box("layoutCombo").currentText(), "Batocera");
        QVERIFY(!m_dialog->Parts().layoutControls.SystemMediaLine().isHidden());
        QVERIFY(!List().Header().isSectionHidden(TargetColumn()));
        QCOMPARE(QSettings().value(kCopyLayoutKey).toString(), "batocera");

        ChooseLayout(Layout::Plain);
        ReopenWindow();
        QCOMPARE(Box("layoutCombo").currentText(), "Plain folder");
        QVERIFY(List().Header().isSectionHidden(TargetColumn()));
    }

    // The folders named as collections name them tell the system and the media type, and the
    // line says so; each row's target follows its New Name.
    void theFoldersTellTheSystemAndTheMediaType() {
        ChooseLayout(Layout::RetroArch);
        PickAll();
        QCOMPARE(Box("systemCombo").currentData().toString(), "mastersystem");
        QCOMPARE(Box("mediaCombo").currentData().toInt(),
                 static_cast<int>(tallowick::MediaType::Screenshot));
        QCOMPARE(m_dialog->Parts().layoutControls.ToldNote(), "(from the folder names)");

        const int alex = RowOf(kAlexRom);
        QVERIFY(alex >= 0);
        QCOMPARE(Target(alex), QString::fromStdString(kRetroArchSnaps + kAlexSnap));
        List().SetCellText(alex, kColumnNewName, "Alex Kidd: Miracle World.png");
        QCOMPARE(Target(alex),
                 QString::fromStdString(kRetroArchSnaps) + "Alex Kidd_ Miracle World.png");
        QCOMPARE(Target(RowOf("Wonder Boy (USA, Europe).sms")),
                 "skipped: not a picture (screenshots were asked for)");
    }

    // What the user chose by hand stays for the job, through another ROM folder; a new source
    // folder starts a new job, which the folders' names tell anew. Where they tell nothing, the
    // line says "Not known".
    void aChoiceByHandStaysForTheJob() {
        ChooseLayout(Layout::EsDe);
        PickAll();
        Choose("systemCombo", "gamegear");
        QCOMPARE(m_dialog->Parts().layoutControls.ToldNote(), "(media from the folder name)");
        QCOMPARE(Target(RowOf(kAlexRom)),
                 QString::fromStdString("gamegear/screenshots/" + kAlexSnap));

        const TempDir& root = *m_root;
        root.AddFolder("roms/SNES");
        root.AddFile("roms/SNES/Alex Kidd in Shinobi World (USA).sfc");
        Pick("browseRomButton", root / "roms/SNES");
        QCOMPARE(Box("systemCombo").currentData().toString(), "gamegear");

        Pick("browseSourceButton", m_snaps);
        QCOMPARE(Box("systemCombo").currentData().toString(), "snes");
        QCOMPARE(m_dialog->Parts().layoutControls.ToldNote(), "(from the folder names)");

        const TempDir pictures;
        pictures.AddFile("Alex Kidd.png");
        const TempDir games;
        games.AddFile("Alex Kidd.sms");
        Pick("browseSourceButton", pictures.Path());
        Pick("browseRomButton", games.Path());
        QCOMPARE(Box("systemCombo").currentText(), "Not known");
        QCOMPARE(Box("mediaCombo").currentText(), "Not known");
        QCOMPARE(m_dialog->Parts().layoutControls.ToldNote(), QString());
    }

    // With the system or the media type not known, "Go!" copies nothing and says what to set
    // and where.
    void goWithoutWhatTheLayoutNeedsCopiesNothing_data() {
        QTest::addColumn<bool>("systemKnown");
        QTest::addColumn<bool>("mediaKnown");
        QTest::addColumn<QString>("text");
        QTest::newRow("system") << false << true
                                << "Nothing was copied: the RetroArch layout needs the system. "
                                   "Choose it in “System:” on the line above the list.";
        QTest::newRow("media type")
            << true << false
            << "Nothing was copied: the RetroArch layout needs the media type. Choose it in "
               "“Media:” on the line above the list.";
        QTest::newRow("both") << false << false
                              << "Nothing was copied: the RetroArch layout needs the system and "
                                 "the media type. Choose them in “System:” and “Media:” on the "
                                 "line above the list.";
    }

    void goWithoutWhatTheLayoutNeedsCopiesNothing() {
        QFETCH(bool, systemKnown);
        QFETCH(bool, mediaKnown);
        QFETCH(QString, text);
        ChooseLayout(Layout::RetroArch);
        PickAll();
        if (!systemKnown) {
            Box("systemCombo").setCurrentIndex(0);
        }
        if (!mediaKnown) {
            Box("mediaCombo").setCurrentIndex(0);
        }

        const Told told = PressGo();

        QCOMPARE(told.name, "layoutIncomplete");
        QCOMPARE(told.text, text);
        QVERIFY(std::filesystem::is_empty(m_dest));
    }

    // Each copy lands where its Target says, and the summary lists the rows the layout had no
    // place for.
    void goCopiesEachRowToItsTarget() {
        ChooseLayout(Layout::RetroArch);
        PickAll();
        const QString alexTarget = Target(RowOf(kAlexRom));

        const Told told = PressGo();

        QVERIFY2(told.text.contains("Skipped 1 row that the layout has no place for."),
                 qPrintable(told.text));
        QCOMPARE(told.skipped,
                 QString::fromStdString("Source: " + m_snaps + "/Wonder Boy (USA, Europe).mp4\n") +
                     "Reason: not a picture (screenshots were asked for)");
        QCOMPARE(Content(m_dest + '/' + alexTarget.toStdString()),
                 tallowick::testing_support::TinyPng());
    }

    // Batocera's gamelist points at each game's copy, the game known by its ROM's name.
    void goWritesBatocerasGamelist() {
        ChooseLayout(Layout::Batocera);
        PickAll();

        const Told told = PressGo();

        const std::string gamelist = m_dest + "/mastersystem/gamelist.xml";
        QVERIFY2(told.text.contains(QString::fromStdString("Wrote the gamelist " + gamelist)),
                 qPrintable(told.text));
        const std::string written = Content(gamelist);
        for (const std::string& part :
             {"<path>./" + kAlexRom + "</path>",
              std::string("<image>./images/Alex Kidd in Miracle World (USA, Europe)-image.png")}) {
            QVERIFY2(written.find(part) != std::string::npos, written.c_str());
        }
    }

    // With Batocera's layout, the ROM folder's own gamelist is no ROM. The summary lists the game
    // whose picture the user set in the destination's gamelist, kept, and the undo counts the
    // gamelist's entries it took back, which gives the user's gamelist back byte for byte.
    void goKeepsTheUsersMediaAndItsUndoCountsTheGamelistsEntries() {
        m_root->AddFile("roms/Master System/gamelist.xml", "<gameList/>\n");
        m_root->AddFolder("dest/mastersystem");
        const std::string gamelist = m_dest + "/mastersystem/gamelist.xml";
        const std::string users = "<gameList>\n  <game>\n    <path>./Shinobi (USA, Europe).sms"
                                  "</path>\n    <image>./images/mine.png</image>\n  </game>\n"
                                  "</gameList>\n";
        m_root->AddFile("dest/mastersystem/gamelist.xml", users);
        ChooseLayout(Layout::Batocera);
        PickAll();
        QCOMPARE(RowOf("gamelist.xml"), -1);
        QVERIFY(RowOf("Shinobi (USA, Europe).sms") >= 0);

        QString summary;
        QString games;
        QString undone;
        {
            const ModalAnswerer user([&](QWidget* window) {
                if (window->objectName() == "undoResult") {
                    undone = qobject_cast<QMessageBox*>(window)->text();
                    qobject_cast<QDialog*>(window)->accept();
                    return;
                }
                summary = window->findChild<QLabel*>("summaryText")->text();
                if (const auto* list = window->findChild<QPlainTextEdit*>("gamelistList")) {
                    games = list->toPlainText();
                }
                QTest::mouseClick(window->findChild<QPushButton*>("undoButton"), Qt::LeftButton);
            });
            QTest::mouseClick(m_dialog->findChild<QPushButton*>("goButton"), Qt::LeftButton);
        }

        QVERIFY2(summary.contains(QString::fromStdString("Updated the gamelist " + gamelist +
                                                         ".\n1 game kept the media the user set "
                                                         "in it (listed below).")),
                 qPrintable(summary));
        QCOMPARE(games, "Shinobi (USA, Europe).sms keeps its <image> ./images/mine.png");
        QVERIFY2(undone.contains("and took back 2 gamelist entries."), qPrintable(undone));
        QCOMPARE(Content(gamelist), users);
    }

    // Enter still runs "Go!" and Esc still ends the program, with the layout's choice focused.
    void enterAndEscapeAreTheWindowsAroundTheChoice() {
        PickAll();
        QComboBox& layouts = Box("layoutCombo");
        layouts.setFocus();
        QSignalSpy go(m_dialog->findChild<QPushButton*>("goButton"), &QPushButton::clicked);
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        const ModalAnswerer user([](QWidget* window) { qobject_cast<QDialog*>(window)->accept(); });
        QTest::keyClick(&layouts, Qt::Key_Return);
        QCOMPARE(go.size(), 1);
        QCOMPARE(finished.size(), 0);
        QTest::keyClick(&layouts, Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
    }

    // The column state kept before the Target column was: the columns it knows keep their widths
    // and visibility, the Target column its own width and place.
    void aColumnStateKeptBeforeTheTargetColumnLeavesItAlone() {
        CSortListCtrl older(CTallowickDlg::kResultListId);
        older.DefineColumns("ROM Name,240; Closest Match,240;  New Name,240;");
        older.AppendScoreColumn("Score", 60);
        older.AppendRomFolderColumn("ROM Folder", 200);
        older.AppendMatchedByColumn("Matched by", 80);
        older.Header().resizeSection(kColumnNewName, 333);
        older.Header().setSectionHidden(older.ScoreColumn(), false);
        QSettings().setValue(kColumnsKey, older.Header().saveState());
        QSettings().setValue(kCopyLayoutKey, "retroarch");
        OpenWindow();

        const CSortHeaderCtrl& header = List().Header();
        QCOMPARE(header.count(), 9);
        QCOMPARE(header.sectionSize(kColumnNewName), 333);
        QVERIFY(!header.isSectionHidden(List().ScoreColumn()));
        QCOMPARE(header.sectionSize(TargetColumn()),
                 DialogUnits(m_dialog->font()).ToPixels(200, 0).width());
        QCOMPARE(header.visualIndex(TargetColumn()), kColumnNewName + 1);

        // Kept again with the Target column, the state gives it back as it was.
        List().Header().resizeSection(TargetColumn(), 410);
        ReopenWindow();
        QCOMPARE(List().Header().sectionSize(TargetColumn()), 410);
        QCOMPARE(List().Header().sectionSize(kColumnNewName), 333);
    }

    // The widths stored under the list's own key still size the names' columns, and the Target
    // column coming and going leaves them as they are.
    void theListsStoredWidthsStillApply() {
        QByteArray widths;
        QDataStream stream(&widths, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        stream << qint32(3) << qint32(100) << qint32(50) << qint32(300);
        TemporarySettings::StoreColumnWidths(CTallowickDlg::kResultListId, widths);
        const auto checkWidths = [this] {
            for (const auto& [column, width] :
                 {std::pair{kColumnRomName, 100}, std::pair{kColumnClosestMatch, 50},
                  std::pair{kColumnNewName, 300}}) {
                QCOMPARE(List().Header().sectionSize(column), width);
            }
        };
        OpenWindow();
        checkWidths();
        ChooseLayout(Layout::RetroArch);
        ChooseLayout(Layout::Plain);
        ChooseLayout(Layout::Pegasus);
        ReopenWindow();
        checkWidths();
        QVERIFY(!List().Header().isSectionHidden(TargetColumn()));
    }
};

QTEST_MAIN(LayoutChoiceTest)
#include "layout_choice_test.moc"
