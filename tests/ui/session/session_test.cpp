// SPDX-License-Identifier: MIT
#include "ui/session/folder_path.h"
#include "ui/session/session.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <QTest>

namespace {

std::vector<std::string> Listed(std::span<const std::string> paths) {
    return {paths.begin(), paths.end()};
}

} // namespace

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    // One form, whichever way a folder comes in: a pick has no '/' at its end, a list may.
    void folderPathHasOneFormHoweverItComesIn_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("picked");
        QTest::newRow("picked") << "/a/b"
                                << "/a/b/"
                                << "/a/b";
        QTest::newRow("with its slash") << "/a/b/"
                                        << "/a/b/"
                                        << "/a/b";
        QTest::newRow("root") << "/"
                              << "/"
                              << "/";
        QTest::newRow("ends in a blank") << "/a/b "
                                         << "/a/b /"
                                         << "/a/b ";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }
    void folderPathHasOneFormHoweverItComesIn() {
        QFETCH(QString, given);
        QFETCH(QString, bytes);
        QFETCH(QString, picked);
        const FolderPath folder(given.toStdString());
        QCOMPARE(QString::fromStdString(folder.Bytes()), bytes);
        QCOMPARE(QString::fromStdString(folder.Picked()), picked);
        QCOMPARE(folder.IsEmpty(), given.isEmpty());
        QCOMPARE(QString::fromStdString(folder.FileIn("x.png")), bytes + "x.png");
        QCOMPARE(FolderPath(folder.Picked()), folder);
    }

    // Names are bytes: a folder that is not UTF-8 comes back as it went in.
    void folderPathKeepsItsBytes() {
        const std::string invalid = "/tmp/\xff\xfe";
        QCOMPARE(FolderPath(invalid).Picked(), invalid);
        QCOMPARE(FolderPath(invalid).FileIn("a"), invalid + "/a");
    }

    // What a copy only reads: the source files of the last pass, the ROM files of every pass
    // since the list was emptied, and a file chosen by hand from the source folder.
    void keepsTheFilesACopyMustOnlyRead() {
        Session session;
        session.SetSourceFolder(FolderPath("/src"));
        session.SetRomFolder(FolderPath("/roms/a"));
        QCOMPARE(session.AddLookupOfRomFolder({{}, {"/src/1.png"}, {"/roms/a/1.zip"}, {}, {}}), 0);
        session.SetRomFolder(FolderPath("/roms/b"));
        QCOMPARE(session.AddLookupOfRomFolder({{}, {"/src/2.png"}, {"/roms/b/2.zip"}, {}, {}}), 1);
        session.ProtectFile("/src/chosen.png");

        const tallowick::CopyOptions kept = session.InputsToKeep();
        QCOMPARE(Listed(kept.sourceFiles),
                 (std::vector<std::string>{"/src/2.png", "/src/chosen.png"}));
        QCOMPARE(Listed(kept.romFiles),
                 (std::vector<std::string>{"/roms/a/1.zip", "/roms/b/2.zip"}));
        QCOMPARE(session.RomFolderBytes(), (std::vector<std::string>{"/roms/a/", "/roms/b/"}));

        // A rerun over every ROM folder replaces what the passes before it listed.
        session.RenewLookups({{{}, {"/src/3.png"}, {"/roms/a/3.zip"}, {}, {}}});
        QCOMPARE(Listed(session.InputsToKeep().sourceFiles),
                 std::vector<std::string>{"/src/3.png"});
        QCOMPARE(Listed(session.InputsToKeep().romFiles),
                 std::vector<std::string>{"/roms/a/3.zip"});

        session.ForgetRows();
        QVERIFY(session.InputsToKeep().sourceFiles.empty());
        QVERIFY(session.InputsToKeep().romFiles.empty());
        QVERIFY(session.RomFolders().empty());
    }

    // A list opened from a file names its folders as it saved them; the session holds them in
    // the one form, and the last pass's count no longer stands.
    void takesOverAnOpenedList() {
        Session session;
        session.SetLastPassRowCount(7);
        session.UseOpenedList(FolderPath("/saved/src"), {FolderPath("/saved/roms")},
                              {"/saved/src/x.png"}, {"/saved/roms/x.zip"});
        QCOMPARE(session.SourceFolder().Bytes(), "/saved/src/");
        QCOMPARE(session.RomFolders(), std::vector<FolderPath>{FolderPath("/saved/roms/")});
        QCOMPARE(Listed(session.InputsToKeep().sourceFiles),
                 std::vector<std::string>{"/saved/src/x.png"});
        QCOMPARE(session.LastPassRowCount(), 0);
    }

    // The source folder however it is spelt: another spelling or a link to it is the same
    // folder; a folder beside it, or one that does not exist, is not.
    void knowsTheSourceFolderHoweverItIsSpelt() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        std::filesystem::create_directory(root + "/src");
        std::filesystem::create_directory(root + "/other");
        std::filesystem::create_directory_symlink(root + "/src", root + "/link");
        Session session;
        session.SetSourceFolder(FolderPath(root + "/src"));
        QVERIFY(session.IsSourceFolder(root + "/src/"));
        QVERIFY(session.IsSourceFolder(root + "/other/../src"));
        QVERIFY(session.IsSourceFolder(root + "/link/"));
        QVERIFY(!session.IsSourceFolder(root + "/other/"));
        QVERIFY(!session.IsSourceFolder(root + "/gone/"));
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "session_test.moc"
