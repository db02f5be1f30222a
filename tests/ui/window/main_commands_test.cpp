// SPDX-License-Identifier: MIT
#include "files/file_descriptor.h"
#include "listing/file_listing.h"
#include "matching/lookup_pass.h"
#include "modal_answerer.h"
#include "runs/destination_lock.h"
#include "runs/run_journal.h"
#include "scripted_folder_picker.h"
#include "temp_dir.h"
#include "temporary_settings.h"
#include "ui/commands/copy_controller.h"
#include "ui/commands/row_decisions.h"
#include "ui/jobs/job_runner.h"
#include "ui/jobs/progress_dlg.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/window/folder_lines.h"
#include "ui/window/result_list_actions.h"
#include "ui/window/tallowick_dlg.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using tallowick::ResultRow;
using tallowick::testing_support::TempDir;

namespace {

// Five ROM files; the copy summaries expected below ("Copied 4 files", "Skipped 1 row without a
// match") show that the lookup finds a Closest Match for four of them and none for one.
const std::vector<std::string> kRomNames = {
    "Alex Kidd in Miracle World (USA, Europe).sms", "Fantasy Zone (World).sms",
    "Golden Axe (USA, Europe).sms", "Shinobi (USA, Europe).sms", "Zzyzx Unmatched.sms"};
// The images whose names the ROM names replace. "Wonder Boy (USA).png" has no ROM here; the tests
// that add "Wonder Boy (Japan).sms" in a second ROM folder expect it to be copied as "Wonder Boy
// (Japan).png".
const std::vector<std::string> kSourceNames = {
    "Alex Kidd in Miracle World (USA, Europe).png", "Fantasy Zone (Japan).png",
    "Golden Axe (Europe).png", "Shinobi (Europe).png", "Wonder Boy (USA).png"};

using Row = std::vector<QByteArray>;

// Puts a core row into the same three-cell shape that RowsOf reads from the list: ROM Name,
// Closest Match, New Name. Both sides are bytes, so QCOMPARE can set the window's rows against the
// core's.
Row RowOf(const ResultRow& row) {
    return {QByteArray::fromStdString(row.romName), QByteArray::fromStdString(row.closestMatch),
            QByteArray::fromStdString(row.newName)};
}

/// The rows that the core's lookup pass makes of the two folders.
std::vector<Row> LookUpRows(const std::string& sourceFolder, const std::string& romFolder,
                            bool ignoreBrackets) {
    // Builds the expected rows without the window: both folders are listed the way the window
    // lists them, and the core pass is run directly over them.
    tallowick::CFileListing sources;
    tallowick::CFileListing roms;
    tallowick::RelistFolder(sources, sourceFolder);
    tallowick::RelistFolder(roms, romFolder);
    std::vector<Row> rows;
    // LookUpNames takes the ROM paths first and the source paths second. Only the brackets option
    // is set, so the window must run the pass with its other options at the values given by this
    // designated initializer.
    for (const ResultRow& row :
         tallowick::LookUpNames(tallowick::PathsOf(roms), tallowick::PathsOf(sources),
                                {.match = {.ignoreBrackets = ignoreBrackets}})) {
        rows.push_back(RowOf(row));
    }
    return rows;
}

// Reads cells as raw bytes rather than display text, so names that are not valid UTF-8 still
// compare exactly against LookUpRows.
std::vector<Row> RowsOf(const CSortListCtrl& list) {
    std::vector<Row> rows;
    for (int row = 0; row < list.RowCount(); ++row) {
        rows.push_back({list.CellBytes(row, 0), list.CellBytes(row, 1), list.CellBytes(row, 2)});
    }
    return rows;
}

/// Every file of `folder` by name, with the SHA-256 of its content.
std::map<QString, QByteArray> Checksums(const std::string& folder) {
    // A sorted map, so comparing two results compares both the set of names and each content hash
    // at once.
    std::map<QString, QByteArray> sums;
    const QDir dir(QString::fromStdString(folder));
    // Hidden files are listed too, so a hidden file left in a folder still counts against the
    // expected copies.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened is left out of the map, so it counts as absent rather than
        // as empty.
        if (file.open(QIODevice::ReadOnly)) {
            sums[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        }
    }
    return sums;
}

/// The file's content, read by its path's bytes (which need not be UTF-8).
QByteArray Content(const std::string& path) {
    // The sentinel makes a missing file differ from any real content. Two missing files still
    // compare equal.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "(missing)";
    }
    // Reads the whole stream byte for byte; binary mode keeps every byte as it is.
    const std::string content{std::istreambuf_iterator<char>(file), {}};
    return QByteArray::fromStdString(content);
}

/// What the summary after a copy said, read by the user who then closes it.
struct CopySummaryShown {
    // The number of summary windows the command opened; the tests expect exactly 1.
    int shown = 0;
    QStringList warnings; ///< said before copying, and answered with the default button
    QString title;
    QString text;
    // The text of the "failureList" edit; it stays empty when the summary has no such child.
    QString failures;
};

/// Holds the running job's worker once it has done `items` items, until the user-interface
/// thread has run `action`: lets a test look at, or act on, a job that is surely still running.
class WorkPause {
public:
    // The observer runs on the worker thread with the count of items done. The first call that
    // reaches `items` sets m_paused, and the exchange makes sure only one call ever pauses. That
    // call then spins until the user-interface thread releases it. Meanwhile m_poll, which fires
    // every 2 ms on the user-interface thread, sees the pause, runs the action and sets
    // m_released. The job cannot finish before the action runs. If the job never reaches `items`,
    // the action never runs and Happened stays false. The object must outlive the job it watches,
    // because both lambdas capture `this`.
    WorkPause(CTallowickDlg& dialog, std::size_t items, std::function<void()> action)
        : m_action(std::move(action)) {
        dialog.Parts().jobRunner.SetWorkObserver([this, items](std::size_t done) {
            // Example: with items 2, calls with done 1 pass straight through. The first call with
            // done 2 stores 2 and waits, and no later call waits, even after release.
            if (done >= items && !m_paused.exchange(true)) {
                m_pausedAt = done;
                while (!m_released) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
        // The timer only fires while the user-interface thread runs an event loop, such as the one
        // under the progress window or a modal summary.
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (m_paused && !m_released) {
                m_action();
                // Set after the action returns, so the worker does not resume until everything the
                // action did on the user-interface thread is finished.
                m_released = true;
            }
        });
        m_poll.start(2);
    }

    // True once the action has run and the worker has been let go.
    bool Happened() const { return m_released; }
    /// The count of items done that the worker was held at.
    std::size_t PausedAt() const { return m_pausedAt; }

private:
    std::function<void()> m_action;
    // These are atomics because they are written on the worker thread and read by the timer on the
    // user-interface thread.
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_released{false};
    std::atomic<std::size_t> m_pausedAt{0};
    QTimer m_poll;
};

} // namespace

