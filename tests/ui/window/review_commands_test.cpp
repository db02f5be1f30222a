// SPDX-License-Identifier: MIT
#include "matching/match_score.h"
#include "modal_answerer.h"
#include "pipeline/folder_lookup.h"
#include "scripted_folder_picker.h"
#include "temp_dir.h"
#include "temporary_settings.h"
#include "ui/commands/copy_controller.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/list_file_actions.h"
#include "ui/commands/row_decisions.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/preview/preview_window.h"
#include "ui/window/counts_line.h"
#include "ui/window/find_line.h"
#include "ui/window/folder_lines.h"
#include "ui/window/result_list_actions.h"
#include "ui/window/tallowick_dlg.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolButton>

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
const std::vector<std::string> kSourceNames = {"Alpha.png",
                                               "Bravo Quest (Europe).png",
                                               "Bravo Quest (Japan).jpg",
                                               "Charlie (USA).png",
                                               "Charlie.png",
                                               "Echo World.png"};

QStringList FilesOf(const std::string& folder) {
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
}

} // namespace

class ReviewCommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<TempDir> m_source;
    std::unique_ptr<TempDir> m_roms;
    std::unique_ptr<TempDir> m_dest;
    std::unique_ptr<CTallowickDlg> m_dialog;
    ScriptedFolderPicker* m_picker = nullptr; ///< owned by m_dialog

    CSortListCtrl& List() const { return m_dialog->Parts().resultListCtrl; }
    const ResultListModel& Model() const { return List().RowsModel(); }

    void Pick(const char* button, const std::string& folder) {
        m_picker->Answer(QString::fromStdString(folder));
        QTest::mouseClick(m_dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    void PickAll() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        Pick("browseDestButton", m_dest->Path());
    }

    int RowOf(const char* romName) const {
        for (int row = 0; row < List().RowCount(); ++row) {
            if (List().CellBytes(row, kColumnRomName) == romName) {
                return row;
            }
        }
        return -1;
    }
    void Select(const std::vector<const char*>& romNames) {
        std::vector<int> rows;
        for (const char* name : romNames) {
            rows.push_back(RowOf(name));
        }
        List().SelectRows(rows);
    }
    /// Presses `key` in the list, as a user does once the window is in front.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QTest::keyClick(&List(), key, modifiers);
    }
    void PressCtrl(Qt::Key key) { PressKey(key, Qt::ControlModifier); }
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
        QCoreApplication::processEvents();
        return m_dialog->Parts().countsLine.FullText();
    }

    /// Presses "Go!" and closes the summary that follows; gives the texts of the other
    /// windows that came up before it, answered with their default button.
    QStringList PressGo() {
        QStringList asked;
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

    /// Opens the row menu on the selected rows and its "Choose Match" submenu, then clicks the
    /// submenu's item whose text starts with `choice`, if any, and answers the dialog that this
    /// may bring with `answerDialog`. Gives the submenu's items, "[x] " before a checked one.
    QStringList ChooseMatch(const QString& choice,
                            const std::function<void(QWidget*)>& answerDialog = {}) {
        QStringList items;
        const ModalAnswerer user([&](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (menu == nullptr) {
                QVERIFY2(answerDialog, qPrintable(window->windowTitle()));
                answerDialog(window);
                return;
            }
            if (menu->objectName() == "rowMenu") {
                // Into the submenu, as the arrow keys go.
                for (QAction* action : menu->actions()) {
                    if (action->menu() != nullptr &&
                        action->menu()->objectName() == "chooseMatchMenu") {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Right);
                        return;
                    }
                }
                QFAIL("the row menu has no Choose Match");
            }
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) {
                    continue;
                }
                items << (action->isChecked() ? "[x] " : "") + action->text();
                if (chosen == nullptr && !choice.isEmpty() && action->text().startsWith(choice)) {
                    chosen = action;
                }
            }
            if (chosen != nullptr) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            }
        });
        emit List().customContextMenuRequested(QPoint(5, 5));
        return items;
    }

    using ResultRowTexts = std::vector<QByteArray>;
    /// Every row's texts, in the order shown.
    std::vector<ResultRowTexts> RowTexts() const {
        std::vector<ResultRowTexts> rows;
        for (int row = 0; row < List().RowCount(); ++row) {
            rows.push_back({List().CellBytes(row, kColumnRomName),
                            List().CellBytes(row, kColumnClosestMatch),
                            List().CellBytes(row, kColumnNewName)});
        }
        return rows;
    }

    QByteArray MatchOf(const char* romName) const {
        return QByteArray::fromStdString(Model().Row(RowOf(romName))->result.closestMatch);
    }
    QByteArray NewNameOf(const char* romName) const {
        return QByteArray::fromStdString(Model().Row(RowOf(romName))->result.newName);
    }

