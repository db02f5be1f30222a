// SPDX-License-Identifier: MIT
// A review that outlives a kill: a child process runs the window offscreen, looks up a job and
// makes decisions by hand, and is killed with SIGKILL; the next window offers the review back,
// and Restore brings every decision back, Discard none, and a collection's pairs with them.
// While the child lives, its review is offered to no other window.
#include "layouts/systems.h"
#include "modal_answerer.h"
#include "temp_dir.h"
#include "temporary_settings.h"
#include "ui/collection/collection_controller.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/review_autosave.h"
#include "ui/commands/row_decisions.h"
#include "ui/list/list_file.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/session/review_file.h"
#include "ui/window/layout_controls.h"
#include "ui/window/tallowick_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using tallowick::testing_support::TempDir;

namespace {

constexpr const char* kChildOption = "--review-child";
constexpr const char* kCollectionChildOption = "--collection-review-child";

const std::vector<std::string> kRomNames = {
    "Alpha.sms",        "Alpha.zip", "Bravo Quest (USA).sms", "Charlie (USA) [!].sms",
    "Echo Warrior.sms", "Zzyzx.sms"};
const std::vector<std::string> kSourceNames = {"Alpha.png",
                                               "Bravo Quest (Europe).png",
                                               "Bravo Quest (Japan).jpg",
                                               "Charlie (USA).png",
                                               "Charlie.png",
                                               "Echo World.png"};

/// The files of the collection below its root: two systems' screenshots and one's logos.
const std::vector<std::string> kCollectionFiles = {
    "roms/mastersystem/Alpha.sms",
    "roms/mastersystem/Bravo Quest (USA).sms",
    "roms/megadrive/Delta.md",
    "art/mastersystem/snaps/Alpha.png",
    "art/mastersystem/snaps/Bravo Quest (Europe).png",
    "art/mastersystem/snaps/Bravo Quest (Japan).png",
    "art/mastersystem/logos/Alpha.png",
    "art/megadrive/snaps/Delta.png"};

/// The pairs of the collection below `root`, as its job looks them up.
std::vector<tallowick::CollectionPair> CollectionPairsIn(const std::string& root) {
    const auto pair = [&](std::string_view system, tallowick::MediaType media,
                          const std::string& art) {
        return tallowick::CollectionPair{.system = tallowick::BuiltInSystems().WithId(system),
                                         .media = media,
                                         .romFolder = root + "/roms/" + std::string(system),
                                         .artFolder = root + "/art/" + art};
    };
    return {pair("mastersystem", tallowick::MediaType::Screenshot, "mastersystem/snaps"),
            pair("mastersystem", tallowick::MediaType::Logo, "mastersystem/logos"),
            pair("megadrive", tallowick::MediaType::Screenshot, "megadrive/snaps")};
}

int RowOf(const ResultListModel& model, std::string_view romName, std::string_view media = {}) {
    for (int row = 0; row < model.rowCount(); ++row) {
        const tallowick::ResultRow& result = model.Row(row)->result;
        if (result.romName == romName && (media.empty() || result.media == media)) {
            return row;
        }
    }
    return -1;
}

/// The list as Save List As writes it, with what was decided by hand and the folders: what
/// the review must bring back.
std::string SavedList(const CTallowickDlg& dialog, const QString& path) {
    const ResultListModel& model = dialog.Parts().resultListCtrl.RowsModel();
    const std::vector<tallowick::DecidedByHand> decided = model.DecidedByHandOfRows();
    std::vector<std::string> romFolders;
    for (const ListRow& row : model.Rows()) {
        romFolders.push_back(dialog.Parts()
                                 .session.RomFolders()
                                 .at(static_cast<std::size_t>(row.romFolder))
                                 .Picked());
    }
    const std::string source = dialog.Parts().session.SourceFolder().Picked();
    const tallowick::ListExtras extras{decided, source, romFolders};
    if (SaveListFile(path, model.ResultRows(), 9, &extras)) {
        return {};
    }
    std::ifstream file(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// The child: the job looked up, decisions made by hand (one undone), the list as it stands
/// written to `expected`, then "ready" said and the window left to run until it is killed.
int RunChild(int argc, char** argv) {
    if (argc != 7) {
        return 2;
    }
    setenv("XDG_STATE_HOME", argv[2], 1); // the parent's, not the one of our own test home
    QApplication app(argc, argv);
    const TemporarySettings settings;
    CTallowickDlg dialog;
    dialog.show();
    dialog.UseSourceFolder(argv[3]);
    dialog.UseRomFolder(argv[4]);
    dialog.UseDestFolder(argv[5]);
    dialog.Parts().layoutControls.SetLayout(tallowick::Layout::RetroArch);
    ResultListModel& model = dialog.Parts().resultListCtrl.RowsModel();
    RowDecisions& decisions = dialog.Parts().rowDecisions;
    ListEdits& edits = dialog.Parts().listEdits;
    const int charlie = RowOf(model, "Charlie (USA) [!].sms");
    // Each in a turn of the event loop of its own, as a user makes them.
    const std::vector<std::function<void()>> steps = {
        [&] {
            decisions.ChooseMatchOf(RowOf(model, "Bravo Quest (USA).sms"),
                                    "Bravo Quest (Europe).png", 1.5F);
        },
        [&] { decisions.ChooseNoMatchFor({RowOf(model, "Echo Warrior.sms")}); },
        [&] {
            edits.ChangeRows(QStringLiteral("Edit"), {charlie}, [&] {
                model.SetText(charlie, kColumnNewName, "Charlie by hand.png");
            });
        },
        [&] { edits.DeleteRows({RowOf(model, "Alpha.zip")}); },
        [&] { decisions.ChooseNoMatchFor({RowOf(model, "Alpha.sms")}); },
        [&] { edits.Undo(); },
    };
    for (const auto& step : steps) {
        QCoreApplication::processEvents();
        step();
    }
    QCoreApplication::processEvents(); // the end of the turn, when changes are written
    if (SavedList(dialog, QString::fromLocal8Bit(argv[6])).empty()) {
        return 3;
    }
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}

/// The collection's child: its job looked up below the root `argv[3]`, a match chosen and one
/// refused by hand, the list written to `argv[5]`, then left to run until it is killed.
int RunCollectionChild(int argc, char** argv) {
    if (argc != 6) {
        return 2;
    }
    setenv("XDG_STATE_HOME", argv[2], 1);
    QApplication app(argc, argv);
    const TemporarySettings settings;
    CTallowickDlg dialog;
    dialog.show();
    dialog.UseDestFolder(argv[4]);
    if (!dialog.Parts().collectionController.LookUp(CollectionPairsIn(argv[3]))) {
        return 3;
    }
    ResultListModel& model = dialog.Parts().resultListCtrl.RowsModel();
    RowDecisions& decisions = dialog.Parts().rowDecisions;
    QCoreApplication::processEvents();
    decisions.ChooseMatchOf(RowOf(model, "Bravo Quest (USA).sms", "screenshot"),
                            "Bravo Quest (Japan).png", 1.5F);
    QCoreApplication::processEvents();
    decisions.ChooseNoMatchFor({RowOf(model, "Alpha.sms", "logo")});
    QCoreApplication::processEvents();
    if (SavedList(dialog, QString::fromLocal8Bit(argv[5])).empty()) {
        return 4;
    }
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

class ReviewKillTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporarySettings> m_settings;
    TempDir m_work;
    std::string m_source;
    std::string m_roms;
    std::string m_dest;
    std::string m_state;

    /// Starts the child and waits until it has made its decisions; empty when it failed.
    std::unique_ptr<QProcess> StartChild(const QString& expected) {
        return StartChildWith({QString::fromLatin1(kChildOption), QString::fromStdString(m_state),
                               QString::fromStdString(m_source), QString::fromStdString(m_roms),
                               QString::fromStdString(m_dest), expected});
    }

    std::unique_ptr<QProcess> StartChildWith(const QStringList& arguments) {
        auto child = std::make_unique<QProcess>();
        child->start(QCoreApplication::applicationFilePath(), arguments);
        while (child->waitForReadyRead(20000)) {
            if (child->readAllStandardOutput().contains("ready")) {
                return child;
            }
        }
        qWarning() << child->readAllStandardError();
        return nullptr;
    }

    static void Kill(QProcess& child) {
        child.kill(); // SIGKILL: no destructor runs
        child.waitForFinished();
    }

    std::vector<std::string> ReviewsOnDisk() const {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(m_state + "/tallowick/reviews", error)) {
            files.push_back(entry.path().string());
        }
        return files;
    }

    /// Answers the question "Restore the review?" with the button `answer`.
    static ModalAnswerer Answering(const QString& answer, bool& asked) {
        return ModalAnswerer([answer, &asked](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            asked = box != nullptr && box->objectName() == QLatin1String("restoreReview");
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (button->text().remove(QLatin1Char('&')) == answer) {
                    button->click();
                    return;
                }
            }
            window->close();
        });
    }

    /// Answers "Restore" to the offer of the killed window's review, and checks that the list
    /// the window then saves as `savedName` is the one saved as `expected` before the kill.
    void RestoreAsSaved(CTallowickDlg& dialog, const QString& expected,
                        const std::string& savedName) {
        bool asked = false;
        {
            const ModalAnswerer answerer = Answering(QStringLiteral("Restore"), asked);
            QVERIFY(dialog.Parts().reviewAutosave.OfferUnownedReview());
        }
        QVERIFY(asked);
        std::ifstream expectedFile(expected.toStdString(), std::ios::binary);
        const std::string expectedList(std::istreambuf_iterator<char>(expectedFile), {});
        QVERIFY(!expectedList.empty());
        QCOMPARE(SavedList(dialog, QString::fromStdString(m_work.Path() + "/" + savedName)),
                 expectedList);
    }

private slots:
    void initTestCase() {
        m_settings = std::make_unique<TemporarySettings>();
        m_source = m_work.Path() + "/art";
        m_roms = m_work.Path() + "/roms";
        m_dest = m_work.Path() + "/dest";
        m_state = m_work.Path() + "/state";
        setenv("XDG_STATE_HOME", m_state.c_str(), 1); // the child's and ours
        for (const std::string& folder : {m_source, m_roms, m_dest}) {
            std::filesystem::create_directory(folder);
        }
        for (const std::string& name : kRomNames) {
            std::ofstream(m_roms + "/" + name);
        }
        for (const std::string& name : kSourceNames) {
            std::ofstream(m_source + "/" + name);
        }
        for (const std::string& file : kCollectionFiles) {
            const std::filesystem::path path = m_work.Path() + "/collection/" + file;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path.string());
        }
    }

