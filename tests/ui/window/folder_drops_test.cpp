// SPDX-License-Identifier: MIT
// Folders dropped on the main window: on a field as Browse would use them, on the list by what
// they hold, and anything that is no folder refused with a word why.
#include "temp_dir.h"
#include "temporary_settings.h"
#include "ui/collection/pairing_dialog.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/window/counts_line.h"
#include "ui/window/folder_drops.h"
#include "ui/window/tallowick_dlg.h"

#include <memory>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using tallowick::testing_support::TempDir;

class FolderDropsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<TempDir> m_work;
    std::unique_ptr<CTallowickDlg> m_dialog;
    std::string m_art;
    std::string m_roms;
    std::string m_dest;
    std::string m_file;

    /// Drops `paths` at `at`, in the window's coordinates, as a file manager does.
    void DropAt(const std::vector<std::string>& paths, QPoint at) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths) {
            // Percent-encoded bytes, as a file manager sends a name that is no valid UTF-8.
            urls << QUrl::fromEncoded("file://" +
                                      QByteArray::fromStdString(path).toPercentEncoding("/"));
        }
        data.setUrls(urls);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Qt delivers a drop only to the target of a drag in progress, which a test has none of.
        m_dialog->findChild<FolderDrops*>()->Drop(drop);
    }
    QPoint OnButton(const char* name) const {
        return m_dialog->findChild<QPushButton*>(name)->geometry().center();
    }
    QPoint OnList() const { return m_dialog->Parts().resultListCtrl.geometry().center(); }
    std::string Source() const { return m_dialog->Parts().session.SourceFolder().Picked(); }
    std::string Rom() const { return m_dialog->Parts().session.RomFolder().Picked(); }
    int Rows() const { return m_dialog->Parts().resultListCtrl.RowsModel().rowCount(); }
    QString Note() const { return m_dialog->Parts().countsLine.Note(); }

private slots:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_work = std::make_unique<TempDir>();
        m_art = m_work->Path() + "/art";
        m_roms = m_work->Path() + "/roms";
        m_dest = m_work->Path() + "/dest";
        for (const std::string& folder : {m_art, m_roms, m_dest}) {
            std::filesystem::create_directory(folder);
        }
        m_work->AddFile("art/Alpha.png");
        m_work->AddFile("art/Bravo.mp4");
        m_work->AddFile("art/notes.txt");
        m_work->AddFile("roms/Alpha.sms");
        m_work->AddFile("roms/Bravo.sms");
        m_file = m_work->AddFile("loose.png");
        m_dialog = std::make_unique<CTallowickDlg>();
        m_dialog->resize(700, 500);
    }
    void cleanup() {
        m_dialog.reset();
        m_work.reset();
        m_settings.reset();
    }

    // Caption or button, the column of a field takes its folder; the ROM folder is looked up.
    void folderOnAFieldIsUsedAsBrowseWould() {
        DropAt({m_art}, OnButton("browseSourceButton") - QPoint(0, 25));
        QCOMPARE(Source(), m_art);
        DropAt({m_roms}, OnButton("browseRomButton"));
        QCOMPARE(Rom(), m_roms);
        QCOMPARE(Rows(), 2);
        DropAt({m_dest}, OnButton("browseDestButton"));
        QCOMPARE(m_dialog->Parts().session.DestFolder().Picked(), m_dest);
        QVERIFY(m_dialog->findChild<QPushButton*>("goButton")->isEnabled());
    }

    // A folder's name is bytes: one that is no valid UTF-8 is used byte for byte.
    void aFolderNamedInNoEncodingIsUsedByteForByte() {
        const std::string odd = m_work->Path() + "/roms \xff\xfe";
        std::filesystem::create_directory(odd);
        m_work->AddFile("roms \xff\xfe/Alpha.sms");
        DropAt({odd}, OnButton("browseRomButton"));
        QCOMPARE(Rom(), odd);
        QCOMPARE(Rows(), 1);
    }

    // On the list, the folder of pictures and videos is the one of files to rename, whichever
    // order they come in.
    void twoFoldersOnTheListAreToldByWhatTheyHold() {
        DropAt({m_roms, m_art}, OnList());
        QCOMPARE(Source(), m_art);
        QCOMPARE(Rom(), m_roms);
        QCOMPARE(Rows(), 2);
    }

    // On the Collection button, the folders are a collection's roots: the ROM root first, then
    // the art roots; their pairing is shown before any lookup.
    void foldersOnTheCollectionButtonAreItsRoots() {
        for (const char* folder :
             {"collection/roms/mastersystem", "collection/media/mastersystem/screenshots"}) {
            std::filesystem::create_directories(m_work->Path() + "/" + folder);
        }
        m_work->AddFile("collection/roms/mastersystem/Alpha.sms");
        m_work->AddFile("collection/media/mastersystem/screenshots/Alpha.png");
        std::vector<tallowick::CollectionPair> shown;
        QTimer::singleShot(0, [&] {
            auto* pairing = qobject_cast<PairingDialog*>(QApplication::activeModalWidget());
            if (pairing != nullptr) {
                shown = pairing->Pairs();
                pairing->reject();
            }
        });
        DropAt({m_work->Path() + "/collection/roms", m_work->Path() + "/collection/media"},
               OnButton("collectionButton"));
        QCOMPARE(shown.size(), std::size_t{1});
        QCOMPARE(shown[0].romFolder, m_work->Path() + "/collection/roms/mastersystem");
        QCOMPARE(shown[0].artFolder, m_work->Path() + "/collection/media/mastersystem/screenshots");
        QCOMPARE(Rows(), 0);
    }

    void whatCannotBeUsedIsRefusedWithAWordWhy_data() {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<bool>("onList");
        QTest::addColumn<QString>("said");
        QTest::newRow("a file") << "file" << false << "is no folder";
        QTest::newRow("a file with a folder") << "file+roms" << true << "is no folder";
        QTest::newRow("two on a field") << "roms+dest" << false << "one folder";
        QTest::newRow("two alike on the list") << "roms+dest" << true << "cannot be told";
        QTest::newRow("three on the list") << "art+roms+dest" << true << "at most two";
    }
    void whatCannotBeUsedIsRefusedWithAWordWhy() {
        QFETCH(QString, dropped);
        QFETCH(bool, onList);
        QFETCH(QString, said);
        const std::map<QString, std::string> paths = {
            {"file", m_file}, {"art", m_art}, {"roms", m_roms}, {"dest", m_dest}};
        std::vector<std::string> given;
        for (const QString& name : dropped.split(QLatin1Char('+'))) {
            given.push_back(paths.at(name));
        }
        DropAt(given, onList ? OnList() : OnButton("browseRomButton"));
        QVERIFY2(Note().contains(said), qPrintable(Note()));
        QCOMPARE(Source(), std::string());
        QCOMPARE(Rom(), std::string());
        QCOMPARE(Rows(), 0);
    }
};

QTEST_MAIN(FolderDropsTest)
#include "folder_drops_test.moc"
