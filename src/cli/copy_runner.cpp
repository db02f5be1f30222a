// SPDX-License-Identifier: MIT
// The stop signals, the progress line and the wording of the summary for --copy; see
// copy_runner.h.
#include "cli/copy_runner.h"

#include "cli/cli_common.h"
#include "cli/status_line.h"
#include "copy/copy_run.h"
#include "copy/file_copy.h"
#include "output/text_encoders.h"
#include "runs/run_journal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iomanip>
#include <malloc.h>
#include <signal.h>
#include <span>
#include <sstream>
#include <sys/stat.h>

namespace tallowick::cli {

namespace {

// The signals that ask a copy to stop: Ctrl-C, kill's default, a closed terminal, Ctrl-\.
constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The first stop signal makes the loop stop after the file in hand, so that no part of a copy
// is left behind; a second one gives up the file in hand at once (what it wrote is removed).
std::atomic<int> g_stopSignal = 0;
std::atomic<bool> g_stopRequested = false;
std::atomic<bool> g_abandonRequested = false;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "set from a signal handler");

extern "C" void NoteStopSignal(int signal) {
    int none = 0;
    if (g_stopSignal.compare_exchange_strong(none, signal)) {
        g_stopRequested = true;
    } else {
        g_abandonRequested = true;
    }
}

// Catches the stop signals for its lifetime.
class StopSignalCatcher {
public:
    StopSignalCatcher() {
        g_stopSignal = 0;
        g_stopRequested = false;
        g_abandonRequested = false;
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        // The file in hand goes on to its end: its system calls must not fail with EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
            sigaction(kStopSignals[i], &action, &m_previous[i]);
        }
    }
    ~StopSignalCatcher() {
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
            sigaction(kStopSignals[i], &m_previous[i], nullptr);
        }
    }
    StopSignalCatcher(const StopSignalCatcher&) = delete;
    StopSignalCatcher& operator=(const StopSignalCatcher&) = delete;

    /// True once a stop signal came, even if the copy was done by then.
    static bool Caught() { return g_stopSignal.load() != 0; }
    /// The exit status that tells the caller which signal stopped the copy: 128 + its number.
    static int ExitStatus() { return 128 + g_stopSignal.load(); }

private:
    std::array<struct sigaction, kStopSignals.size()> m_previous{};
};

// "1.5 MB": a byte count for a person, in powers of 1,000 as file managers show them.
std::string ReadableBytes(double bytes) {
    constexpr std::array<const char*, 5> kUnits = {"B", "kB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    while (bytes >= 1000.0 && unit + 1 < kUnits.size()) {
        bytes /= 1000.0;
        ++unit;
    }
    std::ostringstream text;
    text << std::fixed << std::setprecision(unit == 0 ? 0 : 1) << bytes << ' ' << kUnits[unit];
    return text.str();
}

// "1:05" or "2:03:45".
std::string ReadableDuration(std::chrono::seconds duration) {
    const auto total = duration.count();
    std::ostringstream text;
    if (total >= 3600) {
        text << total / 3600 << ':' << std::setw(2) << std::setfill('0') << total / 60 % 60;
    } else {
        text << total / 60;
    }
    text << ':' << std::setw(2) << std::setfill('0') << total % 60;
    return text.str();
}

// The progress of a copy on stderr: files, bytes, rate and time left. At a terminal, one line
// redrawn in place once the copy has taken a few seconds (at once when asked for), and wiped
// before other text is written; elsewhere, when asked for, a line every few seconds.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    ProgressLine(std::ostream& err, bool enabled, bool terminal, bool atOnce, std::size_t total)
        : m_line(err, terminal), m_enabled(enabled), m_atOnce(atOnce), m_total(total) {}

    // Counts a copy's bytes, by its source's size, and shows the line when it is time to.
    void Follow(const RowCopyReport& report) {
        if (!m_enabled) {
            return;
        }
        struct stat info {};
        if (report.status == CopyStatus::Copied &&
            stat(std::string(report.sourcePath).c_str(), &info) == 0) {
            m_bytes += static_cast<std::uint64_t>(info.st_size);
        }
        const auto elapsed = Clock::now() - m_start;
        if ((!m_atOnce && elapsed < kQuietStart) || !m_line.Due()) {
            return;
        }
        m_line.Show(Text(report.rowsDone, elapsed));
    }

    void Clear() { m_line.Clear(); }