    void restoreBringsBackEveryDecisionAfterAKill() {
        const QString expected = QString::fromStdString(m_work.Path() + "/expected.json");
        const std::unique_ptr<QProcess> child = StartChild(expected);
        QVERIFY(child);
        {
            // The child lives: its review is no other window's to offer.
            CTallowickDlg other;
            bool asked = false;
            const ModalAnswerer answerer = Answering(QStringLiteral("Discard"), asked);
            QVERIFY(!other.Parts().reviewAutosave.OfferUnownedReview());
            QVERIFY(!asked);
        }
        QCOMPARE(ReviewsOnDisk().size(), std::size_t{1});
        Kill(*child);
        const std::vector<std::string> left = ReviewsOnDisk();
        QCOMPARE(left.size(), std::size_t{1});

        CTallowickDlg dialog;
        dialog.show();
        RestoreAsSaved(dialog, expected, "restored.json");
        if (QTest::currentTestFailed()) {
            return;
        }
        const ResultListModel& model = dialog.Parts().resultListCtrl.RowsModel();
        QCOMPARE(model.rowCount(), static_cast<int>(kRomNames.size()) - 1);
        QCOMPARE(RowOf(model, "Alpha.zip"), -1);
        QVERIFY(model.Row(RowOf(model, "Alpha.sms"))->matchOrigin == MatchOrigin::Proposed);
        QCOMPARE(model.Row(RowOf(model, "Bravo Quest (USA).sms"))->result.closestMatch,
                 std::string("Bravo Quest (Europe).png"));
        QVERIFY(!model.Row(RowOf(model, "Echo Warrior.sms"))->HasMatch());
        QCOMPARE(model.Row(RowOf(model, "Charlie (USA) [!].sms"))->result.newName,
                 std::string("Charlie by hand.png"));
        QCOMPARE(dialog.Parts().session.SourceFolder().Picked(), m_source);
        QCOMPARE(dialog.Parts().session.DestFolder().Picked(), m_dest);
        QCOMPARE(dialog.Parts().session.RomFolders().size(), std::size_t{1});
        QCOMPARE(dialog.Parts().session.RomFolders().front().Picked(), m_roms);
        QVERIFY(dialog.Parts().session.CopyLayout().layout == tallowick::Layout::RetroArch);
        QVERIFY(dialog.Parts().listEdits.HasUnsavedHandEdits());
        // Taken over: the window's own review in place of the one it was restored from.
        const std::vector<std::string> now = ReviewsOnDisk();
        QCOMPARE(now.size(), std::size_t{1});
        QVERIFY(now.front() != left.front());
        QCOMPARE(now.front(), dialog.Parts().reviewAutosave.Path());
    }

