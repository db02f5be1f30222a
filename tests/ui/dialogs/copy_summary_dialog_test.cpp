// SPDX-License-Identifier: MIT
#include "ui/dialogs/copy_summary_dialog.h"

#include <QPlainTextEdit>
#include <QTest>

using tallowick::CopySummary;

// Both types must be declared to the meta-type system so that QTest::addColumn and QFETCH can
// carry them as columns of the data rows below.
Q_DECLARE_METATYPE(tallowick::CopySummary)
Q_DECLARE_METATYPE(CopyRunNotes)

class CopySummaryDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the summary, the row count of the whole list and the exact text expected;
    // saysWhatWasDone runs once per row.
    void saysWhatWasDone_data() {
        QTest::addColumn<CopySummary>("summary");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("text");

        CopySummary one;
        one.rowsDone = 1;
        one.copied = 1;
        // A count of 1 takes the singular "file", and a run with no failures ends with "Nothing
        // failed."
        QTest::newRow("one copy") << one << 1 << "Copied 1 file.\nNothing failed.";

        CopySummary mixed;
        mixed.rowsDone = 9;
        mixed.copied = 5;
        mixed.skippedNoMatch = 2;
        // Each failure holds a row index, source, target and reason; the text only counts them ("2
        // copies failed:") and stops there, because the details go to the dialog's failure list
        // instead.
        mixed.failures = {{3, "/s/a.png", "/d/b.png", "No space left on device"},
                          {7, "/s/c.png", "/d/../c.png", "not a plain file name"}};
        QTest::newRow("failures") << mixed << 9
                                  << "Copied 5 files.\nSkipped 2 rows without a match.\n"
                                     "2 copies failed:";

        CopySummary stopped;
        stopped.rowsDone = 3;
        stopped.copied = 2;
        stopped.skippedNoMatch = 1;
        stopped.cancelled = true;
        // The second value is the list's row count, not rowsDone: a cancelled run leads with
        // "Stopped after 3 of 40 rows.", and one skipped row reads in the singular.
        QTest::newRow("stopped") << stopped << 40
                                 << "Stopped after 3 of 40 rows.\nCopied 2 files.\n"
                                    "Skipped 1 row without a match.\nNothing failed.";

        CopySummary nothing;
        // A default summary still reports "Copied 0 files.", with zero in the plural.
        QTest::newRow("no rows") << nothing << 0 << "Copied 0 files.\nNothing failed.";

        CopySummary replacing;
        replacing.rowsDone = 3;
        replacing.copied = 3;
        replacing.replacedExisting = 2;
        // Replaced files are a subset of the copies, so their count follows the copy line as "2 of
        // them".
        QTest::newRow("replacing") << replacing << 3
                                   << "Copied 3 files.\n2 of them replaced files that were "
                                      "there before.\nNothing failed.";

        CopySummary full;
        full.rowsDone = 2;
        full.copied = 1;
        full.failures = {{1, "/s/b.png", "/d/B.png", "cannot write: No space left on device"}};
        full.destinationProblem = "cannot write: No space left on device";
        full.rowsNotTried = 912;
        // 2 rows done plus 912 not tried make the 914 passed as the row count. The run is not
        // marked cancelled, yet a destination problem still leads with "Stopped after", naming the
        // problem in parentheses; with one failure there is no "Nothing failed."
        QTest::newRow("full destination")
            << full << 914
            << "Stopped after 2 of 914 rows: the destination folder takes no more files "
               "(cannot write: No space left on device).\nCopied 1 file.\n1 copy failed:";

        CopySummary outOfFiles;
        outOfFiles.rowsDone = 1;
        outOfFiles.failures = {
            {0, "/s/a.png", "/d/A.png", "cannot open the source file: Too many open files"}};
        outOfFiles.processProblem = "cannot open the source file: Too many open files";
        outOfFiles.rowsNotTried = 913;
        // A process problem words the reason differently from a destination problem but has the
        // same shape; nothing was copied here, so the text reads "Copied 0 files."
        QTest::newRow("no more open files")
            << outOfFiles << 914
            << "Stopped after 1 of 914 rows: the program may open no more files (cannot open the "
               "source file: Too many open files).\nCopied 0 files.\n1 copy failed:";

        CopySummary journalFull;
        journalFull.rowsDone = 64;
        journalFull.copied = 64;
        journalFull.journalProblem = "cannot write the run's journal in /state/tallowick/runs: No "
                                     "space left on device";
        journalFull.rowsNotTried = 436;
        // 64 done plus 436 not tried give 500. A journal problem is quoted after a colon instead
        // of in parentheses, and is followed by the note that earlier copies can be undone.
        QTest::newRow("journal that cannot be written")
            << journalFull << 500
            << "Stopped after 64 of 500 rows: cannot write the run's journal in "
               "/state/tallowick/runs: No space left on device. The files copied before can be "
               "undone.\nCopied 64 files.\nNothing failed.";
    }

    void saysWhatWasDone() {
        QFETCH(CopySummary, summary);
        QFETCH(int, rowCount);
        QFETCH(QString, text);
        // The row count goes in as std::size_t, the type CopySummaryText takes for it.
        QCOMPARE(CopySummaryText(summary, std::size_t(rowCount)), text);
    }

    // A front end's layout adds the pictures converted, the rows it had no place for and the
    // gamelist it was to update.
    void saysWhatTheLayoutDid_data() {
        QTest::addColumn<CopySummary>("summary");
        // These rows add the layout's notes as a third input, beside the summary's own counts.
        QTest::addColumn<CopyRunNotes>("notes");
        QTest::addColumn<QString>("text");

        CopySummary laidOut;
        laidOut.rowsDone = 7;
        laidOut.copied = 5;
        laidOut.converted = 3;
        laidOut.skippedByLayout = 2;
        // Conversions count among the copies: 3 of the 5 copied files are "them". Rows the layout
        // skipped get their own line.
        QTest::newRow("converted and skipped")
            << laidOut << CopyRunNotes{}
            << "Copied 5 files.\n3 of them were converted to PNG pictures.\nSkipped 2 rows that "
               "the layout has no place for.\nNothing failed.";
        CopySummary one;
        one.rowsDone = 2;
        one.copied = 1;
        one.converted = 1;
        one.skippedByLayout = 1;
        // With counts of 1 the wording turns singular throughout: "was converted to a PNG
        // picture", "1 row that".
        QTest::newRow("one of each")
            << one << CopyRunNotes{}
            << "Copied 1 file.\n1 of them was converted to a PNG picture.\nSkipped 1 row that "
               "the layout has no place for.\nNothing failed.";

        CopySummary copied;
        copied.rowsDone = 2;
        copied.copied = 2;
        // Builds notes with one gamelist outcome. The kept and refused vectors hold default
        // entries, only as many as asked for, because the summary text shows only their counts.
        const auto gamelist = [](bool written, bool replaced, bool changed, std::string problem,
                                 std::size_t kept = 0, std::size_t refused = 0) {
            return CopyRunNotes{.gamelists = {tallowick::GamelistOutcome{
                                    .path = "/d/mastersystem/gamelist.xml",
                                    .written = written,
                                    .replaced = replaced,
                                    .changed = changed,
                                    .problem = std::move(problem),
                                    .kept = std::vector<tallowick::KeptMedia>(kept),
                                    .refused = std::vector<tallowick::RefusedEntry>(refused)}}};
        };
        // Written but not replaced reads "Wrote"; the next two rows show that written and replaced
        // reads "Updated" when changed and "pointed at the copies already" when not.
        QTest::newRow("a gamelist made")
            << copied << gamelist(true, false, true, {})
            << "Copied 2 files.\nWrote the gamelist /d/mastersystem/gamelist.xml.\nNothing "
               "failed.";
        QTest::newRow("a gamelist updated")
            << copied << gamelist(true, true, true, {})
            << "Copied 2 files.\nUpdated the gamelist /d/mastersystem/gamelist.xml.\nNothing "
               "failed.";
        QTest::newRow("a gamelist that pointed at the copies")
            << copied << gamelist(true, true, false, {})
            << "Copied 2 files.\nThe gamelist /d/mastersystem/gamelist.xml pointed at the copies "
               "already.\nNothing failed.";
        // Kept and refused games each add a line that points to the lists in the dialog; 2 kept is
        // plural and 1 refused is singular.
        QTest::newRow("games kept and refused")
            << copied << gamelist(true, true, true, {}, 2, 1)
            << "Copied 2 files.\nUpdated the gamelist /d/mastersystem/gamelist.xml.\n2 games kept "
               "the media the user set in it (listed below).\n1 entry could not be written in it "
               "(listed below).\nNothing failed.";
        // A gamelist that was not written is reported with its problem after "as it was:".
        QTest::newRow("a gamelist left as it was")
            << copied << gamelist(false, false, false, "line 3: not XML")
            << "Copied 2 files.\nLeft the gamelist /d/mastersystem/gamelist.xml as it was: line "
               "3: not XML.\nNothing failed.";
    }

    void saysWhatTheLayoutDid() {
        QFETCH(CopySummary, summary);
        QFETCH(CopyRunNotes, notes);
        QFETCH(QString, text);
        // Passing rowsDone as the row count means every row was reached, so no "Stopped after"
        // line appears.
        QCOMPARE(CopySummaryText(summary, summary.rowsDone, notes), text);
    }

    // As the failures are listed, but without a target: the layout gave them none.
    void listsEveryRowTheLayoutSkippedWithWhy() {
        CopySummary summary;
        summary.copied = 1;
        summary.skippedByLayout = 2;
        // Skipped entries have an empty target, and the list below prints them with Source and
        // Reason only.
        const CopyRunNotes notes{
            .skippedByLayout = {{1, "/s/a.mp4", {}, "RetroArch shows no videos"},
                                {4, "/s/b.pdf", {}, "not a picture (screenshots were asked for)"}}};
        CopySummaryDialog dialog(summary, 3, notes);
        const auto* list = dialog.findChild<QPlainTextEdit*>("skippedList");
        QVERIFY(list != nullptr);
        // Entries are separated by a blank line, and the row index given to each entry does not
        // appear.
        QCOMPARE(list->toPlainText(),
                 "Source: /s/a.mp4\nReason: RetroArch shows no videos\n\n"
                 "Source: /s/b.pdf\nReason: not a picture (screenshots were asked for)");
        // No failures means no failure list widget is created at all, not an empty one.
        QCOMPARE(dialog.findChild<QPlainTextEdit*>("failureList"), nullptr);
        QCOMPARE(dialog.windowTitle(), "Copying done");
    }

    // The games of the gamelist that kept the user's media, and those the run could not write,
    // each with why.
    void listsTheGamesOfTheGamelistKeptOrRefused() {
        CopySummary summary;
        summary.copied = 3;
        tallowick::GamelistOutcome gamelist{.path = "/d/nes/gamelist.xml",
                                            .written = true,
                                            .replaced = true,
                                            .changed = true,
                                            .problem = {}};
        gamelist.kept = {{"Zelda.nes", "image", "./images/mine.png"}};
        // The first refused entry has no media tag and reads "gets no entry". The second has a tag
        // and reads "keeps its <image> as it is".
        gamelist.refused = {{"Bad.nes", {}, "its ROM's name: it holds U+0001"},
                            {"Long.nes", "image", "the run's journal cannot record it"}};
        CopySummaryDialog dialog(summary, 3, CopyRunNotes{.gamelists = {gamelist}});
        const auto* list = dialog.findChild<QPlainTextEdit*>("gamelistList");
        QVERIFY(list != nullptr);
        // A kept entry prints the ROM name, the tag in angle brackets and the path the user set.
        QCOMPARE(list->toPlainText(),
                 "Zelda.nes keeps its <image> ./images/mine.png\n"
                 "Bad.nes gets no entry: its ROM's name: it holds U+0001\n"
                 "Long.nes keeps its <image> as it is: the run's journal cannot record it");
    }

    void listsEveryFailureWithSourceTargetAndReason() {
        CopySummary summary;
        // The same two failures as the "failures" data row. Here the dialog shows what the summary
        // text only counted.
        summary.failures = {{3, "/s/a.png", "/d/b.png", "No space left on device"},
                            {7, "/s/c.png", "/d/../c.png", "not a plain file name"}};
        CopySummaryDialog dialog(summary, 9);
        const auto* list = dialog.findChild<QPlainTextEdit*>("failureList");
        QVERIFY(list != nullptr);
        QCOMPARE(list->toPlainText(), "Source: /s/a.png\nTarget: /d/b.png\n"
                                      "Reason: No space left on device\n\n"
                                      "Source: /s/c.png\nTarget: /d/../c.png\n"
                                      "Reason: not a plain file name");
    }

    // Counts read as the counts line reads them, in the user's digits.
    void countsAreGroupedInTheUsersDigits() {
        // US English groups digits with commas. The default is set back to C before the check, so
        // a failing check cannot leave the locale changed for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        CopySummary summary;
        summary.rowsDone = 18518;
        summary.copied = 18518;
        summary.cancelled = true;
        const QString text = CopySummaryText(summary, 20000);
        QLocale::setDefault(QLocale::c());
        // On failure the whole text is printed, to show where it differed.
        QVERIFY2(text.startsWith("Stopped after 18,518 of 20,000 rows.\nCopied 18,518 files."),
                 qPrintable(text));
    }

    void theTitleSaysWhetherSomethingFailed() {
        // The title depends on the state: a default summary reads done.
        CopySummary summary;
        QCOMPARE(CopySummaryTitle(summary), "Copying done");
        summary.failures = {{0, "/s/a.png", "/d/a.png", "gone"}};
        QCOMPARE(CopySummaryTitle(summary), "Copying done, with failures");
        // Cancelling changes the title even while a failure is still listed.
        summary.cancelled = true;
        QCOMPARE(CopySummaryTitle(summary), "Copying stopped");
        summary.cancelled = false;
        // With cancelled cleared, each of the three problems, set one at a time with the failure
        // still listed, turns the title to "Copying failed".
        summary.destinationProblem = "Read-only file system";
        QCOMPARE(CopySummaryTitle(summary), "Copying failed");
        summary.destinationProblem.reset();
        summary.processProblem = "Too many open files";
        QCOMPARE(CopySummaryTitle(summary), "Copying failed");
        summary.processProblem.reset();
        summary.journalProblem = "cannot write the run's journal in /state: File too large";
        QCOMPARE(CopySummaryTitle(summary), "Copying failed");
    }

    void aRunWithoutFailuresHasNoList() {
        CopySummary summary;
        summary.copied = 4;
        // Neither failures nor layout skips, so neither list widget exists.
        CopySummaryDialog dialog(summary, 4);
        QCOMPARE(dialog.findChild<QPlainTextEdit*>("failureList"), nullptr);
        QCOMPARE(dialog.findChild<QPlainTextEdit*>("skippedList"), nullptr);
        QCOMPARE(dialog.windowTitle(), "Copying done");
    }
};

// Supplies main, which creates the application object and runs every private slot of the class as
// a test.
QTEST_MAIN(CopySummaryDlgTest)
#include "copy_summary_dialog_test.moc"
