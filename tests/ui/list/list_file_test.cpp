// SPDX-License-Identifier: MIT
#include "folder_contents.h"
#include "formats/row_writer.h"
#include "matching/lookup_pass.h"
#include "temp_dir.h"
#include "time_bound.h"
#include "tmpfs.h"
#include "ui/list/list_file.h"

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QTest>

using tallowick::ResultRow;
using tallowick::RowFormat;
using tallowick::testing_support::EntriesIn;
using tallowick::testing_support::NamesIn;
using tallowick::testing_support::ReadFile;
using tallowick::testing_support::TempDir;
using tallowick::testing_support::Tmpfs;
using tallowick::testing_support::WithinSeconds;

// Checks the list file functions. ListFileFormat picks TSV, CSV or JSON from the last extension,
// ignoring case, and falls back to TSV. ListFileFilters gives file-dialog filters in that order.
// SaveListFile writes rows as the same bytes that WriteRows produces for the command line, and
// returns an error text or nothing. OpenListFile returns either a list or a reason. Saving must
// replace a file whole and leave nothing behind when it fails. Opening must refuse anything that
// is not a regular file, or is too large, without reading it. Q_DECLARE_METATYPE lets RowFormat be
// a data column.
Q_DECLARE_METATYPE(RowFormat)

namespace {

// As many candidates as the desktop program keeps per row.
constexpr std::size_t kCandidates = 9;

// Names that each format must take care of: a tab (TSV), a comma and a quote (CSV and JSON),
// bytes that are not UTF-8 (JSON), and a row without a match that still has a candidate.
std::vector<ResultRow> AwkwardRows() {
    // The third row has an empty match and new name and a score of 0, yet one candidate, so
    // writers have to print candidates even for a row without a match.
    return {
        {"Tab\tGame (USA).zip",
         "Tab Game.png",
         "Tab\tGame (USA).png",
         1.5F,
         {{"Tab Game.png", 1.5F}, {"Tab.png", 0.75F}}},
        {"Comma, \"Quoted\".zip",
         "Comma, \"Quoted\".png",
         "Comma, \"Quoted\".png",
         2.0F,
         {{"Comma, \"Quoted\".png", 2.0F}}},
        {"Caf\xE9 \xFF\xFE.zip", "", "", 0.0F, {{"Caf.png", 0.25F}}},
    };
}

// The bytes tallowick-cli writes to a file for `rows`.
QByteArray WrittenByCli(const std::vector<ResultRow>& rows, RowFormat format) {
    std::ostringstream out;
    // toTerminal is false to get the bytes written to a file, with the same candidate count that
    // SaveListFile is given.
    tallowick::WriteRows(out, rows, format, {.toTerminal = false, .candidates = kCandidates});
    return QByteArray::fromStdString(out.str());
}

QString PathOf(const std::string& path) {
    // decodeName converts the bytes the same way Qt encodes file names, so the path reaches the
    // file system unchanged.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

class ListFileTest : public QObject {
    Q_OBJECT

private slots:
    void formatFollowsTheExtension_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<RowFormat>("format");

        QTest::newRow("tsv") << "list.tsv" << RowFormat::Tsv;
        QTest::newRow("csv") << "list.csv" << RowFormat::Csv;
        QTest::newRow("json") << "list.json" << RowFormat::Json;
        QTest::newRow("capitals") << "LIST.CSV" << RowFormat::Csv;
        QTest::newRow("mixed case") << "list.Json" << RowFormat::Json;
        QTest::newRow("full path") << "/home/me/saved lists/list.csv" << RowFormat::Csv;
        // Any other extension falls back to TSV.
        QTest::newRow("other extension") << "list.txt" << RowFormat::Tsv;
        QTest::newRow("no extension") << "list" << RowFormat::Tsv;
        // Only the last extension counts: ".bak" hides the ".csv".
        QTest::newRow("not the last extension") << "list.csv.bak" << RowFormat::Tsv;
        QTest::newRow("extension without its dot") << "listcsv" << RowFormat::Tsv;
        // A dot in a folder name is not an extension of the file.
        QTest::newRow("extension of the folder") << "lists.json/list" << RowFormat::Tsv;
    }

    void formatFollowsTheExtension() {
        QFETCH(QString, fileName);
        QFETCH(RowFormat, format);
        QCOMPARE(ListFileFormat(fileName), format);
    }

    // A name picked through a filter must be saved in that filter's format.
    void eachFilterNamesItsFormat() {
        const QStringList filters = ListFileFilters();
        const QList<RowFormat> formats{RowFormat::Tsv, RowFormat::Csv, RowFormat::Json};
        QCOMPARE(filters.size(), formats.size());
        for (qsizetype i = 0; i < filters.size(); ++i) {
            // Each filter must end in "(*.ext)". For example, "(*.csv)" yields ".csv", and
            // "list.csv" must then map to the format at the same index.
            const qsizetype start = filters[i].indexOf(QLatin1String("(*"));
            QVERIFY2(start >= 0 && filters[i].endsWith(QLatin1Char(')')), qPrintable(filters[i]));
            const QString extension = filters[i].sliced(start + 2).chopped(1);
            QCOMPARE(ListFileFormat(QStringLiteral("list") + extension), formats[i]);
        }
    }

    void savesTheBytesTheCommandLineWrites_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<RowFormat>("format");

        QTest::newRow("tsv") << "list.tsv" << RowFormat::Tsv;
        QTest::newRow("csv") << "list.csv" << RowFormat::Csv;
        QTest::newRow("json") << "list.json" << RowFormat::Json;
    }