private:
    static constexpr std::chrono::seconds kQuietStart{2};

    std::string Text(std::size_t done, Clock::duration elapsed) const {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        std::string text = "copying: " + std::to_string(done) + " of " + std::to_string(m_total) +
                           " files, " + ReadableBytes(static_cast<double>(m_bytes));
        if (seconds > 0.0) {
            text += ", " + ReadableBytes(static_cast<double>(m_bytes) / seconds) + "/s";
        }
        if (done > 0 && done < m_total) {
            const double left =
                seconds / static_cast<double>(done) * static_cast<double>(m_total - done);
            text += ", " + ReadableDuration(std::chrono::seconds(static_cast<long>(left + 0.5))) +
                    " left";
        }
        return text;
    }

    StatusLine m_line;
    bool m_enabled;
    bool m_atOnce;
    std::size_t m_total;
    std::uint64_t m_bytes = 0;
    Clock::time_point m_start = Clock::now();
};

void ReportFailure(std::ostream& err, const RowCopyReport& report, bool dryRun) {
    err << kProgram << ": " << (dryRun ? "would not copy " : "cannot copy ")
        << QuotedMessage(report.sourcePath) << " to " << QuotedMessage(report.targetPath) << ": "
        << report.reason << '\n';
}

void ReportSkipped(std::ostream& err, const RowCopyReport& report) {
    err << kProgram << ": skipped " << QuotedMessage(report.sourcePath) << ": "
        << MessageText(report.reason) << '\n';
}

// A scraped gamelist may keep thousands of elements the user set: beyond these, only counted
// unless --verbose asks for each.
constexpr std::size_t kKeptShown = 10;

// The games of a gamelist whose media element the user set and the run kept, on `err`.
void ReportKeptMedia(std::ostream& err, const GamelistOutcome& gamelist, bool verbose) {
    if (gamelist.kept.empty()) {
        return;
    }
    err << kProgram << ": the gamelist " << QuotedMessage(gamelist.path) << " keeps "
        << Plural(gamelist.kept.size(), "media element", "media elements")
        << " the user set (--replace-gamelist-media replaces them):\n";
    const std::size_t shown = verbose ? gamelist.kept.size() : kKeptShown;
    for (const KeptMedia& kept :
         std::span(gamelist.kept).first(std::min(shown, gamelist.kept.size()))) {
        err << kProgram << ":   " << QuotedMessage(kept.rom) << " keeps its <" << kept.element
            << "> " << QuotedMessage(kept.value) << '\n';
    }
    if (gamelist.kept.size() > shown) {
        err << kProgram << ":   and " << gamelist.kept.size() - shown
            << " more (--verbose names each)\n";
    }
}

// The games of a gamelist whose entry, or one of whose elements, the run could not write.
void ReportRefused(std::ostream& err, const GamelistOutcome& gamelist) {
    for (const RefusedEntry& refused : gamelist.refused) {
        err << kProgram << ": the gamelist " << QuotedMessage(gamelist.path);
        if (refused.element.empty()) {
            err << " gets no entry for " << QuotedMessage(refused.rom);
        } else {
            err << " keeps the <" << refused.element << "> of " << QuotedMessage(refused.rom)
                << " as it is";
        }
        err << ": " << MessageText(refused.why) << '\n';
    }
}

// On `out`, where the gamelist was written: changed (with what a dry run would change), or
// pointing at the copies already.
void ReportWritten(std::ostream& out, const GamelistOutcome& gamelist, bool dryRun) {
    if (!gamelist.changed) {
        out << "gamelist already up to date: " << TerminalText(gamelist.path) << '\n';
        return;
    }
    const std::string_view done = gamelist.replaced ? "updated" : "written";
    out << "gamelist " << (dryRun ? "would be " : "") << done << ": "
        << TerminalText(gamelist.path);
    if (dryRun) {
        out << " (" << Plural(gamelist.gamesAdded, "game", "games") << " added, "
            << Plural(gamelist.elementsSet, "media element", "media elements") << " set)";
    }
    out << '\n';
}

// What became of the gamelist: on `out` where it was written, on `err` the media kept, the games
// refused, the versions set aside, what the journal could not note and why it was left as it
// was; false where it was left, a game refused or the journal not noted.
bool ReportGamelist(std::ostream& out, std::ostream& err, const GamelistOutcome& gamelist,
                    bool dryRun, Verbosity verbosity) {
    for (const std::string& setAside : gamelist.setAside) {
        err << kProgram << ": warning: another program saved the gamelist "
            << QuotedMessage(gamelist.path)
            << " twice while it was written; the version it saved before its last is kept as "
            << QuotedMessage(setAside) << '\n';
    }
    if (!gamelist.journalProblem.empty()) {
        err << kProgram << ": warning: the gamelist " << QuotedMessage(gamelist.path) << ": "
            << MessageText(gamelist.journalProblem) << '\n';
    }
    if (!gamelist.problem.empty()) {
        err << kProgram << ": warning: the gamelist " << QuotedMessage(gamelist.path)
            << " is left as it was: " << MessageText(gamelist.problem) << '\n';
        return false;
    }
    ReportRefused(err, gamelist);
    ReportKeptMedia(err, gamelist, verbosity == Verbosity::Verbose);
    if (gamelist.written && verbosity != Verbosity::Quiet) {
        ReportWritten(out, gamelist, dryRun);
    }
    return gamelist.refused.empty() && gamelist.journalProblem.empty();
}

