// SPDX-License-Identifier: MIT
// Finding the run to undo and saying what came of it; the undo itself is runs/undo_run.h.
#include "cli/undo_mode.h"

#include "cli/cli_common.h"
#include "output/text_encoders.h"
#include "rows/name_parts.h"
#include "runs/run_journal.h"
#include "runs/undo_run.h"

#include <algorithm>
#include <ctime>
#include <iomanip>

namespace tallowick::cli {

namespace {

// localtime_r fills a local struct rather than a shared one. The 19-character text fits in 32
// bytes.
std::string LocalTime(time_t time) {
    struct tm local {};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The journal of the run `id`, or of the last run that copied something when none is given;
// empty when there is none.
std::string JournalOf(const std::optional<std::string>& id) {
    if (!id) {
        const auto last = LastRunWithCopies(RunsFolder());
        return last ? last->path : std::string();
    }
    const std::vector<std::string> journals = RunJournalPaths(RunsFolder());
    // Matching "/<id>.jsonl" on the whole file name means that part of an id matches no journal.
    const auto found = std::find_if(journals.begin(), journals.end(), [&](const std::string& path) {
        return path.ends_with("/" + *id + ".jsonl");
    });
    return found == journals.end() ? std::string() : *found;
}

} // namespace

int RunUndoMode(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const std::string journal = JournalOf(options.undoRun);
    if (journal.empty()) {
        err << kProgram << ": "
            << (options.undoRun ? "no copy run " + MessageText(*options.undoRun) + " in "
                                : "no copy run to undo in ")
            << MessageText(RunsFolder()) << '\n';
        return kExitFailure;
    }
    // The destination is read only to name it in the waiting message. If the journal cannot be
    // read, it stays empty, and UndoRun reports its own problem.
    const auto run = ReadRunJournal(journal);
    const std::string dest = run ? run->header.destFolder : std::string();
    const UndoReport report = UndoRun(journal, false, {[&] {
                                          err << kProgram << ": waiting for another run into '"
                                              << MessageText(dest) << "' to finish...\n"
                                              << std::flush;
                                      }});
    if (report.problem) {
        err << kProgram << ": cannot undo: " << MessageText(*report.problem) << '\n';
        return kExitFailure;
    }
    // The details go to err first; the summary on out then points to them with "see above".
    for (const DamagedLine& damaged : report.damaged) {
        err << kProgram << ": cannot read line " << damaged.line << " of the journal "
            << MessageText(journal) << " (" << MessageText(damaged.why)
            << "); what it records is left as it is\n";
    }
    for (const auto* lines : {&report.leftAsIs, &report.gamelistsLeftAsIs}) {
        for (const std::string& left : *lines) {
            err << kProgram << ": left as it is: " << MessageText(left) << '\n';
        }
    }
    // Takes the file name after the last '/' and drops ".jsonl" (6 bytes): for "/r/abc.jsonl", the
    // size is 12 and the slash is at 2, so substr(3, 12 - 2 - 7) gives "abc".
    const std::string id = journal.substr(journal.find_last_of('/') + 1,
                                          journal.size() - journal.find_last_of('/') - 7);
    // Only a complete undo that changed nothing counts as nothing to undo. wasUndone tells an
    // earlier undo apart from a run that copied nothing.
    if (report.removed == 0 && report.restored == 0 && report.gamelistEntries == 0 &&
        report.Complete()) {
        out << "Nothing to undo: the copy run " << id
            << (report.wasUndone ? " was undone already.\n" : " left nothing to take back.\n");
    } else {
        out << "Undid the copy run " << id << ": removed "
            << Plural(report.removed, "copy", "copies") << ", put back "
            << Plural(report.restored, "replaced file", "replaced files");
        if (report.gamelistEntries > 0) {
            out << ", took back "
                << Plural(report.gamelistEntries, "gamelist entry", "gamelist entries");
        }
        out << ".\n";
    }
    if (!report.leftAsIs.empty()) {
        const std::size_t left = report.leftAsIs.size();
        out << left << (left == 1 ? " file was left as it was" : " files were left as they were")
            << " (see above).\n";
    }
    if (!report.gamelistsLeftAsIs.empty()) {
        const std::size_t left = report.gamelistsLeftAsIs.size();
        out << left
            << (left == 1 ? " change to a gamelist was left as it was"
                          : " changes to gamelists were left as they were")
            << " (see above).\n";
    }
    if (!report.damaged.empty()) {
        out << Plural(report.damaged.size(), "line", "lines")
            << " of its journal could not be read (see above): the run is not marked undone.\n";
    }
    // The summary is flushed before the journal problem goes to err, so that on a shared terminal
    // the problem comes after it.
    out.flush();
    if (report.journalProblem) {
        err << kProgram << ": " << MessageText(*report.journalProblem)
            << "; --runs still lists the run as not undone\n";
    }
    // Success needs every change taken back and the journal marked undone; otherwise --runs would
    // still offer the run.
    return report.Complete() && !report.journalProblem ? kExitSuccess : kExitFailure;
}

int RunListRuns(std::ostream& out, std::ostream& err) {
    const std::vector<std::string> journals = RunJournalPaths(RunsFolder());
    if (journals.empty()) {
        out << "No copy runs in " << TerminalText(RunsFolder()) << ".\n";
        return kExitSuccess;
    }
    // The widths here (23, 20, 7, 10, then two spaces and 8) are repeated in every row below, so a
    // change to one must be made in both places.
    out << std::left << std::setw(23) << "RUN" << std::setw(20) << "DATE" << std::right
        << std::setw(7) << "COPIES" << std::setw(10) << "REPLACED"
        << "  " << std::left << std::setw(8) << "STATE"
        << "DESTINATION\n";
    bool allRead = true;
    for (const std::string& path : journals) {
        std::string unreadable;
        const auto run = ReadRunJournal(path, &unreadable);
        // An unreadable journal still gets a row, with its name less ".jsonl" and '?' in every
        // column, and it makes the exit code a failure.
        if (!run) {
            err << kProgram << ": cannot read the journal " << MessageText(path) << ": it "
                << (unreadable.empty() ? "starts with no run's header" : unreadable) << '\n';
            const std::string_view name = FileNameOf(path);
            out << std::left << std::setw(23) << TerminalText(name.substr(0, name.size() - 6))
                << std::setw(20) << "?" << std::right << std::setw(7) << "?" << std::setw(10) << "?"
                << "  " << std::left << std::setw(8) << "damaged"
                << "?\n";
            allRead = false;
            continue;
        }
        // The run's row is still printed, with the state "damaged", but the exit code becomes a
        // failure.
        if (!run->damaged.empty()) {
            err << kProgram << ": the journal " << MessageText(path) << " has "
                << Plural(run->damaged.size(), "line", "lines") << " that cannot be read (line "
                << run->damaged.front().line << ": " << MessageText(run->damaged.front().why)
                << ")\n";
            allRead = false;
        }
        const auto replaced =
            std::count_if(run->copies.begin(), run->copies.end(), [](const CopyRecord& record) {
                return record.replaced == TargetReplaced::OldFile;
            });
        // Pruned takes precedence over damaged, and damaged over undone; "-" marks a run with none
        // of these.
        const std::string state = run->pruned             ? "pruned"
                                  : !run->damaged.empty() ? "damaged"
                                  : run->undone           ? "undone"
                                                          : "-";
        out << std::left << std::setw(23) << TerminalText(run->header.id) << std::setw(20)
            << LocalTime(run->header.time) << std::right << std::setw(7)
            << (run->pruned ? std::string("?") : std::to_string(run->copies.size()))
            << std::setw(10) << (run->pruned ? std::string("?") : std::to_string(replaced)) << "  "
            << std::left << std::setw(8) << state << TerminalText(run->header.destFolder) << '\n';
    }
    out << "Runs older than the last " << kRunsKept
        << " are pruned and can no longer be undone; their replaced files stay in the trash.\n";
    return allRead ? kExitSuccess : kExitFailure;
}

} // namespace tallowick::cli