    // A collection's review comes back with its pairs: each row's files in its own pair's art
    // folder, so that "Go!", Other File and the preview work as before the kill.
    void restoreBringsBackACollectionWithItsPairs() {
        const std::string root = m_work.Path() + "/collection";
        const QString expected = QString::fromStdString(m_work.Path() + "/collection.json");
        const std::unique_ptr<QProcess> child = StartChildWith(
            {QString::fromLatin1(kCollectionChildOption), QString::fromStdString(m_state),
             QString::fromStdString(root), QString::fromStdString(m_dest), expected});
        QVERIFY(child);
        Kill(*child);

        CTallowickDlg dialog;
        dialog.show();
        RestoreAsSaved(dialog, expected, "restored-c.json");
        if (QTest::currentTestFailed()) {
            return;
        }
        const std::vector<tallowick::CollectionPair> before = CollectionPairsIn(root);
        const std::vector<tallowick::CollectionPair>& pairs =
            dialog.Parts().session.CollectionPairs();
        QCOMPARE(pairs.size(), before.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            QVERIFY(pairs[i].system == before[i].system && pairs[i].media == before[i].media);
            QCOMPARE(pairs[i].romFolder, before[i].romFolder);
            QCOMPARE(pairs[i].artFolder, before[i].artFolder);
        }
        const ResultListModel& model = dialog.Parts().resultListCtrl.RowsModel();
        const ListRow* bravo = model.Row(RowOf(model, "Bravo Quest (USA).sms", "screenshot"));
        QVERIFY(bravo != nullptr);
        QCOMPARE(bravo->result.closestMatch, std::string("Bravo Quest (Japan).png"));
        QCOMPARE(dialog.Parts().session.SourceFolderOf(bravo->romFolder),
                 root + "/art/mastersystem/snaps/");
        const ListRow* delta = model.Row(RowOf(model, "Delta.md"));
        QVERIFY(delta != nullptr);
        QCOMPARE(dialog.Parts().session.SourceFolderOf(delta->romFolder),
                 root + "/art/megadrive/snaps/");
        QVERIFY(!model.Row(RowOf(model, "Alpha.sms", "logo"))->HasMatch());
    }