void ReportReplaced(std::ostream& err, const CopySummary& summary, const JobCopies& copies,
                    bool dryRun) {
    const std::span<const std::string_view> romNames = copies.RomNames();
    const std::span<const CopyRow> rows = copies.Rows();
    for (const ReplacedCopy& replaced : summary.replaced) {
        err << kProgram << ": warning: " << QuotedMessage(replaced.targetPath)
            << " is the new name of " << QuotedMessage(romNames[replaced.earlierRow]) << " and of "
            << QuotedMessage(romNames[replaced.laterRow]) << "; the copy of "
            << QuotedMessage(rows[replaced.laterRow].source)
            << (dryRun ? " would replace" : " replaced") << " the copy of "
            << QuotedMessage(rows[replaced.earlierRow].source) << '\n';
    }
}

void ReportStop(std::ostream& err, const CopySummary& summary, const CliOptions& options,
                std::size_t rowCount, bool interrupted) {
    if (summary.destinationProblem) {
        err << kProgram << ": stopped: the destination folder "
            << QuotedMessage(*options.copyFolder) << " takes no more files ("
            << MessageText(*summary.destinationProblem) << "); " << summary.rowsNotTried << " of "
            << rowCount << " ROM files not tried\n";
    } else if (summary.processProblem) {
        err << kProgram << ": stopped: this program may open no more files ("
            << MessageText(*summary.processProblem) << "; see ulimit -n); " << summary.rowsNotTried
            << " of " << rowCount << " ROM files not tried\n";
    } else if (summary.journalProblem) {
        // No copy is named that the journal does not name: those named are in it.
        err << kProgram << ": stopped: " << MessageText(*summary.journalProblem) << "; "
            << summary.copied << " of " << rowCount << " ROM files copied"
            << (summary.copied > 0 ? " (the journal names them: they can be undone), " : ", ")
            << summary.rowsNotTried << " not tried\n";
    } else if (interrupted) {
        err << kProgram << ": interrupted after " << summary.rowsDone << " of " << rowCount
            << " ROM files\n";
    }
}

void WriteSummary(std::ostream& out, const CopySummary& summary, const CliOptions& options,
                  const CopyInput& input) {
    const auto line = [&](std::string_view label, std::size_t count) {
        out << std::left << std::setw(21) << label << std::right << std::setw(8) << count << '\n';
    };
    line(options.dryRun ? "would copy:" : "copied:", summary.copied);
    if (options.skipExisting) {
        line("skipped (existing):", summary.skippedExisting);
    } else {
        line(options.dryRun ? "would replace:" : "replaced (existing):", summary.replacedExisting);
    }
    line("skipped (no match):", summary.skippedNoMatch);
    if (input.copies.LaidOutBy() != Layout::Plain) {
        line("skipped (layout):", summary.skippedByLayout);
    }
    if (summary.converted > 0) {
        line(options.dryRun ? "would convert:" : "converted:", summary.converted);
    }
    if (summary.alreadyInPlace > 0) {
        line("already in place:", summary.alreadyInPlace);
    }
    line(options.dryRun ? "would fail:" : "failed:", summary.failures.size());
    if (summary.abandoned > 0) {
        line("not done:", summary.abandoned);
    }
    if (summary.rowsNotTried > 0) {
        line("not tried:", summary.rowsNotTried);
    }
    if (options.applyPlan) {
        line("refused (plan):", input.refusedRows);
    }
}

// Where the replaced files went, and how to take the run back.
void WriteUndoNote(std::ostream& out, const CopySummary& summary, RunJournal& journal) {
    if (summary.replacedExisting > 0 && journal.Keeper() != nullptr) {
        const KeepingPlace& place = journal.Keeper()->Place();
        out << summary.replacedExisting
            << (summary.replacedExisting == 1 ? " replaced file is" : " replaced files are");
        if (place.IsTrash()) {
            out << " in the trash (" << TerminalText(place.filesFolder) << ").\n";
        } else {
            out << " in the hidden folder " << TerminalText(place.filesFolder) << ": "
                << TerminalText(place.whyNotTrash) << ".\n";
        }
    }
    if (summary.copied > 0) {
        out << "To undo this run: " << kProgram << " --undo " << journal.Header().id << '\n';
    }
}

