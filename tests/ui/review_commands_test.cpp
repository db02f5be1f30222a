// SPDX-License-Identifier: MIT
#include "modal_answerer.h"
#include "scripted_folder_picker.h"
#include "temp_dir.h"
#include "temporary_settings.h"
#include "ui/counts_line.h"
#include "ui/sort_list_ctrl.h"
#include "ui/sort_list_model.h"
#include "ui/tallowick_dlg.h"

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using tallowick::testing_support::TempDir;

namespace {

// Listed by name: one row per band, and two ROM files that want the same New Name.
const std::vector<std::string> kRomNames = {
    "Alpha.sms",             // identical: Alpha.png
    "Alpha.zip",             // identical too, and the same New Name
    "Bravo Quest (USA).sms", // 1.56 with Bravo Quest (Japan).jpg
    "Charlie (USA) [!].sms", // 1.76 with Charlie (USA).png
    "Echo Warrior.sms",      // doubtful: 1.47 with Echo World.png
    "Zzyzx.sms",             // no match
};
// The pictures matched against; Bravo Quest (Europe).png and Charlie.png are near rivals that the
// expected scores show were not chosen.
const std::vector<std::string> kSourceNames = {"Alpha.png",
                                               "Bravo Quest (Europe).png",
                                               "Bravo Quest (Japan).jpg",
                                               "Charlie (USA).png",
                                               "Charlie.png",
                                               "Echo World.png"};

QStringList FilesOf(const std::string& folder) {
    // Only plain files, sorted by name, so comparing with a QStringList literal does not depend on
    // directory order.
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each test gets fresh folders and a fresh dialog from init(), and cleanup() destroys them; the
// settings object lives for the whole run and is only cleared between tests.
class ReviewCommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<TempDir> m_source;
    std::unique_ptr<TempDir> m_roms;
    std::unique_ptr<TempDir> m_dest;
    std::unique_ptr<CTallowickDlg> m_dialog;
    ScriptedFolderPicker* m_picker = nullptr; ///< owned by m_dialog

    CSortListCtrl& List() const { return m_dialog->ResultList(); }
    const SortListModel& Model() const { return List().Model(); }

    // The answer is queued before the click; a pick with nothing queued counts as cancelled.
    void Pick(const char* button, const std::string& folder) {
        m_picker->Answer(QString::fromStdString(folder));
        QTest::mouseClick(m_dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    void PickAll() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        Pick("browseDestButton", m_dest->Path());
    }

    // Linear search on the raw bytes of the ROM Name cell; gives -1 when no row has that name.
    int RowOf(const char* romName) const {
        for (int row = 0; row < List().RowCount(); ++row) {
            if (List().CellBytes(row, kColumnRomName) == romName) {
                return row;
            }
        }
        return -1;
    }
    // Replaces the selection: clears it, then adds each named row as a whole row.
    void Select(const std::vector<const char*>& romNames) {
        List().clearSelection();
        for (const char* name : romNames) {
            List().selectionModel()->select(List().model()->index(RowOf(name), 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
        }
    }
    /// Presses Ctrl and `key` in the list, as a user does once the window is in front.
    void PressCtrl(Qt::Key key) {
        m_dialog->activateWindow();
        // Fails the test and returns before the key is sent if the dialog does not become active.
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QTest::keyClick(&List(), key, Qt::ControlModifier);
    }
    // ROM Name texts of the rows the current filter leaves visible, in list order.
    QStringList ShownRomNames() const {
        QStringList names;
        for (int row = 0; row < List().RowCount(); ++row) {
            if (List().IsRowShown(row)) {
                names << List().CellText(row, kColumnRomName);
            }
        }
        return names;
    }
    /// The counts line once the list's changes have been counted.
    QString CountsShown() const {
        // Queued events run first, so the counts line has handled every change posted to it.
        QCoreApplication::processEvents();
        return m_dialog->Counts().FullText();
    }

    /// Presses "Go!" and closes the summary that follows; gives the texts of the other
    /// windows that came up before it, answered with their default button.
    QStringList PressGo() {
        QStringList asked;
        // Every window that comes up is answered with Return; only message boxes other than the
        // one named "copySummary" add their text to asked.
        const ModalAnswerer user([&](QWidget* window) {
            if (window->objectName() != "copySummary") {
                if (auto* box = qobject_cast<QMessageBox*>(window)) {
                    asked << box->text();
                }
            }
            QTest::keyClick(window, Qt::Key_Return);
        });
        QTest::mouseClick(m_dialog->findChild<QPushButton*>("goButton"), Qt::LeftButton);
        return asked;
    }

private slots:
    // Created once for the whole run; init() clears it before each test.
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }

    void init() {
        // Clearing keeps a threshold stored by one test, such as 1.6, out of the next.
        TemporarySettings::Clear();
        m_source = std::make_unique<TempDir>();
        m_roms = std::make_unique<TempDir>();
        m_dest = std::make_unique<TempDir>();
        for (const std::string& name : kSourceNames) {
            // Each picture gets its own content, while every ROM holds "game".
            m_source->AddFile(name, "picture of " + name);
        }
        for (const std::string& name : kRomNames) {
            m_roms->AddFile(name, "game");
        }
        m_dialog = std::make_unique<CTallowickDlg>();
        // The dialog takes ownership; m_picker stays a plain pointer for queuing answers while
        // m_dialog lives.
        auto picker = std::make_unique<ScriptedFolderPicker>();
        m_picker = picker.get();
        m_dialog->SetFolderPicker(std::move(picker));
        m_dialog->show();
        m_dialog->activateWindow(); // for the window's keys
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    void cleanup() {
        // The dialog goes first, while the folders it was given still exist.
        m_dialog.reset();
        m_source.reset();
        m_roms.reset();
        m_dest.reset();
    }

    void theCountsFollowEditsDeletesAndASecondRomPick() {
        QCOMPARE(CountsShown(), QString());
        PickAll();
        // 5 matched is every row but Zzyzx; 1 doubtful is Echo at 1.47 below 1.5; the New Name
        // used twice is Alpha.png, wanted by both Alpha rows.
        QCOMPARE(CountsShown(),
                 "6 rows · 5 matched · 1 doubtful · 1 without a match · 1 New Name used twice");

        // Renaming Alpha.zip's New Name ends the duplicate and deleting Zzyzx removes the only
        // unmatched row; counts of zero are left out of the line.
        List().SetCellText(RowOf("Alpha.zip"), kColumnNewName, "Alpha (zip).png");
        Select({"Zzyzx.sms"});
        m_dialog->DeleteSelectedRows();
        QCOMPARE(CountsShown(), "5 rows · 5 matched · 1 doubtful");

        TempDir moreRoms;
        moreRoms.AddFile("Alpha.gg");
        moreRoms.AddFile("Yankee.gg");
        // The second ROM folder adds rows to the five kept: Alpha.gg takes Alpha.png again, a new
        // duplicate with Alpha.sms, and Yankee.gg has no match, so 7 rows and 6 matched.
        Pick("browseRomButton", moreRoms.Path());
        QCOMPARE(CountsShown(), "7 rows · 6 matched · 1 doubtful · 1 without a match · 1 New "
                                "Name used twice");
        QVERIFY(m_dialog->Counts().toolTip().contains("doubtful: score below 1.5"));
    }

    // Hidden rows stay in the list: "Go!" copies every row, shown or not.
    void aFilterShowsSomeRowsAndGoStillCopiesThemAll() {
        PickAll();
        // Ctrl+2 shows doubtful rows, Ctrl+3 rows without a match, Ctrl+4 rows whose New Name is
        // used twice, and Ctrl+1 all rows.
        PressCtrl(Qt::Key_2);
        QCOMPARE(m_dialog->Shown(), CTallowickDlg::RowsShown::Doubtful);
        QCOMPARE(ShownRomNames(), QStringList{"Echo Warrior.sms"});
        PressCtrl(Qt::Key_3);
        QCOMPARE(ShownRomNames(), QStringList{"Zzyzx.sms"});
        PressCtrl(Qt::Key_4);
        QCOMPARE(ShownRomNames(), (QStringList{"Alpha.sms", "Alpha.zip"}));
        QCOMPARE(List().RowCount(), 6);

        PressGo();
        // Four files for five matched rows: both Alpha rows name Alpha.png, so one file of that
        // name results; New Names keep the picture's extension, as Bravo's .jpg shows, and the
        // doubtful Echo row is copied too.
        QCOMPARE(FilesOf(m_dest->Path()),
                 (QStringList{"Alpha.png", "Bravo Quest (USA).jpg", "Charlie (USA) [!].png",
                              "Echo Warrior.png"}));
        PressCtrl(Qt::Key_1);
        QCOMPARE(ShownRomNames().size(), 6);
    }

    void clearDoubtfulMatchesAsksThenLeavesThemWithoutAMatch() {
        PickAll();
        QString question;
        {
            const ModalAnswerer user([&](QWidget* window) {
                // The only window expected is the question box; its text is kept for the check
                // after the block.
                question = qobject_cast<QMessageBox*>(window)->text();
                QTest::keyClick(window, Qt::Key_Return); // "Clear Them" is the default
            });
            m_dialog->ClearDoubtfulMatches();
        }
        QCOMPARE(question, "1 doubtful match scores below 1.5.");
        // The row stays in the list but loses its match and New Name, so it moves from doubtful to
        // without a match: 4 matched, 2 without.
        const RowRecord& echo = *Model().Record(RowOf("Echo Warrior.sms"));
        QVERIFY(!echo.HasMatch());
        QCOMPARE(echo.Cell(kColumnNewName).bytes, QByteArray());
        QCOMPARE(CountsShown(), "6 rows · 4 matched · 2 without a match · 1 New Name used twice");

        PressGo();
        // With an empty New Name the row is not copied.
        QVERIFY(!FilesOf(m_dest->Path()).contains("Echo Warrior.png"));
    }

    // The threshold is the user's: asked for, applied to the list, kept for the next start.
    void theDoubtfulThresholdIsAskedForAndKept() {
        PickAll();
        {
            const ModalAnswerer user([](QWidget* window) {
                // At 1.6 Bravo's 1.56 also falls below the threshold, giving 2 doubtful, while
                // Charlie's 1.76 stays above.
                window->findChild<QDoubleSpinBox*>()->setValue(1.6);
                QTest::keyClick(window, Qt::Key_Return);
            });
            m_dialog->AskDoubtfulThreshold();
        }
        QCOMPARE(CountsShown(),
                 "6 rows · 5 matched · 2 doubtful · 1 without a match · 1 New Name used twice");
        QCOMPARE(QSettings().value("Settings/DoubtfulBelow").toDouble(), 1.6);

        // A new dialog picks up the stored 1.6 when constructed, so the threshold carries over to
        // the next start.
        CTallowickDlg again;
        QCOMPARE(again.ResultList().Model().DoubtfulBelow(), 1.6);
    }
};

// Creates the application and runs each private slot as a test, with init() and cleanup() around
// every one.
QTEST_MAIN(ReviewCommandsTest)
#include "review_commands_test.moc"