    void discardForgetsTheReview() {
        const std::unique_ptr<QProcess> child =
            StartChild(QString::fromStdString(m_work.Path() + "/discarded.json"));
        QVERIFY(child);
        Kill(*child);
        QCOMPARE(ReviewsOnDisk().size(), std::size_t{1});
        CTallowickDlg dialog;
        bool asked = false;
        {
            const ModalAnswerer answerer = Answering(QStringLiteral("Discard"), asked);
            QVERIFY(!dialog.Parts().reviewAutosave.OfferUnownedReview());
        }
        QVERIFY(asked);
        QCOMPARE(dialog.Parts().resultListCtrl.RowsModel().rowCount(), 0);
        QVERIFY(ReviewsOnDisk().empty());
        // Nothing is left to offer at the next start.
        asked = false;
        const ModalAnswerer answerer = Answering(QStringLiteral("Discard"), asked);
        QVERIFY(!dialog.Parts().reviewAutosave.OfferUnownedReview());
        QVERIFY(!asked);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == kChildOption) {
        return RunChild(argc, argv);
    }
    if (argc > 1 && std::string_view(argv[1]) == kCollectionChildOption) {
        return RunCollectionChild(argc, argv);
    }
    QApplication app(argc, argv);
    ReviewKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "review_kill_test.moc"