// Each test gets fresh folders and a freshly shown dialog from init, and both are torn down in
// cleanup. The settings store is replaced once for the whole run.
class MainCommandsTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase, so saved window state carries from test to test. Tests that
    // change it call TemporarySettings::Clear.
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<TempDir> m_source;
    std::unique_ptr<TempDir> m_roms;
    std::unique_ptr<TempDir> m_dest;
    std::unique_ptr<CTallowickDlg> m_dialog;
    // A raw pointer that is only valid while m_dialog lives. It is reset along with each new
    // dialog in init.
    ScriptedFolderPicker* m_picker = nullptr; ///< owned by m_dialog

    // Finds the button by its object name. Returns null for an unknown name, and the click on it
    // would then fail.
    QPushButton* Button(const char* name) const {
        return m_dialog->findChild<QPushButton*>(QLatin1String(name));
    }
    CSortListCtrl& List() const { return m_dialog->Parts().resultListCtrl; }

    /// Clicks `button` and picks `folder` in the picker it opens.
    void Pick(const char* button, const std::string& folder) {
        // The answer is queued before the click, because the click opens the picker at once and
        // the picker returns whatever answer is waiting. QFile::decodeName turns the path's bytes
        // into a QString with the local 8-bit file name encoding.
        m_picker->Answer(QFile::decodeName(QByteArray::fromStdString(folder)));
        QTest::mouseClick(Button(button), Qt::LeftButton);
    }
    // Picks in the order source, ROM, destination. The ROM pick runs the lookup because the source
    // is already set, and the destination then turns Go on.
    void PickAll() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        Pick("browseDestButton", m_dest->Path());
    }

    static void AddFiles(const TempDir& folder, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // Each file's content includes its own name, so every file has a distinct hash, and
            // ExpectedCopies can tell which source ended up under which name.
            folder.AddFile(name, "content of " + name);
        }
    }

    /// Fills the folders with enough work that a lookup pass over them is surely not done when it
    /// first reports: the threaded pass first reports when its first ROM file is done, however
    /// far the others got. Gives the number of ROM files.
    static std::size_t AddLongLookup(const TempDir& roms, const TempDir& sources) {
        // Example: for i = 0..1999 the ROMs are "Shinobi Part 0..1999 (USA).sms" and the sources
        // are "Shinobi Stage 0, 3, 6, ..., 5997 (Japan).png", so no ROM name repeats a source name
        // exactly.
        constexpr int kRomFiles = 2000;
        for (int i = 0; i < kRomFiles; ++i) {
            roms.AddFile("Shinobi Part " + std::to_string(i) + " (USA).sms");
            sources.AddFile("Shinobi Stage " + std::to_string(i * 3) + " (Japan).png");
        }
        return kRomFiles;
    }

    void SelectRows(const std::vector<int>& rows) {
        // Clears first so that only the listed rows end up selected. Selecting with the Rows flag
        // marks each whole row, not just its first cell.
        List().clearSelection();
        for (const int row : rows) {
            List().selectionModel()->select(List().model()->index(row, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
        }
    }

    /// Right-clicks the list and gives the texts and states of the menu that opens, choosing
    /// `choice` in it (nothing: the menu is dismissed). Empty when no menu opened.
    QStringList RightClick(const QString& choice = {}) {
        // Only menus are handled here. Any dialog the chosen command opens must be answered by
        // another ModalAnswerer that is alive during the call, as Copy and the undo tests set up.
        // Disabled items get " (greyed)" added, so a test can check an item's state from its text.
        QStringList items;
        const ModalAnswerer user([&](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (menu == nullptr) {
                return; // a dialog opened by the chosen command
            }
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                items << action->text() + (action->isEnabled() ? "" : " (greyed)");
                // Matching is on the bare action text, so choosing "Rename" finds the item even
                // when the list would show it as greyed.
                if (!choice.isEmpty() && action->text() == choice) {
                    chosen = action;
                }
            }
            if (chosen != nullptr) {
                // Activates the chosen item and presses Return, the way a keyboard user would,
                // rather than triggering the action directly. Escape closes the menu with nothing
                // done.
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        // The signal is emitted directly instead of clicking with the right button. The point is
        // in viewport coordinates near the top-left corner. The answerer is still in scope while
        // the menu runs, and `items` is complete by the time this returns.
        emit List().customContextMenuRequested(QPoint(5, 5));
        return items;
    }

    /// Runs `command`, reads the summary that follows it and closes that.
    CopySummaryShown Copy(const std::function<void()>& command) {
        CopySummaryShown summary;
        // Menus are skipped so that RightClick's own answerer can handle them when the command is
        // chosen from the row menu, as renameCopiesTheSelectedRowsAtOnce does.
        const ModalAnswerer user([&](QWidget* window) {
            if (qobject_cast<QMenu*>(window) != nullptr) {
                return;
            }
            // The duplicate-new-names warning is answered with Return, which takes its default
            // button and goes on with the copy. Its text is kept so a test can count the warnings.
            if (window->objectName() == "newNamesWarning") {
                summary.warnings << qobject_cast<QMessageBox*>(window)->text();
                QTest::keyClick(window, Qt::Key_Return);
                return;
            }
            // Any other window is taken to be the copy summary. It must have a "summaryText"
            // label, and the dereference that follows depends on it.
            ++summary.shown;
            summary.title = window->windowTitle();
            summary.text = window->findChild<QLabel*>("summaryText")->text();
            if (const auto* list = window->findChild<QPlainTextEdit*>("failureList")) {
                summary.failures = list->toPlainText();
            }
            // Accepting closes the summary, so the command returns and the test can inspect the
            // destination.
            qobject_cast<QDialog*>(window)->accept();
        });
        command();
        return summary;
    }
    CopySummaryShown PressGo() {
        return Copy([this] { QTest::mouseClick(Button("goButton"), Qt::LeftButton); });
    }

    /// The files that copying these rows makes: New Name → content of the Closest Match.
    std::map<QString, QByteArray> ExpectedCopies(const std::vector<Row>& rows) const {
        // One entry per row with a Closest Match, keyed by its New Name. Rows without a match are
        // skipped because no copy is made for them. When two rows share a New Name, the later row
        // in the vector overwrites the earlier one.
        std::map<QString, QByteArray> copies;
        for (const Row& row : rows) {
            if (!row[1].isEmpty()) {
                copies[QString::fromUtf8(row[2])] = QCryptographicHash::hash(
                    Content(*m_source / row[1].toStdString()), QCryptographicHash::Sha256);
            }
        }
        return copies;
    }

private slots:
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }

    // Every test starts with the same five sources and five ROMs, an empty destination, and a
    // dialog that is exposed on screen, so geometry, focus and paint checks have a real window to
    // work with.
    void init() {
        m_source = std::make_unique<TempDir>();
        m_roms = std::make_unique<TempDir>();
        m_dest = std::make_unique<TempDir>();
        AddFiles(*m_source, kSourceNames);
        AddFiles(*m_roms, kRomNames);
        m_dialog = std::make_unique<CTallowickDlg>();
        // The scripted picker is fetched from the dialog, which owns it, and stays valid until
        // m_dialog is reset.
        m_picker = &ScriptedPickerOf(*m_dialog);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    void cleanup() {
        // The dialog is destroyed before the folders it points at are removed.
        m_dialog.reset();
        m_source.reset();
        m_roms.reset();
        m_dest.reset();
    }

    // The window opens as the user left it: its size, its columns' widths and which are shown,
    // and each folder picker where it picked last (the home folder the first time).
    void aSecondWindowOpensAsTheFirstWasLeft() {
        // Clears saved state so that each first pick starts in the home folder, as the next check
        // expects.
        TemporarySettings::Clear();
        PickAll();
        QCOMPARE(m_picker->m_folderStarts,
                 (QStringList{QDir::homePath(), QDir::homePath(), QDir::homePath()}));
        CSortHeaderCtrl& header = List().Header();
        const int score = List().ScoreColumn();
        // Size, column width and column visibility are changed after the picks. reject() then
        // closes the window, and the second window is expected to come back with them.
        m_dialog->resize(900, 640);
        header.resizeSection(kColumnNewName, 333);
        header.setSectionHidden(score, false);
        m_dialog->reject();

        // A second dialog built in the same settings store must read back what the first one left.
        CTallowickDlg second;
        ScriptedFolderPicker& secondPicker = ScriptedPickerOf(second);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.size(), QSize(900, 640));
        QCOMPARE(second.Parts().resultListCtrl.Header().sectionSize(kColumnNewName), 333);
        QVERIFY(!second.Parts().resultListCtrl.Header().isSectionHidden(score));
        // No folder has been picked in the second window yet, so the folder lines stay hidden.
        QVERIFY(second.Parts().folderLines.isHidden());
        QTest::mouseClick(second.findChild<QPushButton*>("browseRomButton"), Qt::LeftButton);
        // Only the ROM button is clicked here, so there is exactly one start: the ROM folder the
        // first window picked last.
        QCOMPARE(secondPicker.m_folderStarts, QStringList{QString::fromStdString(m_roms->Path())});
        // Clears again so that later tests do not open at 900 by 640 with the score column shown.
        TemporarySettings::Clear();
    }

    // Which ROM folder a row comes from is in its tooltip, and in a column shown on demand.
    void eachRowTellsItsRomFolder() {
        TempDir moreRoms;
        // A single ROM in a second folder, so after the two ROM picks its row is the last one and
        // row 0 comes from the first ROM folder.
        AddFiles(moreRoms, {"Wonder Boy (Japan).sms"});
        PickAll();
        Pick("browseRomButton", moreRoms.Path());
        const ResultListModel& model = List().RowsModel();
        const int column = model.RomFolderColumn();
        QVERIFY(column >= 0);
        // The ROM folder column exists in the model but starts hidden; it is shown only on demand.
        QVERIFY(List().Header().isSectionHidden(column));
        // The second pass appends its one row after the first pass's five, so RowCount()-1 is the
        // Wonder Boy row.
        const int wonder = List().RowCount() - 1;
        QCOMPARE(model.index(wonder, column).data().toString(),
                 QString::fromStdString(moreRoms.Path()));
        QCOMPARE(model.index(0, column).data().toString(), QString::fromStdString(m_roms->Path()));
        const QString tip = model.index(wonder, kColumnNewName).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QString::fromStdString("ROM folder: " + moreRoms.Path())),
                 qPrintable(tip));
    }

    // The folders picked are shown under the list, which gives up a line for them.
    void theFoldersPickedAreShown() {
        // Measured before any pick, while the folder lines are still hidden, so the later shrink
        // can be seen.
        const int listHeight = List().height();
        Pick("browseSourceButton", m_source->Path());
        QVERIFY(m_dialog->Parts().folderLines.isVisible());
        QCOMPARE(m_dialog->Parts().folderLines.FullText(0),
                 QString::fromStdString("Files to rename: " + m_source->Path()));
        QCOMPARE(m_dialog->Parts().folderLines.FullText(1), QString());
        QVERIFY(List().height() < listHeight);
        // The list must end above the folder lines, not behind them.
        QVERIFY(List().geometry().bottom() < m_dialog->Parts().folderLines.geometry().top());
        Pick("browseRomButton", m_roms->Path());
        Pick("browseDestButton", m_dest->Path());
        QCOMPARE(m_dialog->Parts().folderLines.FullText(2),
                 QString::fromStdString("Destination: " + m_dest->Path()));
    }

    // Maximised, the window has the room to show the names whole: the columns fill the list's
    // width, and take back their widths when it is restored.
    void aMaximisedWindowsColumnsFillItsWidth() {
        CSortHeaderCtrl& header = List().Header();
        // Hidden sections count as 0, so the vector always has one entry per section and comparing
        // it also catches a change in which columns are shown.
        const auto widths = [&] {
            std::vector<int> sizes;
            for (int column = 0; column < header.count(); ++column) {
                sizes.push_back(header.isSectionHidden(column) ? 0 : header.sectionSize(column));
            }
            return sizes;
        };
        // Shrinks the three name columns to 100 pixels, so maximising has to widen them and the
        // restored widths are known.
        for (const int column : {kColumnRomName, kColumnClosestMatch, kColumnNewName}) {
            header.resizeSection(column, 100);
        }
        const std::vector<int> before = widths();
        m_dialog->showMaximized();
        // QTRY_ keeps processing events, since the window system maximises and resizes the window
        // asynchronously.
        QTRY_VERIFY(m_dialog->isMaximized());
        const auto total = [&] {
            const std::vector<int> sizes = widths();
            return std::accumulate(sizes.begin(), sizes.end(), 0);
        };
        // Allows one pixel per section for rounding when the spare width is divided among the
        // columns.
        QTRY_VERIFY(total() >= List().viewport()->width() - header.count());
        QVERIFY(widths()[kColumnRomName] > before[kColumnRomName]);
        m_dialog->showNormal();
        QTRY_COMPARE(widths(), before);
        // The widths set here would otherwise be saved and affect later tests.
        TemporarySettings::Clear(); // the widths given here
    }

    void picksAskWithTheirTitlesAndEndInASeparator() {
        PickAll();
        // The titles are recorded in the order of PickAll: source, ROM, destination.
        QCOMPARE(m_picker->m_titles, (QStringList{"Folder of files to rename...",
                                                  "Folder of files to get filenames from...",
                                                  "Destination folder for renamed files..."}));
        // Each folder is stored with a trailing '/' appended to the path as picked.
        QCOMPARE(m_dialog->Parts().session.SourceFolder().Bytes(), m_source->Path() + '/');
        QCOMPARE(m_dialog->Parts().session.RomFolder().Bytes(), m_roms->Path() + '/');
        QCOMPARE(m_dialog->Parts().session.DestFolder().Bytes(), m_dest->Path() + '/');
        QVERIFY(Button("goButton")->isEnabled());
    }

    void romPickFillsTheListAsTheLookupPassDoes() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        // The expected rows come from the core pass run directly, so the list must hold exactly
        // what the core finds, in the same order.
        const std::vector<Row> expected = LookUpRows(m_source->Path(), m_roms->Path(), false);
        QCOMPARE(RowsOf(List()), expected);
        // One row per ROM file, so the pass's count is 5.
        QCOMPARE(m_dialog->Parts().session.LastPassRowCount(), int(kRomNames.size()));
        QVERIFY(!Button("goButton")->isEnabled()); // no destination yet
        // Once the pass is done, no progress window is left as a child of the dialog.
        QVERIFY(m_dialog->findChild<CProgressDlg*>() == nullptr);
    }

    void aCancelledPickChangesNothing_data() {
        // Runs the test once for each of the three pick buttons.
        QTest::addColumn<QString>("button");
        QTest::newRow("source") << "browseSourceButton";
        QTest::newRow("ROM") << "browseRomButton";
        QTest::newRow("destination") << "browseDestButton";
    }

    void aCancelledPickChangesNothing() {
        QFETCH(QString, button);
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        const std::vector<Row> rowsBefore = RowsOf(List());
        int itemsLookedUp = 0;
        // Counts every item the job runner reports. A count of 0 afterwards shows that the
        // cancelled pick started no pass.
        m_dialog->Parts().jobRunner.SetWorkObserver([&](std::size_t) { ++itemsLookedUp; });

        // nullopt stands for the user closing the picker without choosing a folder.
        m_picker->Answer(std::nullopt);
        QTest::mouseClick(Button(button.toLatin1().constData()), Qt::LeftButton);

        QCOMPARE(RowsOf(List()), rowsBefore);
        QCOMPARE(m_dialog->Parts().session.SourceFolder().Bytes(), m_source->Path() + '/');
        QCOMPARE(m_dialog->Parts().session.RomFolder().Bytes(), m_roms->Path() + '/');
        // The destination was never picked in this test, so it stays empty after a cancelled
        // destination pick too.
        QCOMPARE(m_dialog->Parts().session.DestFolder().Bytes(), "");
        QVERIFY(!Button("goButton")->isEnabled());
        QCOMPARE(itemsLookedUp, 0);
    }

    void sourcePickEmptiesTheListButKeepsTheRowCount() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        // Picking the source again empties the list. LastPassRowCount still gives the five rows of
        // the last pass.
        Pick("browseSourceButton", m_source->Path());
        QCOMPARE(List().RowCount(), 0);
        QCOMPARE(m_dialog->Parts().session.LastPassRowCount(), int(kRomNames.size()));
    }

    void secondRomPickAppendsItsRows() {
        TempDir moreRoms;
        // Two more ROMs in a second folder, so the second pass's rows are appended after the first
        // pass's five.
        AddFiles(moreRoms, {"Shinobi (Japan).sms", "Golden Axe Warrior (USA).sms"});
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        Pick("browseRomButton", moreRoms.Path());

        std::vector<Row> expected = LookUpRows(m_source->Path(), m_roms->Path(), false);
        const std::vector<Row> second = LookUpRows(m_source->Path(), moreRoms.Path(), false);
        expected.insert(expected.end(), second.begin(), second.end());
        QCOMPARE(RowsOf(List()), expected);
        // The count covers only the last pass, here the two rows found in moreRoms.
        QCOMPARE(m_dialog->Parts().session.LastPassRowCount(), 2);
    }

    void lookupRunsUnderTheProgressWindowWithTheCommandsOff() {
        // The destination is picked before the ROM folder, so Go should be on once the pass ends.
        Pick("browseSourceButton", m_source->Path());
        Pick("browseDestButton", m_dest->Path());
        QString status;
        int maximum = -1;
        bool visible = false;
        QStringList enabledDuringJob;
        // Pauses the worker after its first ROM file, so the progress window and the state of the
        // commands are read while the job is surely still running.
        const WorkPause pause(*m_dialog, 1, [&] {
            const auto* progress = m_dialog->findChild<CProgressDlg*>();
            status = progress->Status();
            // The folders are listed on the worker; the bar learns the count at its next update.
            QVERIFY(QTest::qWaitFor([&] { return progress->Maximum() > 0; }, 5000));
            maximum = progress->Maximum();
            visible = progress->isVisible();
            // Collects every command that is still on during the job; the test expects none.
            for (const char* name : {"browseSourceButton", "browseRomButton", "browseDestButton",
                                     "goButton", "ignoreBracketsCheck"}) {
                if (m_dialog->findChild<QWidget*>(name)->isEnabled()) {
                    enabledDuringJob << name;
                }
            }
        });
        Pick("browseRomButton", m_roms->Path());

        QVERIFY(pause.Happened());
        QCOMPARE(status, "Looking for names, hang on...");
        QCOMPARE(maximum, int(kRomNames.size()));
        QVERIFY(visible);
        QCOMPARE(enabledDuringJob, QStringList());
        // After the job every command comes back. Go is on because all three folders are now set.
        QVERIFY(Button("browseRomButton")->isEnabled());
        QVERIFY(Button("goButton")->isEnabled());
        QVERIFY(m_dialog->Parts().ignoreBracketsCheck.isEnabled());
    }

    void theKeyboardFocusReturnsToTheButtonPressed() {
        // The window must be active for the keyboard press and for the focus check at the end to
        // mean anything.
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        Pick("browseSourceButton", m_source->Path());
        QPushButton* rom = Button("browseRomButton");
        // The button is focused and pressed with Space, so the pick starts from the keyboard
        // rather than from a mouse click.
        rom->setFocus();
        m_picker->Answer(QString::fromStdString(m_roms->Path()));
        QTest::keyClick(rom, Qt::Key_Space);
        QCOMPARE(List().RowCount(), int(kRomNames.size()));
        // Focus moves back only after the progress window has gone and the main window is active
        // again, so the check keeps processing events until that happens.
        QTRY_COMPARE(QApplication::focusWidget(), rom);
    }

    // Esc and the close box of the progress window, and those of the main window while it
    // works, stop the pass; the rows found so far stay and the main window stays open.
    void stoppingTheLookupKeepsTheRowsFoundSoFar_data() {
        // Stops the pass either from the progress window or by closing the main window while the
        // pass runs.
        QTest::addColumn<bool>("fromMainWindow");
        QTest::newRow("progress window") << false;
        QTest::newRow("main window") << true;
    }

    void stoppingTheLookupKeepsTheRowsFoundSoFar() {
        QFETCH(bool, fromMainWindow);
        TempDir roms;
        TempDir sources;
        // A pass over 2000 ROM files that is surely still running at its first report, unless the
        // threads finish first, which is handled below.
        const std::size_t romCount = AddLongLookup(roms, sources);
        Pick("browseSourceButton", sources.Path());
        // Stops the pass after its first reported item, by closing the main window or by pressing
        // Esc in the progress window.
        const WorkPause pause(*m_dialog, 1, [&] {
            if (fromMainWindow) {
                m_dialog->close();
            } else {
                QTest::keyClick(m_dialog->findChild<CProgressDlg*>(), Qt::Key_Escape);
            }
        });
        QString told;
        {
            // In scope only during the ROM pick. It reads and confirms the message box that
            // reports how far the lookup got.
            const ModalAnswerer user([&](QWidget* window) {
                told = qobject_cast<QMessageBox*>(window)->text();
                QTest::keyClick(window, Qt::Key_Return);
            });
            Pick("browseRomButton", roms.Path());
        }

        QVERIFY(pause.Happened());
        // If every ROM file was done by the first report, there is nothing left to stop, so the
        // test is skipped rather than failed.
        if (pause.PausedAt() == romCount) {
            QSKIP("the pass had done every ROM file by its first report");
        }
        QVERIFY(m_dialog->isVisible());
        const std::vector<Row> rows = RowsOf(List());
        // The rows kept are at least the items done when the worker was held, and fewer than all
        // ROM files, which shows the pass really stopped.
        QVERIFY(rows.size() >= pause.PausedAt());
        QVERIFY2(rows.size() < romCount, "the pass was not stopped");
        const std::vector<Row> all = LookUpRows(sources.Path(), roms.Path(), false);
        // The rows kept are the first rows of a full pass, in the same order.
        QCOMPARE(rows, std::vector<Row>(all.begin(), all.begin() + rows.size()));
        QCOMPARE(m_dialog->Parts().session.LastPassRowCount(), int(rows.size()));
        QVERIFY(!m_dialog->Parts().jobRunner.IsRunning());
        // Both counts are formatted with the current locale. In an English locale, 2000 ROM files
        // appear as "2,000".
        QCOMPARE(told, QString("The lookup stopped after %1 of %2 ROM files.")
                           .arg(QLocale().toString(qulonglong(rows.size())),
                                QLocale().toString(qulonglong(romCount))));
    }

    // Rows found half one way and half the other would be no use: a stopped rerun changes
    // nothing, and the option shows again what found the rows.
    void stoppingTheOptionsRerunKeepsTheRowsAndTheOption() {
        TempDir roms;
        TempDir sources;
        // Runs the full pass once with no pause, so there are complete rows to keep.
        const std::size_t romCount = AddLongLookup(roms, sources);
        Pick("browseSourceButton", sources.Path());
        Pick("browseRomButton", roms.Path());
        const std::vector<Row> before = RowsOf(List());

        // Installed only after the first pass, so it holds the rerun that the option click starts,
        // and presses Esc once the rerun has done one item.
        const WorkPause pause(*m_dialog, 1, [&] {
            QTest::keyClick(m_dialog->findChild<CProgressDlg*>(), Qt::Key_Escape);
        });
        QTest::mouseClick(&m_dialog->Parts().ignoreBracketsCheck, Qt::LeftButton);
        QVERIFY(pause.Happened());
        if (pause.PausedAt() == romCount) {
            QSKIP("the pass had done every ROM file by its first report");
        }
        // The rows of the first pass are left whole, not mixed with rows the stopped rerun found.
        QCOMPARE(RowsOf(List()), before);
        // The click checked the box, and stopping the rerun must uncheck it again to match the
        // rows shown.
        QVERIFY(!m_dialog->Parts().ignoreBracketsCheck.isChecked());
    }

    void deleteRemovesTheSelectedRowsAndMarksTheNext_data() {
        // Deletes once with the Delete key and once through the row menu.
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Delete key") << false;
        QTest::newRow("context menu") << true;
    }

    void deleteRemovesTheSelectedRowsAndMarksTheNext() {
        QFETCH(bool, byMenu);
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        const std::vector<Row> before = RowsOf(List());
        // Selects two of the five rows that are not next to each other.
        SelectRows({1, 3});
        if (byMenu) {
            RightClick("Delete");
        } else {
            QTest::keyClick(&List(), Qt::Key_Delete);
        }
        QCOMPARE(RowsOf(List()), (std::vector<Row>{before[0], before[2], before[4]}));
        // The mark goes to the row that followed the last deleted one. Example: before[4] was row
        // 4, and two rows above it were removed, so it is now row 2.
        QCOMPARE(List().SelectionMark(), 2);
        QVERIFY(List().SelectedRows().empty());
        // Deleting rows does not change the last pass's count, which stays 5.
        QCOMPARE(m_dialog->Parts().session.LastPassRowCount(), 5);
    }

    void deleteWithNothingSelectedOnlyMarksTheFirstRow() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        List().clearSelection();
        // With nothing selected, Delete removes no row and only moves the mark to row 0.
        QTest::keyClick(&List(), Qt::Key_Delete);
        QCOMPARE(List().RowCount(), 5);
        QCOMPARE(List().SelectionMark(), 0);
    }

    void theRowMenuOffersRenameOnlyWithADestination() {
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        List().clearSelection();
        // Without a selection, only the commands for the whole list.
        const QStringList listCommands = RightClick();
        // A menu opens even without a selection, but it has no row commands.
        QVERIFY(!listCommands.isEmpty());
        QVERIFY(!listCommands.contains("Rename (greyed)") && !listCommands.contains("Modify"));

        SelectRows({0});
        // With a row selected and no destination, Rename is offered but greyed. Only the first
        // three items are checked.
        QCOMPARE(RightClick().mid(0, 3), (QStringList{"Rename (greyed)", "Modify", "Delete"}));
        Pick("browseDestButton", m_dest->Path());
        QCOMPARE(RightClick().mid(0, 3), (QStringList{"Rename", "Modify", "Delete"}));
        // Each menu was dismissed with Escape, so no command ran and the rows stayed.
        QCOMPARE(List().RowCount(), 5);
    }

    void modifyEditsEachSelectedRowInTurn_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("context menu") << true;
        QTest::newRow("double-click") << false;
    }

    void modifyEditsEachSelectedRowInTurn() {
        QFETCH(bool, byMenu);
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        const std::vector<Row> before = RowsOf(List());
        SelectRows({0, 2});

        QStringList shown;
        // Answers each "New Filename" dialog in turn. The first gets a new name and Return, and
        // the second is cancelled with Escape. Menus are skipped here because RightClick answers
        // them.
        const ModalAnswerer user([&](QWidget* window) {
            if (qobject_cast<QMenu*>(window) != nullptr) {
                return; // the row menu is answered by RightClick
            }
            QCOMPARE(window->windowTitle(), "New Filename");
            auto* edit = window->findChild<QLineEdit*>("nameEdit");
            shown << edit->text();
            if (shown.size() == 1) {
                edit->setText(QStringLiteral("Renamed.png"));
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QTest::keyClick(edit, Qt::Key_Escape);
            }
        });
        if (byMenu) {
            RightClick("Modify");
        } else {
            // The signal is emitted directly instead of double-clicking a cell, so no row under
            // the pointer changes the selection.
            emit List().listDoubleClicked();
        }

        // The dialogs came in the order of the selected rows, 0 then 2, each showing that row's
        // current New Name.
        QCOMPARE(shown,
                 (QStringList{QString::fromUtf8(before[0][2]), QString::fromUtf8(before[2][2])}));
        QCOMPARE(List().CellBytes(0, 2), "Renamed.png");
        // The cancelled dialog left row 2's New Name as it was.
        QCOMPARE(List().CellBytes(2, 2), before[2][2]);
    }

    void theOptionIsShownUncheckedAndRerunsTheLookup() {
        TempDir sources;
        TempDir roms;
        AddFiles(sources, {"Ax.png", "Game (Europe).png", "Game (USA).png"});
        // The extra bracketed groups on the first ROM give the option something to change. The
        // test asserts below that the two kinds of pass really differ.
        AddFiles(roms, {"Ax (USA, Europe, Brazil) (Rev 2).sms", "Game (USA).sms"});
        QCheckBox& option = m_dialog->Parts().ignoreBracketsCheck;
        QVERIFY(option.isVisible());
        QVERIFY(!option.isChecked());

        Pick("browseSourceButton", sources.Path());
        // A pass begins where the count of ROM files done starts again from below.
        int passes = 0;
        // Starting from SIZE_MAX makes the first report count as the start of a pass. Example: the
        // reports 1, 2, 1, 2, 1, 2 count as three passes, because 1 <= 2 each time the count
        // restarts.
        std::size_t lastDone = SIZE_MAX;
        m_dialog->Parts().jobRunner.SetWorkObserver([&](std::size_t done) {
            passes += done <= lastDone ? 1 : 0;
            lastDone = done;
        });
        // The click checks the box but starts no pass while no ROM folder is picked.
        QTest::mouseClick(&option, Qt::LeftButton); // no ROM folder yet: nothing runs
        QCOMPARE(passes, 0);
        QCOMPARE(List().RowCount(), 0);

        // This first pass already runs with the option on, so it yields the bracket-ignoring rows.
        Pick("browseRomButton", roms.Path());
        const std::vector<Row> withOption = LookUpRows(sources.Path(), roms.Path(), true);
        const std::vector<Row> without = LookUpRows(sources.Path(), roms.Path(), false);
        QVERIFY(withOption != without);
        QCOMPARE(RowsOf(List()), withOption);

        QTest::mouseClick(&option, Qt::LeftButton);
        QCOMPARE(RowsOf(List()), without);
        QTest::mouseClick(&option, Qt::LeftButton);
        QCOMPARE(RowsOf(List()), withOption);
        // Three passes: the ROM pick and the two clicks on the option.
        QCOMPARE(passes, 3);
    }

    void goCopiesTheMatchedFilesAndLeavesTheSourcesAlone() {
        // Taken before the copy, to prove that the sources are only read from.
        const auto sourcesBefore = Checksums(m_source->Path());
        PickAll();
        const std::vector<Row> rows = RowsOf(List());
        const CopySummaryShown summary = PressGo();

        QCOMPARE(Checksums(m_dest->Path()), ExpectedCopies(rows));
        // Four copies: one for each row with a match. The unmatched row makes no file.
        QCOMPARE(Checksums(m_dest->Path()).size(), std::size_t(4));
        QCOMPARE(Checksums(m_source->Path()), sourcesBefore);
        QCOMPARE(summary.shown, 1);
        QCOMPARE(summary.title, "Copying done");
        // The exact text: four copies, one row skipped, and no failures, so the failure list is
        // empty.
        QCOMPARE(summary.text, "Copied 4 files.\nSkipped 1 row without a match.\nNothing failed.");
        QCOMPARE(summary.failures, "");
    }

    // The summary's "Undo" takes the run back: the copies go, and the file a copy replaced
    // comes back from the trash.
    void undoFromTheSummaryGivesTheDestinationBack() {
        // This name is expected to be one of the New Names, so the copy replaces this file.
        // notes.txt is a file that no copy touches.
        m_dest->AddFile("Golden Axe (USA, Europe).png", "hand-picked art");
        m_dest->AddFile("notes.txt", "the user's own");
        const auto before = Checksums(m_dest->Path());
        PickAll();
        QString summaryText;
        QString result;
        {
            // The summary's Undo button is clicked. The result box that follows is read and
            // closed. No menu opens here, so none is skipped.
            const ModalAnswerer user([&](QWidget* window) {
                if (window->objectName() == "undoResult") {
                    result = qobject_cast<QMessageBox*>(window)->text();
                    qobject_cast<QDialog*>(window)->accept();
                    return;
                }
                summaryText = window->findChild<QLabel*>("summaryText")->text();
                QTest::mouseClick(window->findChild<QPushButton*>("undoButton"), Qt::LeftButton);
            });
            QTest::mouseClick(Button("goButton"), Qt::LeftButton);
        }

        QVERIFY2(summaryText.contains("1 replaced file is in the Trash."), qPrintable(summaryText));
        QCOMPARE(result, "Removed 4 copies and put back 1 replaced file.");
        // After the undo the destination matches the state before the copy: the replaced file is
        // back and notes.txt is untouched.
        QCOMPARE(Checksums(m_dest->Path()), before);
    }

    // "Undo Last Copy..." says what it will do first, and does it only when the user agrees.
    void undoLastCopyAsksFirst() {
        m_dest->AddFile("Golden Axe (USA, Europe).png", "hand-picked art");
        const auto before = Checksums(m_dest->Path());
        PickAll();
        PressGo();
        const auto copied = Checksums(m_dest->Path());
        QStringList asked;
        // Answers the undo question with Return (agree) or Escape (decline). Any other box that
        // follows, such as the result, gets the same key. Menus are skipped because RightClick
        // chooses the item.
        const auto undoLastCopy = [&](bool agree) {
            const ModalAnswerer user([&](QWidget* window) {
                if (qobject_cast<QMenu*>(window) != nullptr) {
                    return;
                }
                auto* box = qobject_cast<QMessageBox*>(window);
                if (window->objectName() == "undoQuestion") {
                    asked << box->text();
                }
                QTest::keyClick(window, agree ? Qt::Key_Return : Qt::Key_Escape);
            });
            RightClick("Undo Last Copy...");
        };

        undoLastCopy(false);
        // Declining still shows the question once, and the copies stay in place.
        QCOMPARE(asked, QStringList{"Remove 4 copies and put back 1 replaced file?"});
        QCOMPARE(Checksums(m_dest->Path()), copied);
        undoLastCopy(true);
        // Agreeing removes the copies and brings the replaced file back, so the folder matches its
        // state before the copy.
        QCOMPARE(Checksums(m_dest->Path()), before);
    }

    // A copy into a folder that another run holds waits for it, and its progress window says so
    // until the other run lets the folder go.
    void goWaitsForAnotherRunIntoTheDestinationSayingSo() {
        PickAll();
        // Opens the destination as a directory descriptor and takes its lock, so the coming copy
        // finds the folder held as if by another run.
        const tallowick::FileDescriptor dest(
            open(m_dest->Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        auto otherRun =
            std::make_unique<tallowick::DestinationLock>(dest.Get(), tallowick::LockWaiting{});
        QVERIFY(otherRun->Held());
        QString shown;
        QTimer poll;
        // Every 10 ms, once the progress window says it is waiting, records that status and
        // releases the lock by resetting the pointer. The null check makes sure the lock is
        // released only once.
        connect(&poll, &QTimer::timeout, [&] {
            const auto* progress = m_dialog->findChild<CProgressDlg*>();
            if (otherRun && progress != nullptr && progress->Status().startsWith("Waiting")) {
                shown = progress->Status();
                otherRun.reset();
            }
        });
        poll.start(10);
        // Should the copy not wait, the other run lets go at the end all the same.
        QTimer::singleShot(5000, [&] { otherRun.reset(); });

        const CopySummaryShown summary = PressGo();

        QCOMPARE(shown,
                 "Waiting for another copy or undo into the destination folder to finish...");
        // Once the lock is released, the copy goes ahead in full.
        QVERIFY2(summary.text.startsWith("Copied 4 files."), qPrintable(summary.text));
    }

    // A journal with a line that cannot be read is undone as far as its records go, and the
    // result says which line was left and that the copy is not marked undone.
    void undoOfAJournalWithADamagedLineSaysSo() {
        PickAll();
        PressGo();
        // Finds the journal of the run just made, which must exist because the copy made files.
        const auto last = tallowick::LastRunWithCopies(tallowick::RunsFolder());
        QVERIFY(last.has_value());
        // Appends one line that the test expects the journal reader to reject, after the records
        // of the real copies.
        std::ofstream(last->path, std::ios::app) << "{\"copy\":{\"hex\":\"zz\"}}\n";
        QString result;
        QString details;
        {
            const ModalAnswerer user([&](QWidget* window) {
                if (qobject_cast<QMenu*>(window) != nullptr) {
                    return;
                }
                if (window->objectName() == "undoResult") {
                    result = qobject_cast<QMessageBox*>(window)->text();
                    details = qobject_cast<QMessageBox*>(window)->detailedText();
                }
                QTest::keyClick(window, Qt::Key_Return);
            });
            RightClick("Undo Last Copy...");
        }
        // The undo still removes the four copies recorded before the bad line, and the result
        // reports that one line could not be read.
        QVERIFY2(result.startsWith("Removed 4 copies"), qPrintable(result));
        QVERIFY2(result.contains("1 line of the copy's journal cannot be read"),
                 qPrintable(result));
        // The details name the unreadable line.
        QVERIFY2(details.startsWith("Line "), qPrintable(details));
        // The destination started empty, so the undo leaves it empty.
        QCOMPARE(Checksums(m_dest->Path()).size(), std::size_t(0));
    }

    // "Go!" on a list emptied by a new source pick copies nothing and records no run, so the
    // copy before it is still the one "Undo Last Copy..." names and takes back.
    void anEmptyGoHidesNotTheLastCopy() {
        // A file the first copy replaces, so the undo question has a replaced file to name.
        m_dest->AddFile("Golden Axe (USA, Europe).png", "hand-picked art");
        const auto before = Checksums(m_dest->Path());
        PickAll();
        PressGo();
        TempDir emptySource;
        // An empty source folder empties the list, so the second Go has no rows to copy.
        Pick("browseSourceButton", emptySource.Path());
        QCOMPARE(List().RowCount(), 0);
        QVERIFY(PressGo().text.startsWith("Copied 0 files."));

        QString question;
        QString run;
        {
            const ModalAnswerer user([&](QWidget* window) {
                if (qobject_cast<QMenu*>(window) != nullptr) {
                    return;
                }
                if (window->objectName() == "undoQuestion") {
                    question = qobject_cast<QMessageBox*>(window)->text();
                    // The informative text describes the run that would be undone: its destination
                    // and how many files it copied.
                    run = qobject_cast<QMessageBox*>(window)->informativeText();
                }
                QTest::keyClick(window, Qt::Key_Return);
            });
            RightClick("Undo Last Copy...");
        }
        // The question still names the first copy, which shows that the empty Go did not become
        // the last run.
        QCOMPARE(question, "Remove 4 copies and put back 1 replaced file?");
        QVERIFY2(run.contains(QString::fromStdString(m_dest->Path())), qPrintable(run));
        QVERIFY2(run.endsWith(": 4 files copied."), qPrintable(run));
        QCOMPARE(Checksums(m_dest->Path()), before);
    }

    // Rows appended below, or proposed anew, are no longer in the order of the sorted column:
    // the heading no longer says they are.
    void aNewPickOrARerunTakesTheSortMarkAway() {
        TempDir moreRoms;
        AddFiles(moreRoms, {"Wonder Boy (Japan).sms"});
        PickAll();
        // The column the header marks as sorted, or -1 when no column is marked.
        const auto marked = [this] { return List().Header().SortColumn(); };
        List().SortByColumn(kColumnRomName, false);
        QCOMPARE(marked(), int(kColumnRomName));

        Pick("browseRomButton", moreRoms.Path());
        QCOMPARE(marked(), -1);
        // Both the header and the list drop the sort, because appended rows are not in sorted
        // order.
        QCOMPARE(List().SortColumn(), -1);

        List().SortByColumn(kColumnNewName, true);
        // A rerun through the option also clears a sort set just before it.
        QTest::mouseClick(&m_dialog->Parts().ignoreBracketsCheck, Qt::LeftButton);
        QCOMPARE(marked(), -1);
    }

    void goAfterASecondRomPickCopiesEveryRowShown() {
        TempDir moreRoms;
        AddFiles(moreRoms, {"Wonder Boy (Japan).sms"});
        PickAll();
        Pick("browseRomButton", moreRoms.Path());
        // The first pass's five rows plus the one from the second ROM folder. The last pass's
        // count covers only that one.
        QCOMPARE(List().RowCount(), 6);
        QCOMPARE(m_dialog->Parts().session.LastPassRowCount(), 1);

        const CopySummaryShown summary = PressGo();
        // Go copies every row shown, across both passes, not only the last pass's rows.
        QCOMPARE(Checksums(m_dest->Path()), ExpectedCopies(RowsOf(List())));
        QVERIFY(QFile::exists(QString::fromStdString(*m_dest / "Wonder Boy (Japan).png")));
        // Five copies: the four first-pass matches and Wonder Boy.
        QVERIFY(summary.text.startsWith("Copied 5 files."));
    }

    // Two rows with the same New Name: the copy of the row shown lower wins.
    void goCopiesInTheOrderShown() {
        PickAll();
        const std::vector<Row> rows = RowsOf(List());
        // Gives the first two rows the same New Name, so one copy replaces the other.
        List().SetCellText(0, 2, "same.png");
        List().SetCellText(1, 2, "same.png");
        // Told once, and copied: "Copy Anyway" is the default.
        QCOMPARE(PressGo().warnings.size(), 1);
        // With the list as found, row 1 is lower, so its source's content is what remains.
        QCOMPARE(Content(*m_dest / "same.png"), Content(*m_source / rows[1][1].toStdString()));

        // The check after this Go expects the sort to put rows[0] below rows[1], since the copy of
        // the lower row is the one that remains.
        List().SortByColumn(0, false);
        const CopySummaryShown summary = PressGo();
        QCOMPARE(Content(*m_dest / "same.png"), Content(*m_source / rows[0][1].toStdString()));
        // The summary reports that one copy replaced another made earlier in the same run.
        QVERIFY(summary.text.contains("1 copy replaced the copy of an earlier row"));
    }

    // Names that are not valid UTF-8 keep their bytes from the listing to the copy, also
    // through a New Filename run that leaves the name as it is.
    void namesThatAreNotUtf8KeepTheirBytes() {
        TempDir sources;
        TempDir roms;
        // A lone 0xE9 byte before a space is not valid UTF-8, so the name has to be carried as
        // bytes throughout.
        sources.AddFile("Caf\xe9 Racer (Europe).png", "latin-1 image");
        roms.AddFile("Caf\xe9 Racer (USA).sms");
        Pick("browseSourceButton", sources.Path());
        Pick("browseRomButton", roms.Path());
        Pick("browseDestButton", m_dest->Path());
        // The New Name keeps the ROM's bytes with the source's extension.
        QCOMPARE(List().CellBytes(0, 2), "Caf\xe9 Racer (USA).png");

        SelectRows({0});
        {
            // Gone before "Go!", whose summary it would not know how to answer.
            const ModalAnswerer user([](QWidget* window) {
                // Confirms the New Filename dialog without touching the edit, so the name goes
                // back exactly as it was shown.
                QTest::keyClick(window->findChild<QLineEdit*>("nameEdit"), Qt::Key_Return);
            });
            // Called directly, so no menu or double-click is involved.
            m_dialog->Parts().rowDecisions.EditSelectedNames();
        }
        QCOMPARE(List().CellBytes(0, 2), "Caf\xe9 Racer (USA).png");

        PressGo();
        // The copy is made under the byte name, with the source's content.
        QCOMPARE(Content(*m_dest / "Caf\xe9 Racer (USA).png"), "latin-1 image");
    }

    void renameCopiesTheSelectedRowsAtOnce() {
        PickAll();
        const std::vector<Row> rows = RowsOf(List());
        SelectRows({0, 2, 3});
        // The Rename item is chosen inside Copy, so Copy's answerer reads the summary while
        // RightClick's answerer handles the menu.
        const CopySummaryShown summary = Copy([this] { RightClick("Rename"); });

        QCOMPARE(Checksums(m_dest->Path()), ExpectedCopies({rows[0], rows[2], rows[3]}));
        // No "Skipped" line appears, because each of the three selected rows has a match.
        QCOMPARE(summary.text, "Copied 3 files.\nNothing failed.");
    }

    void aFailedCopyIsReportedAndTheOthersAreMade_data() {
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<bool>("removeSource");
        // Four ways to make row 1's copy fail: remove its source, or give it a New Name that
        // climbs out of the folder, contains a folder, or is empty.
        QTest::newRow("source gone") << QByteArray() << true;
        QTest::newRow("name climbs out of the folder") << QByteArray("../escaped.png") << false;
        QTest::newRow("name with a folder") << QByteArray("sub/x.png") << false;
        QTest::newRow("empty name") << QByteArray("") << false;
    }

    void aFailedCopyIsReportedAndTheOthersAreMade() {
        QFETCH(QByteArray, newName);
        QFETCH(bool, removeSource);
        PickAll();
        std::vector<Row> rows = RowsOf(List());
        if (removeSource) {
            // For the removed source the New Name is kept. Otherwise the row's New Name is
            // replaced with the test name.
            QVERIFY(QFile::remove(QString::fromStdString(*m_source / rows[1][1].toStdString())));
        } else {
            List().SetCellText(1, 2, newName.toStdString());
        }
        // The target the failure list is expected to show: the destination path, '/', and the
        // row's New Name, even when that name is empty or climbs out.
        const QString target = QString::fromStdString(
            m_dest->Path() + '/' + (removeSource ? rows[1][2] : newName).toStdString());

        const CopySummaryShown summary = PressGo();

        // The row failed, the unmatched row was skipped, and the other three rows were copied.
        QCOMPARE(summary.text, "Copied 3 files.\nSkipped 1 row without a match.\n1 copy failed:");
        const QString source = QString::fromStdString(*m_source / rows[1][1].toStdString());
        const QStringList lines = summary.failures.split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], "Source: " + source);
        QCOMPARE(lines[1], "Target: " + target);
        // "Reason: " is 8 characters, so a size over 12 requires at least five characters of
        // actual reason.
        QVERIFY2(lines[2].startsWith("Reason: ") && lines[2].size() > 12, qPrintable(lines[2]));
        // Every row except the failed one is expected among the copies.
        rows.erase(rows.begin() + 1);
        QCOMPARE(Checksums(m_dest->Path()), ExpectedCopies(rows));
        // The name that climbs out must not have produced a file next to the destination.
        QVERIFY(!QFile::exists(QString::fromStdString(*m_dest / "../escaped.png")));
    }

    // The source or the ROM folder as the destination: new names that are files of either
    // folder (a near-twin of the exact match, a ROM with the source's extension) are refused,
    // the others are copied.
    void copyingIntoTheSourceOrRomFolderLeavesTheirFilesAsTheyWere_data() {
        QTest::addColumn<bool>("intoSources");
        QTest::newRow("into the source folder") << true;
        QTest::newRow("into the ROM folder") << false;
    }

    void copyingIntoTheSourceOrRomFolderLeavesTheirFilesAsTheyWere() {
        QFETCH(bool, intoSources);
        // A near-twin of an exact match: the second name differs from the first only by a space
        // before the extension.
        m_source->AddFile("Game (USA).png", "A\n");
        m_source->AddFile("Game (USA) .png", "B\n");
        // A source with the ROMs' extension, and a ROM with a near-twin name, give New Names that
        // collide with files of either folder.
        m_source->AddFile("Space Harrier (Europe).sms", "a source with the ROMs' extension");
        m_roms->AddFile("Game (USA) .sms", "rom");
        m_roms->AddFile("Space Harrier (USA).sms", "the ROM");
        const auto sourcesBefore = Checksums(m_source->Path());
        const auto romsBefore = Checksums(m_roms->Path());
        Pick("browseSourceButton", m_source->Path());
        Pick("browseRomButton", m_roms->Path());
        // The destination is one of the two input folders.
        Pick("browseDestButton", intoSources ? m_source->Path() : m_roms->Path());

        const CopySummaryShown summary = PressGo();

        QCOMPARE(summary.title, "Copying done, with failures");
        // The failure says which folder's file the copy would have overwritten.
        QVERIFY2(summary.failures.contains(intoSources ? "one of the files to rename"
                                                       : "one of the ROM files"),
                 qPrintable(summary.failures));
        // Every file that was in either folder before must still be there with the same content.
        // New copies may be added and are not checked.
        for (const auto& [before, folder] :
             {std::pair{sourcesBefore, m_source->Path()}, std::pair{romsBefore, m_roms->Path()}}) {
            const auto after = Checksums(folder);
            for (const auto& [name, sum] : before) {
                QVERIFY2(after.contains(name) && after.at(name) == sum, qPrintable(name));
            }
        }
    }

    // An error that ends a job (here: memory running out on the worker) is told, and the
    // commands come back on.
    void anErrorInAJobIsToldAndTheCommandsComeBack_data() {
        QTest::addColumn<bool>("inTheCopy");
        QTest::newRow("lookup") << false;
        QTest::newRow("copy") << true;
    }

    void anErrorInAJobIsToldAndTheCommandsComeBack() {
        // Runs the failure once during a lookup and once during a copy.
        QFETCH(bool, inTheCopy);
        PickAll();
        const std::vector<Row> rowsBefore = RowsOf(List());
        // Throws on the first item reported, on the worker, in whichever job runs next.
        m_dialog->Parts().jobRunner.SetWorkObserver([](std::size_t) { throw std::bad_alloc(); });
        QString told;
        // Records the text of any message box and rejects every dialog, including a copy summary
        // should one open.
        const ModalAnswerer user([&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                told = box->text();
            }
            qobject_cast<QDialog*>(window)->reject();
        });

        if (inTheCopy) {
            QTest::mouseClick(Button("goButton"), Qt::LeftButton);
        } else {
            // PickAll already ran one pass, so this is a second pass over the same ROM folder, and
            // it is the one that fails.
            Pick("browseRomButton", m_roms->Path());
        }

        // The error is reported with the name of the job it stopped.
        QCOMPARE(told, inTheCopy ? "The copy stopped: there is not enough memory."
                                 : "The lookup stopped: there is not enough memory.");
        QVERIFY(!m_dialog->Parts().jobRunner.IsRunning());
        for (const char* button : {"browseSourceButton", "browseRomButton", "browseDestButton"}) {
            QVERIFY2(Button(button)->isEnabled(), button);
        }
        QVERIFY(Button("goButton")->isEnabled());
        QVERIFY(m_dialog->Parts().ignoreBracketsCheck.isEnabled());
        // A second ROM pick that failed leaves the rows of the first, and their count.
        QCOMPARE(RowsOf(List()), rowsBefore);
        // The failed pass must not touch the rows or the count left by the earlier pass.
        QCOMPARE(m_dialog->Parts().session.LastPassRowCount(), int(rowsBefore.size()));
    }

    void aFolderThatCannotBeReadIsToldAfterItsPick() {
        QString told;
        const ModalAnswerer user([&](QWidget* window) {
            // Only the listing-problems box is read, but every window is accepted.
            if (window->objectName() == "listingProblems") {
                told = qobject_cast<QMessageBox*>(window)->text() + '\n' +
                       qobject_cast<QMessageBox*>(window)->informativeText();
            }
            qobject_cast<QDialog*>(window)->accept();
        });
        // A folder that does not exist, inside the source folder.
        const std::string gone = *m_source / "gone";

        Pick("browseSourceButton", gone);

        // The informative text ends with the system's error text for a missing entry, as given on
        // this platform.
        QCOMPARE(told,
                 QString::fromStdString("The folder " + gone + " could not be read.\n" + gone +
                                        ": cannot list the folder: No such file or "
                                        "directory"));
        // An unreadable source folder leaves the list empty.
        QCOMPARE(List().RowCount(), 0);
    }

    // The copy counts its rows as the lookup counts its ROM files.
    void goCountsTheRowsCopiedOfAll() {
        PickAll();
        QString detail;
        // Holds the worker once it has copied two rows. It then waits until the progress window's
        // detail has caught up to "2 of 5", and records it.
        const WorkPause pause(*m_dialog, 2, [&] {
            auto* progress = m_dialog->findChild<CProgressDlg*>();
            QTRY_COMPARE(progress->Detail(), "2 of 5");
            detail = progress->Detail();
        });
        PressGo();

        QVERIFY(pause.Happened());
        QCOMPARE(detail, "2 of 5");
    }

    void stoppingGoKeepsTheCopiesMadeSoFar() {
        PickAll();
        const std::vector<Row> rows = RowsOf(List());
        const WorkPause pause(*m_dialog, 1, [this] {
            // Presses Esc once the first row has been copied, while the worker is still held.
            QTest::keyClick(m_dialog->findChild<CProgressDlg*>(), Qt::Key_Escape);
        });
        const CopySummaryShown summary = PressGo();

        QVERIFY(pause.Happened());
        QCOMPARE(summary.title, "Copying stopped");
        // Only the first row was copied before the stop. The exact text shows that it had a match.
        QCOMPARE(summary.text, "Stopped after 1 of 5 rows.\nCopied 1 file.\nNothing failed.");
        // Only row 0's copy exists, with its source's content.
        QCOMPARE(Checksums(m_dest->Path()), ExpectedCopies({rows[0]}));
    }

    // The window keeps handling paint requests, and the bar follows the pass, while a long
    // lookup pass runs. The pass is made long by holding the worker a moment at its first
    // report, unless TALLOWICK_LONG_LOOKUP_FILES asks for a real one over that many ROM and
    // source files.
    void keepsRepaintingWhileALongLookupRuns() {
        const int realFiles = qEnvironmentVariableIntValue("TALLOWICK_LONG_LOOKUP_FILES");
        // 200 files by default. A positive environment value replaces that count and turns off the
        // artificial hold.
        const int files = realFiles > 0 ? realFiles : 200;
        TempDir sources;
        TempDir roms;
        for (int i = 0; i < files; ++i) {
            // Spreads the titles over many numbers. Example: i = 13 gives 13 × 7919 = 102947, and
            // 102947 % 100003 = 2944, so the title is "Title 2944 Part 13".
            const std::string title =
                "Title " + std::to_string(i * 7919 % 100'003) + " Part " + std::to_string(i % 37);
            roms.AddFile(title + " (USA, Europe).sms");
            sources.AddFile(title + " (Europe).png");
        }
        bool held = false;
        if (realFiles == 0) {
            // Sleeps 400 ms only on the first report: std::exchange returns false just once. This
            // keeps a short pass running long enough for the sampler to fire several times.
            m_dialog->Parts().jobRunner.SetWorkObserver([&held](std::size_t) {
                if (!std::exchange(held, true)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                }
            });
        }
        Pick("browseSourceButton", sources.Path());

        // Counts the paint events the dialog receives. It returns false, so every event is still
        // delivered.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject* /*watched*/, QEvent* event) override {
                paints += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } counter;
        QList<int> barPositions;
        QTimer sampler;
        // Every 50 ms while a progress window exists, records each new bar position and asks the
        // dialog to repaint. Paints can only be counted if the event loop keeps running during the
        // pass.
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (const auto* progress = m_dialog->findChild<CProgressDlg*>()) {
                if (barPositions.isEmpty() || barPositions.last() != progress->Position()) {
                    barPositions << progress->Position();
                }
                m_dialog->update(); // as the window system asks when the window is uncovered
            }
        });
        m_dialog->installEventFilter(&counter);
        sampler.start(50);
        QElapsedTimer clock;
        clock.start();
        Pick("browseRomButton", roms.Path());
        sampler.stop();
        qInfo("%d x %d files: %lld ms, %d paint events, %lld bar positions", files, files,
              clock.elapsed(), counter.paints, barPositions.size());

        QCOMPARE(List().RowCount(), files);
        // Four paints is about half of the ticks the 400 ms hold alone allows at 50 ms each.
        QVERIFY2(counter.paints >= 4, "the main window was not repainted during the pass");
        QVERIFY2(!barPositions.isEmpty() && barPositions.last() > 0,
                 "the bar did not advance during the pass");
        // Only changes are recorded, so a sorted list means the bar never moved backward.
        QVERIFY(std::is_sorted(barPositions.begin(), barPositions.end()));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one. The .moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(MainCommandsTest)
#include "main_commands_test.moc"