// From here on the memory freed goes back to the system at once, undoing main's wish to keep it:
// the conversions of pictures take turns within a budget of memory, which memory the allocator
// kept for later in each converting thread's arena would overrun unseen.
void GiveFreedMemoryBack() {
    constexpr int kLargestKept = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestKept);
    mallopt(M_TRIM_THRESHOLD, kLargestKept);
}

} // namespace

int RunCopies(const CliOptions& options, const CopyInput& input, std::ostream& out,
              std::ostream& err, bool showProgress) {
    const std::span<const CopyRow> rows = input.copies.Rows();
    const std::string& destFolder = *options.copyFolder;
    if (const auto error = DestinationFolderError(destFolder)) {
        err << kProgram << ": cannot copy into the destination folder " << QuotedMessage(destFolder)
            << ": " << MessageText(*error) << '\n';
        return kExitUsage;
    }
    const bool quiet = options.verbosity == Verbosity::Quiet;
    // A dry run says what it would copy unless told to be quiet; a real one when told to.
    const bool sayEachCopy = options.dryRun ? !quiet : options.verbosity == Verbosity::Verbose;
    const bool wantsProgress = options.progress.value_or(showProgress);
    ProgressLine progress(err, wantsProgress && !options.dryRun && !quiet, showProgress,
                          options.progress.value_or(false), rows.size());
    if (input.told != nullptr && !quiet) {
        out << ToldLine(*input.told) << '\n';
    }
    CopyControl control;
    control.onProgress = [&](const RowCopyReport& report) {
        if (report.status == CopyStatus::Failed) {
            progress.Clear();
            ReportFailure(err, report, options.dryRun);
        } else if (report.status == CopyStatus::SkippedByLayout && !quiet) {
            progress.Clear();
            ReportSkipped(err, report);
        } else if (report.status == CopyStatus::Copied && sayEachCopy) {
            progress.Clear();
            out << (rows[report.row].convertToPng ? "convert " : "")
                << TerminalText(report.sourcePath) << " → " << TerminalText(report.targetPath)
                << '\n';
        }
        progress.Follow(report);
    };
    control.cancelRequested = &g_stopRequested;
    control.abandonRequested = &g_abandonRequested;
    control.onWaiting = [&] {
        progress.Clear();
        err << kProgram << ": waiting for another run into " << QuotedMessage(destFolder)
            << " to finish...\n"
            << std::flush;
    };
    const StopSignalCatcher stopSignals;
    GiveFreedMemoryBack();
    CopyRunRequest request = input.copies.Request(destFolder, {.keepExisting = options.skipExisting,
                                                               .dryRun = options.dryRun,
                                                               .sourceFiles = input.sourceFiles,
                                                               .romFiles = input.romFiles,
                                                               .romNames = input.unlistedRomNames});
    request.replaceGamelistMedia = options.replaceGamelistMedia;
    const CopyRunResult run = RunCopy(request, control);
    if (run.journalProblem) {
        err << kProgram << ": " << MessageText(*run.journalProblem) << "; nothing was copied\n";
        return kExitFailure;
    }
    if (run.lockProblem) {
        err << kProgram << ": cannot copy: " << MessageText(*run.lockProblem) << '\n';
        return kExitFailure;
    }
    const CopySummary& summary = run.summary;
    progress.Clear();
    ReportReplaced(err, summary, input.copies, options.dryRun);
    // A signal during the last file stops nothing, but was still a request to stop: the exit
    // status says so, as a caller that sent it expects.
    const bool interrupted = summary.cancelled || StopSignalCatcher::Caught();
    ReportStop(err, summary, options, rows.size(), interrupted);
    if (!quiet) {
        WriteSummary(out, summary, options, input);
    }
    bool gamelistsDone = true;
    for (const GamelistOutcome& gamelist : run.gamelists) {
        gamelistsDone =
            ReportGamelist(out, err, gamelist, options.dryRun, options.verbosity) && gamelistsDone;
    }
    if (run.journal && !quiet) {
        WriteUndoNote(out, summary, *run.journal);
    }
    out.flush();
    if (interrupted) {
        return StopSignalCatcher::ExitStatus();
    }
    return summary.failures.empty() && !summary.journalProblem && input.refusedRows == 0 &&
                   gamelistsDone
               ? kExitSuccess
               : kExitFailure;
}

} // namespace tallowick::cli