    void savesTheBytesTheCommandLineWrites() {
        QFETCH(QString, fileName);
        QFETCH(RowFormat, format);
        const TempDir dir;
        const std::string path = dir / fileName.toStdString();
        const std::vector<ResultRow> rows = AwkwardRows();

        // The format comes only from the file name; nothing else tells SaveListFile what to write.
        const auto failure = SaveListFile(PathOf(path), rows, kCandidates);

        // A failure carries a text; value_or turns it into the message shown when the check fails.
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(QByteArray::fromStdString(ReadFile(path)), WrittenByCli(rows, format));
    }

    void replacesAnExistingFileWhole() {
        const TempDir dir;
        // The old file is 10000 bytes, longer than the new list, so an exact byte match shows it
        // was cut short and not just overwritten in place.
        const std::string path = dir.AddFile("list.tsv", std::string(10000, 'x'));
        const std::vector<ResultRow> rows = {{"Game.zip", "Game.png", "Game.png", 2.0F}};

        const auto failure = SaveListFile(PathOf(path), rows, kCandidates);

        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(QByteArray::fromStdString(ReadFile(path)), WrittenByCli(rows, RowFormat::Tsv));
        // Only list.tsv is left in the folder; no temporary file may stay behind.
        QCOMPARE(NamesIn(dir.Path()), std::vector<std::string>{"list.tsv"});
    }

    void failsWithAReasonAndChangesNothing_data() {
        QTest::addColumn<QString>("relativePath");

        QTest::newRow("under a missing folder") << "missing/list.tsv";
        // folder.tsv is a non-empty folder, so it can neither be replaced nor opened as a file.
        QTest::newRow("a folder") << "folder.tsv";
    }

    void failsWithAReasonAndChangesNothing() {
        QFETCH(QString, relativePath);
        const TempDir dir;
        dir.AddFolder("folder.tsv");
        dir.AddFile("folder.tsv/inside.txt", "inside");
        const auto before = EntriesIn(dir.Path());
        // Entries are taken before saving, both of the top folder and inside folder.tsv, to prove
        // the failed save changed neither.
        const auto inside = EntriesIn(dir / "folder.tsv");

        const auto failure =
            SaveListFile(PathOf(dir / relativePath.toStdString()), AwkwardRows(), kCandidates);

        QVERIFY(failure);
        // A failure must give a non-empty reason.
        QVERIFY(!failure->isEmpty());
        QVERIFY(EntriesIn(dir.Path()) == before);
        QVERIFY(EntriesIn(dir / "folder.tsv") == inside);
    }

    // What is no list is refused before anything is read, so that the window never waits for
    // a named pipe nor fills the memory with a device; with a time bound, in a child process.
    void refusesWhatCannotBeAListAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");

        QTest::newRow("named pipe") << "pipe"
                                    << "it is not a regular file";
        QTest::newRow("link to a device without end") << "device"
                                                      << "it is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "it is not a regular file";
        QTest::newRow("larger than a list may be")
            << "large"
            << "it is larger than 1024 MiB (1025 MiB); it cannot be a list";
    }

    void refusesWhatCannotBeAListAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const TempDir dir;
        const std::string path = dir / "list.tsv";
        if (kind == QLatin1String("pipe")) {
            // Opening a named pipe to read would block until a writer appears, so it has to be
            // refused from its type alone.
            QCOMPARE(mkfifo(path.c_str(), 0644), 0);
        } else if (kind == QLatin1String("device")) {
            // The link points to a device that never ends, so reading it would never finish; the
            // check has to follow the link.
            dir.AddLink("list.tsv", "/dev/zero");
        } else if (kind == QLatin1String("folder")) {
            dir.AddFolder("list.tsv");
        } else {
            // Sparse: only its size is looked at.
            dir.AddFile("list.tsv");
            // 2^30 + 1 bytes is 1024 MiB plus one byte, and the reason reports it as 1025 MiB, so
            // the size is rounded up to whole MiB.
            QCOMPARE(truncate(path.c_str(), (std::int64_t{1} << 30) + 1), 0);
        }

        // WithinSeconds gives no value if the call has not returned within 5 seconds; a refusal is
        // the QString held in the variant.
        const auto opened = WithinSeconds(5, [&] {
            const auto list = OpenListFile(PathOf(path));
            const auto* why = std::get_if<QString>(&list);
            return why != nullptr ? why->toStdString() : std::string("opened");
        });

        QVERIFY2(opened, "the list was not refused in time");
        QCOMPARE(QString::fromStdString(*opened), reason);
    }

    void fullDiskLeavesTheOldFile() {
        const TempDir root;
        // A 64k tmpfs fills up quickly, so a real no-space error can be reached.
        const Tmpfs disk(root / "small disk", "64k");
        if (!disk.IsMounted()) {
            QSKIP("cannot mount a tmpfs here (needs root and mount rights)");
        }
        const std::string path = root.AddFile("small disk/list.csv", "the old list");
        // 2000 copies of the tab row are far more than 64k of text.
        const std::vector<ResultRow> rows(2000, AwkwardRows().front());

        const auto failure = SaveListFile(PathOf(path), rows, kCandidates);

        QVERIFY(failure);
        // The reason has to include the system's own error text.
        QVERIFY2(failure->contains(QLatin1String("No space left on device")), qPrintable(*failure));
        // The old list keeps its exact bytes, so the new data must never have been written over
        // it.
        QCOMPARE(ReadFile(path), std::string("the old list"));
        QCOMPARE(NamesIn(root / "small disk"), std::vector<std::string>{"list.csv"});
    }
};

// QTEST_MAIN creates a QApplication for the test run.
QTEST_MAIN(ListFileTest)
#include "list_file_test.moc"
