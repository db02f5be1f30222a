// SPDX-License-Identifier: MIT
#include "modal_answerer.h"
#include "temp_dir.h"
#include "temporary_settings.h"
#include "ui/app/start_folders.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/window/tallowick_dlg.h"

#include <unistd.h>

#include <QMessageBox>
#include <QTest>

using tallowick::testing_support::TempDir;

namespace {

// The working folder, used to spell out the absolute form a relative argument should take. It is
// empty when getcwd fails, for instance on a path longer than the buffer.
std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// ParseStartArguments receives both the decoded list and the raw bytes. The raw list is what lets
// a name that is not UTF-8 come back unchanged, as the last data row expects.
StartRequest Parse(const std::vector<std::string>& raw) {
    QStringList arguments;
    for (const std::string& argument : raw) {
        arguments << QString::fromLocal8Bit(argument);
    }
    return ParseStartArguments(arguments, raw);
}

} // namespace

class StartFoldersTest : public QObject {
    Q_OBJECT

private slots:
    // The expected column is always source, ROM folder, destination. A trailing slash is dropped
    // ("/shots/" becomes "/shots"). A relative name is prefixed with the working folder without
    // being normalised, so "./out" becomes here + "/./out". "--" ends option parsing, so "-shots"
    // is taken as a folder.
    void foldersAreTakenInTheirOrder_data() {
        QTest::addColumn<std::vector<std::string>>("arguments");
        QTest::addColumn<std::vector<std::string>>("expected"); // source, rom, dest
        const std::string here = CurrentFolder();
        QTest::newRow("none") << std::vector<std::string>{"tallowick"}
                              << std::vector<std::string>{"", "", ""};
        QTest::newRow("source only") << std::vector<std::string>{"tallowick", "/shots/"}
                                     << std::vector<std::string>{"/shots", "", ""};
        QTest::newRow("all three, relative ones made absolute")
            << std::vector<std::string>{"tallowick", "/shots", "roms", "./out"}
            << std::vector<std::string>{"/shots", here + "/roms", here + "/./out"};
        QTest::newRow("an empty one keeps the places of the others")
            << std::vector<std::string>{"tallowick", "", "/roms"}
            << std::vector<std::string>{"", "/roms", ""};
        QTest::newRow("after -- a name that starts with a dash")
            << std::vector<std::string>{"tallowick", "--", "-shots", "/roms"}
            << std::vector<std::string>{here + "/-shots", "/roms", ""};
        QTest::newRow("bytes that are not UTF-8, as they are")
            << std::vector<std::string>{"tallowick", "/sh\xff\xfeots"}
            << std::vector<std::string>{"/sh\xff\xfeots", "", ""};
    }
    void foldersAreTakenInTheirOrder() {
        QFETCH(std::vector<std::string>, arguments);
        QFETCH(std::vector<std::string>, expected);
        const StartRequest request = Parse(arguments);
        // An empty exitStatus means start-up goes on instead of ending.
        QVERIFY(!request.exitStatus);
        QCOMPARE((std::vector<std::string>{request.folders.source, request.folders.rom,
                                           request.folders.dest}),
                 expected);
    }

    // Help and version end with status 0, mistakes with 2. Output and error are checked by
    // containment, and an empty expected string means the stream must be empty.
    void helpVersionAndMistakesEndAtOnce_data() {
        QTest::addColumn<std::vector<std::string>>("arguments");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("--help") << std::vector<std::string>{"tallowick", "--help"} << 0
                                << "[SOURCE_DIR [ROM_DIR [DEST_DIR]]]"
                                << "";
        // A folder given after -h does not stop the help from ending the run at once.
        QTest::newRow("-h") << std::vector<std::string>{"tallowick", "-h", "/shots"} << 0
                            << "DEST_DIR"
                            << "";
        // The version text pairs the application name with the version that main sets.
        QTest::newRow("--version") << std::vector<std::string>{"tallowick", "--version"} << 0
                                   << QCoreApplication::applicationName() + " 1.2.3"
                                   << "";
        QTest::newRow("an unknown option")
            << std::vector<std::string>{"tallowick", "--frobnicate"} << 2 << ""
            << "Unknown option 'frobnicate'";
        QTest::newRow("four folders")
            << std::vector<std::string>{"tallowick", "/a", "/b", "/c", "/d"} << 2 << ""
            << "at most three folders";
    }
    void helpVersionAndMistakesEndAtOnce() {
        QFETCH(std::vector<std::string>, arguments);
        QFETCH(int, exitStatus);
        QFETCH(QString, output);
        QFETCH(QString, error);
        const StartRequest request = Parse(arguments);
        QCOMPARE(request.exitStatus, std::optional<int>(exitStatus));
        QVERIFY2(output.isEmpty() ? request.output.isEmpty() : request.output.contains(output),
                 qPrintable(request.output));
        QVERIFY2(error.isEmpty() ? request.error.isEmpty() : request.error.contains(error),
                 qPrintable(request.error));
    }

    // As the Browse buttons pick them: the ROM folder's lookup fills the list, and the
    // destination makes "Go!" ready. A path that is no folder is said and left out.
    void theFoldersGivenArePickedAtStart() {
        // Settings live in a temporary store for this test, so the dialog never reads or changes
        // the user's own.
        const TemporarySettings settings;
        const TempDir dir;
        dir.AddFolder("shots");
        dir.AddFolder("roms");
        dir.AddFolder("out");
        dir.AddFile("shots/Golden Axe (Europe).png");
        dir.AddFile("roms/Golden Axe (USA, Europe).sms");
        dir.AddFile("roms/Shinobi (USA, Europe).sms");
        CTallowickDlg dialog;
        dialog.show();
        QStringList warnings;
        // Every modal window is closed as soon as it opens so the test never waits on it. Message
        // boxes have their text recorded first.
        const ModalAnswerer answerer([&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                warnings << box->text();
            }
            window->close();
        });
        // The ROM argument names a file, not a folder. It is reported and skipped, so no lookup
        // fills the list, while the destination is still picked and stored with a trailing slash.
        UseStartFolders(dialog,
                        {dir.Path() + "/shots", dir.Path() + "/roms/Shinobi (USA, Europe).sms",
                         dir.Path() + "/out"});
        QCOMPARE(dialog.Parts().resultListCtrl.RowCount(), 0);
        // QTRY_COMPARE waits, because the warning box may only open once the event loop runs.
        QTRY_COMPARE(warnings.size(), 1);
        QVERIFY(warnings.front().contains("is not a folder"));
        QCOMPARE(dialog.Parts().session.DestFolder().Bytes(), dir.Path() + "/out/");

        // Empty strings leave those places untouched. The ROM folder's lookup brings two rows, and
        // the source folder picked by the first call still holds.
        UseStartFolders(dialog, {"", dir.Path() + "/roms", ""});
        QCOMPARE(dialog.Parts().resultListCtrl.RowCount(), 2);
        QCOMPARE(dialog.Parts().resultListCtrl.CellText(0, 1), QString("Golden Axe (Europe).png"));
        QCOMPARE(dialog.Parts().session.SourceFolder().Bytes(), dir.Path() + "/shots/");
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The version is fixed here so that the --version row can expect "1.2.3".
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    StartFoldersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "start_folders_test.moc"