private slots:
    /// Where Save List As proposes the first list: beside the folder of files to rename, named
    /// after the ROM folder.
    QString ProposedForAFirstList() const {
        const QFileInfo source(QString::fromStdString(m_source->Path()));
        const QFileInfo roms(QString::fromStdString(m_roms->Path()));
        return source.absolutePath() + '/' + roms.fileName() + ".tsv";
    }

    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }

    void init() {
        TemporarySettings::Clear();
        m_source = std::make_unique<TempDir>();
        m_roms = std::make_unique<TempDir>();
        m_dest = std::make_unique<TempDir>();
        for (const std::string& name : kSourceNames) {
            m_source->AddFile(name, "picture of " + name);
        }
        for (const std::string& name : kRomNames) {
            m_roms->AddFile(name, "game");
        }
        m_dialog = std::make_unique<CTallowickDlg>();
        m_picker = &ScriptedPickerOf(*m_dialog);
        m_dialog->show();
        m_dialog->activateWindow(); // for the window's keys
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    void cleanup() {
        m_dialog.reset();
        m_source.reset();
        m_roms.reset();
        m_dest.reset();
    }

    void theCountsFollowEditsDeletesAndASecondRomPick() {
        QCOMPARE(CountsShown(), QString());
        PickAll();
        QCOMPARE(CountsShown(),
                 "6 rows · 5 matched · 1 doubtful · 1 without a match · 1 New Name used twice");

        List().SetCellText(RowOf("Alpha.zip"), kColumnNewName, "Alpha (zip).png");
        Select({"Zzyzx.sms"});
        m_dialog->Parts().rowDecisions.DeleteSelectedRows();
        QCOMPARE(CountsShown(), "5 rows · 5 matched · 1 doubtful · 1 row chosen or edited by hand");

        TempDir moreRoms;
        moreRoms.AddFile("Alpha.gg");
        moreRoms.AddFile("Yankee.gg");
        Pick("browseRomButton", moreRoms.Path());
        QCOMPARE(CountsShown(), "7 rows · 6 matched · 1 doubtful · 1 without a match · 1 New "
                                "Name used twice · 1 row chosen or edited by hand");
        QVERIFY(m_dialog->Parts().countsLine.toolTip().contains("doubtful: score below 1.5"));
    }

    // Hidden rows stay in the list: "Go!" copies every row, shown or not.
    void aFilterShowsSomeRowsAndGoStillCopiesThemAll() {
        PickAll();
        PressCtrl(Qt::Key_2);
        QCOMPARE(m_dialog->Parts().resultListActions.RowsShownNow(), RowsShown::Doubtful);
        QCOMPARE(ShownRomNames(), QStringList{"Echo Warrior.sms"});
        PressCtrl(Qt::Key_3);
        QCOMPARE(ShownRomNames(), QStringList{"Zzyzx.sms"});
        PressCtrl(Qt::Key_4);
        QCOMPARE(ShownRomNames(), (QStringList{"Alpha.sms", "Alpha.zip"}));
        QCOMPARE(List().RowCount(), 6);

        PressGo();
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
                question = qobject_cast<QMessageBox*>(window)->text();
                QTest::keyClick(window, Qt::Key_Return); // "Clear Them" is the default
            });
            m_dialog->Parts().rowDecisions.ClearDoubtfulMatches();
        }
        QCOMPARE(question, "1 doubtful match scores below 1.5.");
        const ListRow& echo = *Model().Row(RowOf("Echo Warrior.sms"));
        QVERIFY(!echo.HasMatch());
        QCOMPARE(echo.result.newName, std::string());
        QCOMPARE(CountsShown(),
                 "6 rows · 4 matched · 2 without a match · 1 New Name used twice · 1 "
                 "row chosen or edited by hand");

        PressGo();
        QVERIFY(!FilesOf(m_dest->Path()).contains("Echo Warrior.png"));
    }

    // The threshold is the user's: asked for, applied to the list, kept for the next start.
    void theDoubtfulThresholdIsAskedForAndKept() {
        PickAll();
        {
            const ModalAnswerer user([](QWidget* window) {
                window->findChild<QDoubleSpinBox*>()->setValue(1.6);
                QTest::keyClick(window, Qt::Key_Return);
            });
            m_dialog->Parts().rowDecisions.AskDoubtfulThreshold();
        }
        QCOMPARE(CountsShown(),
                 "6 rows · 5 matched · 2 doubtful · 1 without a match · 1 New Name used twice");
        QCOMPARE(QSettings().value(kDoubtfulBelowKey).toDouble(), 1.6);

        CTallowickDlg again;
        QCOMPARE(again.Parts().resultListCtrl.RowsModel().DoubtfulBelow(), 1.6);
    }

    void chooseMatchListsTheRankedCandidatesWithTheCurrentOneChecked() {
        PickAll();
        Select({"Bravo Quest (USA).sms"});
        const QStringList items = ChooseMatch({});
        QCOMPARE(items.size(), 4);
        QVERIFY(items[0].startsWith("[x] Bravo Quest (Japan).jpg\t1.5"));
        QVERIFY(items[1].startsWith("Bravo Quest (Europe).png\t1.5"));
        QCOMPARE(items.mid(2), (QStringList{"No Match", "Other File..."}));

        // Several rows: no candidates, only what applies to all of them.
        Select({"Alpha.sms", "Echo Warrior.sms"});
        QCOMPARE(ChooseMatch({}), (QStringList{"No Match", "Other File..."}));
    }

    // Each way of choosing, on one row and on several; "Go!" then copies exactly the choices.
    void choicesAreWhatGoCopies() {
        PickAll();
        List().SetCellText(RowOf("Charlie (USA) [!].sms"), kColumnNewName, "Charlie by hand.png");

        Select({"Bravo Quest (USA).sms"});
        ChooseMatch("Bravo Quest (Europe).png");
        QCOMPARE(MatchOf("Bravo Quest (USA).sms"), "Bravo Quest (Europe).png");
        QCOMPARE(NewNameOf("Bravo Quest (USA).sms"), "Bravo Quest (USA).png");

        Select({"Alpha.sms", "Alpha.zip"});
        ChooseMatch("No Match");
        QCOMPARE(MatchOf("Alpha.zip"), QByteArray());
        QCOMPARE(NewNameOf("Alpha.zip"), QByteArray());

        Select({"Zzyzx.sms", "Charlie (USA) [!].sms"});
        m_picker->Answer(QString::fromStdString(m_source->Path() + "/Charlie.png"));
        ChooseMatch("Other File...");
        QCOMPARE(m_picker->m_fileFolders,
                 QStringList{QString::fromStdString(m_source->Path() + "/")});
        QCOMPARE(MatchOf("Zzyzx.sms"), "Charlie.png");
        QCOMPARE(NewNameOf("Zzyzx.sms"), "Zzyzx.png");
        QCOMPARE(NewNameOf("Charlie (USA) [!].sms"), "Charlie by hand.png"); // edited: kept
        // A file picked by hand is scored as the lookup would score it.
        QCOMPARE(Model().Row(RowOf("Zzyzx.sms"))->result.score,
                 tallowick::ScoreOf("Zzyzx.sms", "Charlie.png", false));
        QCOMPARE(CountsShown(), "6 rows · 4 matched · 1 doubtful · 2 without a match · 5 rows "
                                "chosen or edited by hand");

        PressGo();
        QCOMPARE(FilesOf(m_dest->Path()),
                 (QStringList{"Bravo Quest (USA).png", "Charlie by hand.png", "Echo Warrior.png",
                              "Zzyzx.png"}));
        QCOMPARE(QFile(QString::fromStdString(m_dest->Path() + "/Zzyzx.png")).size(),
                 QByteArray("picture of Charlie.png").size());
    }

    void aFileFromAnotherFolderIsNotTakenAsAMatch() {
        PickAll();
        TempDir elsewhere;
        elsewhere.AddFile("Zzyzx.png");
        Select({"Zzyzx.sms"});
        m_picker->Answer(QString::fromStdString(elsewhere.Path() + "/Zzyzx.png"));
        QString refusal;
        ChooseMatch("Other File...", [&](QWidget* window) {
            refusal = qobject_cast<QMessageBox*>(window)->text();
            QTest::keyClick(window, Qt::Key_Return);
        });
        QVERIFY2(refusal.contains("is not in the folder of files to rename"), qPrintable(refusal));
        QCOMPARE(MatchOf("Zzyzx.sms"), QByteArray());
    }

    // One key per decision, with the list in hand: each case starts on the current row
    // `from`, presses `key`, and ends with `from`'s match and the row that is then current and
    // the only one selected.
    void oneKeyDecidesTheCurrentRowAndGoesOn_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("match");
        QTest::addColumn<QString>("then");
        const int none = Qt::NoModifier;
        const QString bravo = "Bravo Quest (USA).sms";
        const QString charlie = "Charlie (USA) [!].sms";
        QTest::newRow("1: the first candidate")
            << bravo << int(Qt::Key_1) << none << QByteArray("Bravo Quest (Japan).jpg") << charlie;
        QTest::newRow("2: the second")
            << bravo << int(Qt::Key_2) << none << QByteArray("Bravo Quest (Europe).png") << charlie;
        QTest::newRow("2 on the keypad") << bravo << int(Qt::Key_2) << int(Qt::KeypadModifier)
                                         << QByteArray("Bravo Quest (Europe).png") << charlie;
        QTest::newRow("3: no third candidate, nothing happens")
            << bravo << int(Qt::Key_3) << none << QByteArray("Bravo Quest (Japan).jpg") << bravo;
        QTest::newRow("0: no match") << bravo << int(Qt::Key_0) << none << QByteArray() << charlie;
        QTest::newRow("Backspace: no match")
            << bravo << int(Qt::Key_Backspace) << none << QByteArray() << charlie;
        QTest::newRow("N: the next doubtful row") << "Alpha.sms" << int(Qt::Key_N) << none
                                                  << QByteArray("Alpha.png") << "Echo Warrior.sms";
        QTest::newRow("Shift+N: the one before")
            << "Zzyzx.sms" << int(Qt::Key_N) << int(Qt::ShiftModifier) << QByteArray()
            << "Echo Warrior.sms";
    }

    void oneKeyDecidesTheCurrentRowAndGoesOn() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, match);
        QFETCH(QString, then);
        PickAll();
        List().GoToRow(RowOf(from.toUtf8().constData()));

        PressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(MatchOf(from.toUtf8().constData()), match);
        QCOMPARE(List().SelectionMark(), RowOf(then.toUtf8().constData()));
        QCOMPARE(List().SelectedRows(), std::vector<int>{RowOf(then.toUtf8().constData())});
    }

    // Typing a name in the list never moves to another row, so a number typed after it decides
    // the row the user was on. Ctrl+F's find line finds rows by a part of their names without
    // changing any: Enter and Shift+Enter go on and back round the list, the review keys wait,
    // and Esc closes the line only.
    void theFindLineFindsRowsWithoutChangingThem() {
        PickAll();
        List().GoToRow(RowOf("Alpha.sms"));
        PressKey(Qt::Key_E);
        PressKey(Qt::Key_C);
        QCOMPARE(List().SelectionMark(), RowOf("Alpha.sms"));
        const std::vector<ResultRowTexts> rows = RowTexts();

        PressCtrl(Qt::Key_F);
        FindLine& find = m_dialog->Parts().findLine;
        QVERIFY(find.IsOpen());
        QVERIFY(find.TextLine().hasFocus());
        QVERIFY(!m_dialog->Parts().countsLine.isVisible());
        QTest::keyClicks(&find.TextLine(), "(usa");
        QCOMPARE(List().SelectionMark(), RowOf("Bravo Quest (USA).sms"));
        QCOMPARE(find.Status(), "1 of 2");
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(&find.TextLine(), key, modifiers);
        };
        press(Qt::Key_Return);
        QCOMPARE(List().SelectionMark(), RowOf("Charlie (USA) [!].sms"));
        QCOMPARE(find.Status(), "2 of 2");
        press(Qt::Key_Enter);
        QCOMPARE(List().SelectionMark(), RowOf("Bravo Quest (USA).sms"));
        press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(List().SelectionMark(), RowOf("Charlie (USA) [!].sms"));
        press(Qt::Key_1);
        QCOMPARE(find.Status(), "No row holds it");
        PressKey(Qt::Key_2); // in the list, while the find line is open
        QCOMPARE(RowTexts(), rows);
        QCOMPARE(m_dialog->Parts().listEdits.Count(), 0);
        QVERIFY(FilesOf(m_dest->Path()).isEmpty()); // Enter never ran "Go!"

        find.TextLine().setFocus();
        press(Qt::Key_Escape);
        QVERIFY(!find.IsOpen());
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_dialog->Parts().countsLine.isVisible());
        PressKey(Qt::Key_1);
        QCOMPARE(MatchOf("Charlie (USA) [!].sms"), "Charlie (USA).png");
        QCOMPARE(m_dialog->Parts().listEdits.Count(), 1);
    }

    // Under a filter the keys work on the rows shown: a row decided out of the doubtful ones
    // leaves them, and the next doubtful row is the one in hand.
    void theKeysWorkUnderAFilter() {
        PickAll();
        m_dialog->Parts().resultListActions.ShowRows(RowsShown::Doubtful);
        PressKey(Qt::Key_N);
        QCOMPARE(List().SelectionMark(), RowOf("Echo Warrior.sms"));
        PressKey(Qt::Key_1);
        QCOMPARE(MatchOf("Echo Warrior.sms"), "Echo World.png");
        QCOMPARE(ShownRomNames(), QStringList());
        QVERIFY(List().SelectedRows().empty());
    }

    // A filter says so in the window's line, and a filter that shows no row says so in the list.
    void aFilterIsToldInTheLineAndAnEmptyListInItsMiddle() {
        // Wide enough for the whole line beside the two options (narrower, it is elided).
        m_dialog->resize(m_dialog->width() + 200, m_dialog->height());
        PickAll();
        QCOMPARE(m_dialog->Parts().countsLine.FilterLine(), QString());
        PressCtrl(Qt::Key_2);
        QCoreApplication::processEvents();
        QCOMPARE(m_dialog->Parts().countsLine.FilterLine(),
                 "Showing 1 doubtful of 6 rows · Show All: Ctrl+1");
        QCOMPARE(m_dialog->Parts().countsLine.text(), m_dialog->Parts().countsLine.FilterLine());
        QVERIFY(m_dialog->Parts().countsLine.font().bold());
        QVERIFY(m_dialog->Parts().countsLine.toolTip().contains("6 rows · 5 matched"));

        const auto middleIsBlank = [this] {
            const QImage image = List().viewport()->grab().toImage();
            const QColor base = List().palette().color(QPalette::Base);
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, image.height() / 2) != base) {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(middleIsBlank());
        PressCtrl(Qt::Key_5); // no New Name is unusable
        QCOMPARE(List().ShownRowCount(), 0);
        QVERIFY(!middleIsBlank());
        PressCtrl(Qt::Key_1);
        QCoreApplication::processEvents();
        QCOMPARE(m_dialog->Parts().countsLine.FilterLine(), QString());
        QVERIFY(m_dialog->Parts().countsLine.text().startsWith("6 rows · 5 matched"));
        QVERIFY(!m_dialog->Parts().countsLine.font().bold());
    }

    // After a pick the focus is on a Browse button: Ctrl+2 and N bring the review to the list,
    // whose keys then decide. A current row the list gave itself on taking the focus is not
    // passed over.
    void theReviewStartsFromWhereverTheFocusIs_data() {
        QTest::addColumn<bool>("listFocusedFirst");
        QTest::newRow("focus on a button") << false;
        QTest::newRow("list focused first") << true;
    }

    void theReviewStartsFromWhereverTheFocusIs() {
        QFETCH(bool, listFocusedFirst);
        PickAll();
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        m_dialog->findChild<QPushButton*>("browseRomButton")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
        if (listFocusedFirst) {
            List().setFocus();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
        QCOMPARE(List().SelectionMark(), RowOf("Echo Warrior.sms"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
        QCOMPARE(MatchOf("Echo Warrior.sms"), QByteArray());
    }

    // F2 edits the selected rows' New Names, as "Modify" does.
    void f2EditsTheNewName() {
        PickAll();
        List().GoToRow(RowOf("Alpha.sms"));
        QStringList asked;
        const ModalAnswerer user([&](QWidget* window) {
            asked << window->windowTitle();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        PressKey(Qt::Key_F2);
        QCOMPARE(asked, QStringList{"New Filename"});
    }

    // F3 opens the preview beside the list; it follows the current row, and its number keys
    // choose that row's match, after which the next row is the current one.
    void thePreviewFollowsTheCurrentRowAndChoosesForIt() {
        PickAll();
        List().setCurrentIndex(List().model()->index(RowOf("Bravo Quest (USA).sms"), 0));
        PressKey(Qt::Key_F3);
        auto* preview = m_dialog->findChild<PreviewWindow*>("preview");
        QVERIFY(preview != nullptr && preview->isVisible());
        QCOMPARE(preview->findChild<QLabel*>("matchName")->text(), "Bravo Quest (Japan).jpg");

        QTest::keyClick(preview, Qt::Key_2);
        QCOMPARE(MatchOf("Bravo Quest (USA).sms"), "Bravo Quest (Europe).png");
        QCoreApplication::processEvents();
        QCOMPARE(List().SelectionMark(), RowOf("Charlie (USA) [!].sms"));
        QCOMPARE(preview->findChild<QLabel*>("matchName")->text(), "Charlie (USA).png");

        List().setCurrentIndex(List().model()->index(RowOf("Zzyzx.sms"), 0));
        QCOMPARE(preview->findChild<QLabel*>("picture")->text(), "No match");

        PressKey(Qt::Key_F3);
        QVERIFY(!preview->isVisible());
    }

    // A match chosen with a click in the preview is a decision like any other: closing the window
    // asks to save it, and Ctrl+Z undoes it.
    void aMatchChosenInThePreviewIsAnEditOfTheReview() {
        PickAll();
        List().GoToRow(RowOf("Bravo Quest (USA).sms"));
        PressKey(Qt::Key_F3);
        auto* preview = m_dialog->findChild<PreviewWindow*>("preview");
        QVERIFY(preview != nullptr && preview->isVisible());

        QTest::mouseClick(preview->findChild<QToolButton*>("thumb2"), Qt::LeftButton);
        QCOMPARE(MatchOf("Bravo Quest (USA).sms"), "Bravo Quest (Europe).png");
        QStringList asked;
        {
            const ModalAnswerer user([&](QWidget* window) {
                asked << window->objectName();
                qobject_cast<QMessageBox*>(window)->escapeButton()->click(); // Cancel
            });
            m_dialog->reject();
        }
        QCOMPARE(asked, QStringList{"saveReview"});
        QVERIFY(m_dialog->isVisible());

        PressCtrl(Qt::Key_Z);
        QCOMPARE(MatchOf("Bravo Quest (USA).sms"), "Bravo Quest (Japan).jpg");
        QVERIFY(!m_dialog->Parts().listEdits.HasUnsavedHandEdits());
    }

    // Each case: whether the main window fills the screen when the preview is first shown. The
    // test's screen of 800 pixels has room neither beside the main window at its first size nor
    // over its list, which is lower than the smallest preview: the folder lines are covered
    // there, the line of counts never.
    void thePreviewLeavesTheLinesAroundTheListInSight_data() {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("movedUnderIt");
        QTest::newRow("over a window of its first size") << false << false;
        QTest::newRow("over a maximised window") << true << false;
        QTest::newRow("over a window moved under it") << false << true;
    }

    void thePreviewLeavesTheLinesAroundTheListInSight() {
        QFETCH(bool, maximised);
        QFETCH(bool, movedUnderIt);
        PickAll();
        if (maximised) {
            m_dialog->showMaximized();
            QTRY_COMPARE(m_dialog->frameGeometry(), m_dialog->screen()->availableGeometry());
        }
        List().setCurrentIndex(List().model()->index(RowOf("Bravo Quest (USA).sms"), 0));
        PressKey(Qt::Key_F3);
        const auto* preview = m_dialog->findChild<PreviewWindow*>("preview");
        QVERIFY(preview != nullptr && preview->isVisible());
        QCOMPARE(preview->findChild<QLabel*>("romName")->text(), "Bravo Quest (USA).sms");
        if (movedUnderIt) {
            // Down a little: the line of counts would be under the preview left where it was.
            m_dialog->move(m_dialog->pos() + QPoint(0, 30));
            QTest::qWait(50); // the preview is placed anew once the move is done
        }

        const QRect frame = preview->frameGeometry();
        QVERIFY(m_dialog->screen()->availableGeometry().contains(frame));
        const auto globalRect = [](const QWidget& widget) {
            return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
        };
        QVERIFY(!frame.intersects(globalRect(m_dialog->Parts().countsLine)));
        QCOMPARE(!frame.intersects(globalRect(m_dialog->Parts().folderLines)), maximised);
    }

    // "Copy Anyway" is the default, so that Enter still copies; "Show Them" and Esc copy nothing
    // and show the rows in question instead.
    void goWarnsOnceOfNewNamesUsedTwiceOrUnusable() {
        PickAll();
        QCOMPARE(PressGo(), QStringList{"2 rows share their New Name with another row: of each "
                                        "such name, the copy made last replaces the others."});
        QCOMPARE(FilesOf(m_dest->Path()).size(), 4);
        QDir(QString::fromStdString(m_dest->Path())).removeRecursively();
        QDir().mkpath(QString::fromStdString(m_dest->Path()));

        List().SetCellText(RowOf("Bravo Quest (USA).sms"), kColumnNewName, "Bravo/Quest.jpg");
        QCOMPARE(CountsShown(),
                 "6 rows · 5 matched · 1 doubtful · 1 without a match · 1 New "
                 "Name used twice · 1 unusable New Name · 1 row chosen or edited by hand");
        const auto answerShowThem = [this](Qt::Key key) {
            QString warning;
            const ModalAnswerer user([&](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                warning = box->text();
                if (key == Qt::Key_Escape) {
                    QTest::keyClick(box, key);
                } else {
                    for (QAbstractButton* button : box->buttons()) {
                        if (button->text() == "Show Them") {
                            button->click();
                        }
                    }
                }
            });
            QTest::mouseClick(m_dialog->findChild<QPushButton*>("goButton"), Qt::LeftButton);
            return warning;
        };
        QCOMPARE(
            answerShowThem(Qt::Key_Escape),
            "2 rows share their New Name with another row: of each such name, the copy made "
            "last replaces the others.\n1 row has a New Name that cannot be a file name: it is not "
            "copied.");
        QCOMPARE(m_dialog->Parts().resultListActions.RowsShownNow(), RowsShown::NewNameUsedTwice);
        QCOMPARE(ShownRomNames(), (QStringList{"Alpha.sms", "Alpha.zip"}));

        List().SetCellText(RowOf("Alpha.zip"), kColumnNewName, "Alpha (zip).png");
        answerShowThem(Qt::Key_unknown);
        QCOMPARE(m_dialog->Parts().resultListActions.RowsShownNow(), RowsShown::UnusableNewName);
        QCOMPARE(ShownRomNames(), QStringList{"Bravo Quest (USA).sms"});
        QCOMPARE(FilesOf(m_dest->Path()), QStringList());
    }

    // Each row edited in turn is named and counted; "Skip the Rest" leaves it and the rest alone.
    void editingSeveralNamesCanStopHalfway() {
        PickAll();
        Select({"Alpha.sms", "Alpha.zip", "Zzyzx.sms"});
        QStringList rowsShown;
        QStringList warnings;
        const ModalAnswerer user([&](QWidget* window) {
            rowsShown << window->findChild<QLabel*>("rowText")->text();
            warnings << window->findChild<QLabel*>("nameWarning")->toolTip();
            auto* edit = window->findChild<QLineEdit*>("nameEdit");
            if (rowsShown.size() == 1) {
                edit->setText("Alpha (sms).png");
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                edit->setText("other.png");
                window->findChild<QPushButton*>("skipTheRestButton")->click();
            }
        });
        m_dialog->Parts().rowDecisions.EditSelectedNames();
        QCOMPARE(rowsShown, (QStringList{"1 of 3: for Alpha.sms", "2 of 3: for Alpha.zip"}));
        // Shown at once: the two rows share the name they came with.
        QCOMPARE(warnings, (QStringList{"Another row copies to this name too.", QString()}));
        QCOMPARE(NewNameOf("Alpha.sms"), "Alpha (sms).png");
        QCOMPARE(NewNameOf("Alpha.zip"), "Alpha.png");
    }

    // The option reruns the lookup over the rows of every ROM folder picked; each row keeps its
    // place, what the user chose or typed, and deleted rows stay deleted.
    void theBracketOptionKeepsRowsPlacesAndChoices() {
        PickAll();
        TempDir moreRoms;
        moreRoms.AddFile("Charlie (Japan) [b].gg");
        moreRoms.AddFile("Echo (Japan).gg");
        Pick("browseRomButton", moreRoms.Path());
        List().SetCellText(RowOf("Alpha.zip"), kColumnNewName, "Alpha (zip).png");
        // The pass with the option proposes the other candidate, "Bravo Quest (Europe).png".
        Select({"Bravo Quest (USA).sms"});
        ChooseMatch("Bravo Quest (Japan).jpg");
        Select({"Zzyzx.sms"});
        m_dialog->Parts().rowDecisions.DeleteSelectedRows();
        List().SortByColumn(kColumnRomName, false);
        QStringList order;
        for (int row = 0; row < List().RowCount(); ++row) {
            order << List().CellText(row, kColumnRomName);
        }

        QTest::mouseClick(&m_dialog->Parts().ignoreBracketsCheck, Qt::LeftButton);
        QStringList orderAfter;
        for (int row = 0; row < List().RowCount(); ++row) {
            orderAfter << List().CellText(row, kColumnRomName);
        }
        QCOMPARE(orderAfter, order);
        QCOMPARE(NewNameOf("Alpha.zip"), "Alpha (zip).png");
        QCOMPARE(MatchOf("Bravo Quest (USA).sms"), "Bravo Quest (Japan).jpg");
        // The other rows of both folders are what the pass finds with the option, some of them
        // other than without it.
        int changed = 0;
        for (const TempDir* roms : {m_roms.get(), &moreRoms}) {
            const auto with = tallowick::LookUpFolders(m_source->Path(), roms->Path(),
                                                       {.match = {.ignoreBrackets = true}});
            const auto without = tallowick::LookUpFolders(m_source->Path(), roms->Path());
            for (std::size_t i = 0; i < with.rows.size(); ++i) {
                const std::string& romName = with.rows[i].romName;
                if (romName == "Alpha.zip" || romName == "Bravo Quest (USA).sms" ||
                    RowOf(romName.c_str()) < 0) {
                    continue;
                }
                QCOMPARE(MatchOf(romName.c_str()),
                         QByteArray::fromStdString(with.rows[i].closestMatch));
                changed += with.rows[i].closestMatch != without.rows[i].closestMatch ? 1 : 0;
            }
        }
        QVERIFY(changed > 0);
        QVERIFY2(CountsShown().endsWith("2 rows chosen or edited by hand"),
                 qPrintable(CountsShown()));
    }

    // Matching by title reruns the lookup as the bracket option does, keeping what the user did;
    // each row says how it matched, and rows matched by their title are never doubtful.
    void matchingByTitleKeepsChoicesAndTellsHowRowsMatched() {
        PickAll();
        List().RowsModel().SetDoubtfulBelow(1.9);
        const auto band = [this](const char* romName) {
            return Model().Band(*Model().Row(RowOf(romName)));
        };
        QCOMPARE(band("Charlie (USA) [!].sms"), tallowick::MatchBand::Doubtful);
        // By title, "Echo Warrior" has no picture: the one chosen by hand must stay.
        Select({"Echo Warrior.sms"});
        ChooseMatch("Echo World.png");
        Select({"Zzyzx.sms"});
        m_dialog->Parts().rowDecisions.DeleteSelectedRows();
        List().SetCellText(RowOf("Alpha.zip"), kColumnNewName, "Alpha (zip).png");

        QTest::mouseClick(&m_dialog->Parts().matchByTitleCheck, Qt::LeftButton);
        QVERIFY(m_dialog->Parts().matchByTitleCheck.isChecked());
        QCOMPARE(List().RowCount(), 5);
        QCOMPARE(RowOf("Zzyzx.sms"), -1);
        QCOMPARE(MatchOf("Echo Warrior.sms"), "Echo World.png");
        QCOMPARE(NewNameOf("Alpha.zip"), "Alpha (zip).png");
        QCOMPARE(MatchOf("Charlie (USA) [!].sms"), "Charlie (USA).png");
        QCOMPARE(band("Charlie (USA) [!].sms"), tallowick::MatchBand::Title);
        QCOMPARE(band("Bravo Quest (USA).sms"), tallowick::MatchBand::Title);

        const int column = Model().MatchedByColumn();
        QVERIFY(column >= 0);
        QVERIFY(List().Header().isSectionHidden(column));
        const auto matchedBy = [&](const char* romName) {
            return Model().index(RowOf(romName), column).data().toString();
        };
        QCOMPARE(matchedBy("Alpha.sms"), "exact name");
        QCOMPARE(matchedBy("Charlie (USA) [!].sms"), "title");
        QCOMPARE(matchedBy("Echo Warrior.sms"), "hand");
        const QString tip =
            Model().index(RowOf("Charlie (USA) [!].sms"), 0).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains("Matched by title"), qPrintable(tip));

        // Back to matching by name: the bands and the words follow.
        QTest::mouseClick(&m_dialog->Parts().matchByTitleCheck, Qt::LeftButton);
        QCOMPARE(band("Charlie (USA) [!].sms"), tallowick::MatchBand::Doubtful);
        QCOMPARE(matchedBy("Charlie (USA) [!].sms"), "similar name");
        QCOMPARE(MatchOf("Echo Warrior.sms"), "Echo World.png");
    }

    // A Delete of a selection, undone, puts the rows back in their places, in a list still
    // sorted as its mark says, selected as they were; done again, they go again.
    void deleteIsUndoneWithItsRowsOrderAndSelection() {
        PickAll();
        List().SortByColumn(kColumnRomName, false);
        const std::vector<ResultRowTexts> rows = RowTexts();
        const QString counts = CountsShown();
        Select({"Alpha.zip", "Charlie (USA) [!].sms", "Zzyzx.sms"});
        List().SetSelectionMark(RowOf("Charlie (USA) [!].sms"));
        const std::vector<int> selected = List().SelectedRows();

        PressKey(Qt::Key_Delete);
        QCOMPARE(List().RowCount(), 3);
        QCOMPARE(m_dialog->Parts().resultListActions.UndoAction().text(), "Undo Delete");
        PressCtrl(Qt::Key_Z);

        QCOMPARE(RowTexts(), rows);
        QCOMPARE(List().SelectedRows(), selected);
        QCOMPARE(List().SelectionMark(), RowOf("Charlie (USA) [!].sms"));
        QCOMPARE(List().SortColumn(), int(kColumnRomName));
        QCOMPARE(CountsShown(), counts);
        QCOMPARE(m_dialog->Parts().resultListActions.RedoAction().text(), "Redo Delete");

        PressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(List().RowCount(), 3);
        QCOMPARE(RowOf("Zzyzx.sms"), -1);
        QCOMPARE(CountsShown(), "3 rows · 3 matched · 1 doubtful");
    }

    // Under a filter, a Delete of the rows shown and selected, undone, puts them back among the
    // hidden rows where they stood, shown and selected again.
    void deleteUnderAFilterIsUndoneAmongTheHiddenRows() {
        PickAll();
        List().SortByColumn(kColumnRomName, false);
        m_dialog->Parts().resultListActions.ShowRows(RowsShown::Doubtful);
        const std::vector<ResultRowTexts> rows = RowTexts();
        const QStringList shown = ShownRomNames();
        Select({"Echo Warrior.sms"});
        const std::vector<int> selected = List().SelectedRows();
        QCOMPARE(selected, std::vector<int>{RowOf("Echo Warrior.sms")});

        PressKey(Qt::Key_Delete);
        QCOMPARE(ShownRomNames(), QStringList());
        PressCtrl(Qt::Key_Z);

        QCOMPARE(RowTexts(), rows);
        QCOMPARE(ShownRomNames(), shown);
        QCOMPARE(List().SelectedRows(), selected);
        QCOMPARE(List().SortColumn(), int(kColumnRomName));
    }

    // Rows deleted, then the list sorted otherwise: the rows come back at the places they had,
    // among the rows in their new order, and the sort mark, which no longer holds, goes.
    void aDeleteUndoneAfterASortTakesTheSortMarkAway() {
        PickAll();
        Select({"Bravo Quest (USA).sms", "Echo Warrior.sms"});
        m_dialog->Parts().rowDecisions.DeleteSelectedRows();
        List().SortByColumn(kColumnRomName, false);
        m_dialog->Parts().resultListActions.UndoAction().trigger();
        QCOMPARE(ShownRomNames(),
                 (QStringList{"Zzyzx.sms", "Charlie (USA) [!].sms", "Bravo Quest (USA).sms",
                              "Alpha.zip", "Echo Warrior.sms", "Alpha.sms"}));
        QCOMPARE(List().SortColumn(), -1);
    }

    // Each edit of the rows is undone by Ctrl+Z and done again by Ctrl+Shift+Z, with its name
    // in the row menu; the counts and the selection follow.
    void everyEditOfTheRowsCanBeUndone_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("key 2") << "key 2"
                               << "Undo Choose Match";
        QTest::newRow("key 0 on two rows") << "key 0"
                                           << "Undo No Match";
        QTest::newRow("menu: a candidate") << "menu candidate"
                                           << "Undo Choose Match";
        QTest::newRow("menu: no match") << "menu no match"
                                        << "Undo No Match";
        QTest::newRow("modify") << "modify"
                                << "Undo Modify";
        QTest::newRow("clear doubtful") << "clear doubtful"
                                        << "Undo Clear Doubtful Matches";
        QTest::newRow("bracket option") << "bracket option"
                                        << "Undo Bracket Option";
    }
    void everyEditOfTheRowsCanBeUndone() {
        QFETCH(QString, edit);
        QFETCH(QString, undoText);
        PickAll();
        const std::vector<ResultRowTexts> before = RowTexts();
        const QString countsBefore = CountsShown();
        if (edit == "key 2" || edit == "menu candidate") {
            List().GoToRow(RowOf("Bravo Quest (USA).sms"));
        } else {
            Select({"Bravo Quest (USA).sms", "Echo Warrior.sms"});
            List().SetSelectionMark(RowOf("Bravo Quest (USA).sms"));
        }
        const std::vector<int> selectedBefore = List().SelectedRows();

        std::optional<ModalAnswerer> user;
        int named = 0;
        if (edit == "modify" || edit == "clear doubtful") {
            user.emplace([&named](QWidget* window) {
                if (auto* name = window->findChild<QLineEdit*>("nameEdit")) {
                    name->setText(QString("Mine %1.png").arg(++named));
                    QTest::keyClick(name, Qt::Key_Return);
                } else {
                    QTest::keyClick(window, Qt::Key_Return);
                }
            });
        }
        if (edit == "key 2") {
            PressKey(Qt::Key_2);
        } else if (edit == "key 0") {
            PressKey(Qt::Key_0);
        } else if (edit == "menu candidate") {
            ChooseMatch("Bravo Quest (Europe).png");
        } else if (edit == "menu no match") {
            ChooseMatch("No Match");
        } else if (edit == "modify") {
            PressKey(Qt::Key_F2);
        } else if (edit == "clear doubtful") {
            m_dialog->Parts().rowDecisions.ClearDoubtfulMatches();
        } else {
            QTest::mouseClick(&m_dialog->Parts().ignoreBracketsCheck, Qt::LeftButton);
        }
        user.reset();
        const std::vector<ResultRowTexts> after = RowTexts();
        const QString countsAfter = CountsShown();
        const std::vector<int> selectedAfter = List().SelectedRows();
        QVERIFY(after != before);
        QCOMPARE(m_dialog->Parts().resultListActions.UndoAction().text(), undoText);

        PressCtrl(Qt::Key_Z);
        QCOMPARE(RowTexts(), before);
        QCOMPARE(CountsShown(), countsBefore);
        QCOMPARE(m_dialog->Parts().ignoreBracketsCheck.isChecked(), false);
        QCOMPARE(List().SelectedRows(), selectedBefore);

        PressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(RowTexts(), after);
        QCOMPARE(CountsShown(), countsAfter);
        QCOMPARE(List().SelectedRows(), selectedAfter);
        QCOMPARE(m_dialog->Parts().ignoreBracketsCheck.isChecked(), edit == "bracket option");
    }

    // Esc asks before it loses decisions made by hand that were not saved, and only then.
    void closingAsksOnlyForDecisionsNotSaved_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing decided") << ""
                                         << "" << false << true;
        QTest::newRow("the bracket option only") << "bracket option"
                                                 << "" << false << true;
        QTest::newRow("a choice, Cancel") << "choice"
                                          << "Cancel" << true << false;
        QTest::newRow("a choice, Discard") << "choice"
                                           << "Discard" << true << true;
        QTest::newRow("a choice, Save") << "choice"
                                        << "Save" << true << true;
        QTest::newRow("a choice, Save cancelled") << "choice"
                                                  << "Save, no file" << true << false;
        QTest::newRow("a Delete, Cancel") << "delete"
                                          << "Cancel" << true << false;
        QTest::newRow("a choice saved") << "choice, saved"
                                        << "" << false << true;
        QTest::newRow("a choice undone") << "choice, undone"
                                         << "" << false << true;
        QTest::newRow("saved, undone") << "choice, saved, undone"
                                       << "Cancel" << true << false;
    }
    void closingAsksOnlyForDecisionsNotSaved() {
        QFETCH(QString, before);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        PickAll();
        const QString listPath = QString::fromStdString(m_dest->Path() + "/review.tsv");
        if (before == "bracket option") {
            QTest::mouseClick(&m_dialog->Parts().ignoreBracketsCheck, Qt::LeftButton);
        } else if (before == "delete") {
            Select({"Zzyzx.sms"});
            PressKey(Qt::Key_Delete);
        } else if (before.startsWith("choice")) {
            List().GoToRow(RowOf("Echo Warrior.sms"));
            PressKey(Qt::Key_0);
        }
        if (before.contains("saved")) {
            m_picker->Answer(listPath);
            QVERIFY(m_dialog->Parts().listFileActions.SaveListAs());
            QFile::remove(listPath);
        }
        if (before.contains("undone")) {
            PressCtrl(Qt::Key_Z);
        }
        if (answer == "Save") {
            m_picker->Answer(listPath);
        }

        QStringList questions;
        QString defaultButton;
        {
            const ModalAnswerer user([&](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                QVERIFY2(box != nullptr, qPrintable(window->windowTitle()));
                questions << box->text();
                defaultButton = box->defaultButton()->text();
                const QString button = answer.startsWith("Save") ? "Save" : answer;
                for (QAbstractButton* each : box->buttons()) {
                    if (each->text().remove('&') == button) {
                        each->click();
                        return;
                    }
                }
                QFAIL(qPrintable("no button " + button));
            });
            m_dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        }

        QCOMPARE(questions, asked ? QStringList{"Save the review?"} : QStringList());
        if (asked) {
            QCOMPARE(defaultButton.remove('&'), "Save");
        }
        QCOMPARE(!m_dialog->isVisible(), closed);
        QCOMPARE(QFile::exists(listPath), answer == "Save");
    }

    // A list saved, then opened in a window of its own, shows the same rows with the same
    // scores, candidates and decisions made by hand, in each format; a list that does not name
    // its source folder asks for it. Its rows are then copied as those of a lookup.
    void aSavedListOpensAsItWasSaved_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("asksForTheFolder");
        QTest::newRow("tsv") << "review.tsv" << true;
        QTest::newRow("csv") << "review.csv" << true;
        QTest::newRow("json") << "review.json" << false;
    }
    void aSavedListOpensAsItWasSaved() {
        QFETCH(QString, fileName);
        QFETCH(bool, asksForTheFolder);
        PickAll();
        Select({"Bravo Quest (USA).sms"});
        ChooseMatch("Bravo Quest (Europe).png");
        List().GoToRow(RowOf("Echo Warrior.sms"));
        PressKey(Qt::Key_0);
        List().GoToRow(RowOf("Alpha.sms"));
        {
            const ModalAnswerer user([](QWidget* window) {
                auto* name = window->findChild<QLineEdit*>("nameEdit");
                name->setText("Mine.png");
                QTest::keyClick(name, Qt::Key_Return);
            });
            PressKey(Qt::Key_F2);
        }
        const QString path = QString::fromStdString(m_dest->Path()) + '/' + fileName;
        m_picker->Answer(path);
        QVERIFY(m_dialog->Parts().listFileActions.SaveListAs());

        CTallowickDlg opened;
        ScriptedFolderPicker& answers = ScriptedPickerOf(opened);
        answers.Answer(path);
        if (asksForTheFolder) {
            answers.Answer(QString::fromStdString(m_source->Path()));
        }
        opened.Parts().listFileActions.OpenList();

        QCOMPARE(answers.m_titles.size(), asksForTheFolder ? 2 : 1);
        const ResultListModel& model = opened.Parts().resultListCtrl.RowsModel();
        QCOMPARE(model.rowCount(), Model().rowCount());
        for (int row = 0; row < Model().rowCount(); ++row) {
            const ListRow& was = *Model().Row(row);
            const ListRow& now = *model.Row(row);
            QCOMPARE(now.result.romName, was.result.romName);
            QCOMPARE(now.result.closestMatch, was.result.closestMatch);
            QCOMPARE(now.result.newName, was.result.newName);
            QCOMPARE(now.result.score, was.result.score);
            QCOMPARE(now.result.candidates, was.result.candidates);
            QCOMPARE(now.matchOrigin, was.matchOrigin);
            QCOMPARE(now.newNameOrigin, was.newNameOrigin);
        }
        QCoreApplication::processEvents();
        QCOMPARE(opened.Parts().countsLine.FullText(), CountsShown());
        QVERIFY(CountsShown().endsWith("3 rows chosen or edited by hand"));

        const TempDir copies;
        answers.Answer(QString::fromStdString(copies.Path()));
        QTest::mouseClick(opened.findChild<QPushButton*>("browseDestButton"), Qt::LeftButton);
        {
            const ModalAnswerer user(
                [](QWidget* window) { QTest::keyClick(window, Qt::Key_Return); });
            QTest::mouseClick(opened.findChild<QPushButton*>("goButton"), Qt::LeftButton);
        }
        QCOMPARE(FilesOf(copies.Path()), (QStringList{"Alpha.png", "Bravo Quest (USA).png",
                                                      "Charlie (USA) [!].png", "Mine.png"}));
    }

    // A first list goes beside the folder of files to rename, named after the ROM folder, never
    // among the copies; then lists are saved and opened where the last one went.
    void listsAreSavedAndOpenedWhereTheLastListWent() {
        PickAll();
        m_picker->Answer(std::nullopt);
        m_dialog->Parts().listFileActions.SaveListAs();
        QCOMPARE(m_picker->m_fileFolders, QStringList{ProposedForAFirstList()});

        TempDir lists;
        m_picker->Answer(QString::fromStdString(lists.Path() + "/review.tsv"));
        QVERIFY(m_dialog->Parts().listFileActions.SaveListAs());
        m_picker->m_fileFolders.clear();
        m_picker->Answer(std::nullopt);
        m_dialog->Parts().listFileActions.SaveListAs();
        m_picker->Answer(std::nullopt);
        m_dialog->Parts().listFileActions.OpenList();
        const QString romFolder = QFileInfo(QString::fromStdString(m_roms->Path())).fileName();
        QCOMPARE(m_picker->m_fileFolders,
                 (QStringList{QString::fromStdString(lists.Path()) + '/' + romFolder + ".tsv",
                              QString::fromStdString(lists.Path())}));
    }

    // The close question's buttons each have a key: D discards, with or without Alt.
    void theCloseQuestionDiscardsWithItsKey() {
        PickAll();
        Select({"Bravo Quest (USA).sms"});
        ChooseMatch("Bravo Quest (Europe).png");
        QStringList asked;
        {
            // A key clicks its button after a moment: it is pressed once, not at every look; a
            // question still open a second later did not take it, and is cancelled.
            QElapsedTimer sincePressed;
            const ModalAnswerer user([&](QWidget* window) {
                if (!asked.contains(window->objectName())) {
                    asked << window->objectName();
                    QTest::keyClick(window, Qt::Key_D);
                    sincePressed.start();
                } else if (sincePressed.hasExpired(1000)) {
                    QTest::keyClick(window, Qt::Key_Escape);
                }
            });
            m_dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        }
        QCOMPARE(asked, QStringList{"saveReview"});
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!m_picker->m_titles.contains("Save List As")); // nothing was saved
    }

    // Every row as it stands, choices and edits included, in the format of the file's name.
    void saveListAsWritesTheRowsAsTheyStand() {
        PickAll();
        Select({"Bravo Quest (USA).sms"});
        ChooseMatch("Bravo Quest (Europe).png");
        Select({"Zzyzx.sms"});
        m_dialog->Parts().rowDecisions.DeleteSelectedRows();
        PressCtrl(Qt::Key_2); // hidden rows are saved too

        const QString path = QString::fromStdString(m_dest->Path() + "/review.json");
        m_picker->Answer(path);
        m_dialog->Parts().listFileActions.SaveListAs();
        QCOMPARE(m_picker->m_fileFolders, QStringList{ProposedForAFirstList()});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
        QCOMPARE(rows.size(), 5);
        QJsonObject bravo;
        for (const QJsonValue row : rows) {
            if (row["romName"] == "Bravo Quest (USA).sms") {
                bravo = row.toObject();
            }
        }
        QCOMPARE(bravo["closestMatch"].toString(), "Bravo Quest (Europe).png");
        QCOMPARE(bravo["newName"].toString(), "Bravo Quest (USA).png");
        QCOMPARE(bravo["candidates"].toArray().size(), 2);
    }

    // The keys are spelt out: the platform's own "Save As" keys are none on many desktops.
    void ctrlShiftSSavesTheListOnAnyDesktop() {
        qunsetenv("XDG_CURRENT_DESKTOP");
        PickAll();
        m_picker->Answer(QString()); // the user cancels the dialog
        PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_picker->m_fileFolders.size(), 1);
    }

    void aListThatCannotBeSavedIsTold() {
        PickAll();
        m_picker->Answer(QString::fromStdString(m_dest->Path() + "/missing/list.tsv"));
        QString told;
        const ModalAnswerer user([&](QWidget* window) {
            told = qobject_cast<QMessageBox*>(window)->text();
            QTest::keyClick(window, Qt::Key_Return);
        });
        m_dialog->Parts().listFileActions.SaveListAs();
        QVERIFY2(told.startsWith("The list could not be saved to "), qPrintable(told));
    }

    // A row the user cannot see is no longer selected: no row command acts on it.
    void rowsHiddenByAFilterLeaveTheSelection() {
        PickAll();
        List().setCurrentIndex(List().model()->index(RowOf("Alpha.sms"), 0));
        List().selectAll();
        PressCtrl(Qt::Key_2);
        QCOMPARE(ShownRomNames(), QStringList{"Echo Warrior.sms"});
        QCOMPARE(List().SelectedRows(), std::vector<int>{RowOf("Echo Warrior.sms")});
        QCOMPARE(List().SelectionMark(), RowOf("Echo Warrior.sms"));

        m_dialog->Parts().rowDecisions.DeleteSelectedRows();
        QCOMPARE(List().RowCount(), 5);
        QCOMPARE(RowOf("Echo Warrior.sms"), -1);
    }

    // Whether a New Name is used twice depends on the other rows: the filter follows them.
    void theUsedTwiceFilterFollowsEditsOfOtherRows() {
        PickAll();
        PressCtrl(Qt::Key_4);
        QCOMPARE(ShownRomNames(), (QStringList{"Alpha.sms", "Alpha.zip"}));
        List().SetCellText(RowOf("Alpha.zip"), kColumnNewName, "Charlie (USA) [!].png");
        QCoreApplication::processEvents();
        QCOMPARE(ShownRomNames(), (QStringList{"Alpha.zip", "Charlie (USA) [!].sms"}));
    }

    // Half the rows found one way and half the other would be no use: a folder that cannot be
    // listed leaves every row as it was, and the option too.
    void aRerunThatCannotListAFolderChangesNothing() {
        PickAll();
        List().SetCellText(RowOf("Alpha.zip"), kColumnNewName, "Alpha (zip).png");
        const std::vector<ResultRowTexts> before = RowTexts();
        const std::string moved = m_source->Path() + "-moved";
        QVERIFY(::rename(m_source->Path().c_str(), moved.c_str()) == 0);
        QString told;
        {
            const ModalAnswerer user([&](QWidget* window) {
                told = qobject_cast<QMessageBox*>(window)->text();
                QTest::keyClick(window, Qt::Key_Return);
            });
            QTest::mouseClick(&m_dialog->Parts().ignoreBracketsCheck, Qt::LeftButton);
            QTest::mouseClick(&m_dialog->Parts().matchByTitleCheck, Qt::LeftButton);
        }
        QVERIFY(::rename(moved.c_str(), m_source->Path().c_str()) == 0);
        QVERIFY2(told.contains("could not be read"), qPrintable(told));
        QCOMPARE(RowTexts(), before);
        QVERIFY(!m_dialog->Parts().ignoreBracketsCheck.isChecked());
        QVERIFY(!m_dialog->Parts().matchByTitleCheck.isChecked());
    }

    // A file chosen by hand is only read, like the files the lookup listed.
    void aFileChosenByHandIsNeverReplaced() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        Pick("browseDestButton", m_source->Path());
        m_source->AddFile("Later.png", "a picture added later");
        m_picker->Answer(QString::fromStdString(m_source->Path() + "/Later.png"));
        Select({"Zzyzx.sms"});
        ChooseMatch("Other File...");
        List().SetCellText(RowOf("Alpha.sms"), kColumnNewName, "Later.png");

        PressGo();
        QFile later(QString::fromStdString(m_source->Path() + "/Later.png"));
        QVERIFY(later.open(QIODevice::ReadOnly));
        QCOMPARE(later.readAll(), "a picture added later");
    }
};

QTEST_MAIN(ReviewCommandsTest)
#include "review_commands_test.moc"
