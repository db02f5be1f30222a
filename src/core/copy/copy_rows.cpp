// SPDX-License-Identifier: MIT
// The loop as a pipeline of batches: copies written, made durable together on a second thread,
// then named, with sources read ahead and open files kept in bounds; see copy_rows.h.
#include "copy/copy_rows.h"

#include "copy/conversion_budget.h"
#include "copy/file_copy.h"
#include "copy/picture_conversion.h"
#include "copy/process_limits.h"
#include "files/file_size_signal.h"
#include "files/folders_below.h"
#include "pictures/file_kinds.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"
#include "runs/run_journal.h"

#include <algorithm>
#include <fcntl.h>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace tallowick {

namespace {

// A batch's copies are written, made durable together and only then named: the fewer batches,
// the fewer syncs of the file system, each of which costs a commit of its journal however little
// it holds. The first batch is small, so that the first copy is named soon; each one after may
// grow fourfold, up to the largest, which bounds the open files, the memory the waiting copies
// take and the dirty pages written by one sync. Two batches are in hand at a time: one made
// durable while the next is written.
struct BatchBounds {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};
constexpr BatchBounds kFirstBatch{64, std::uint64_t{64} << 20};
constexpr BatchBounds kLargestBatch{8192, std::uint64_t{1} << 30};
constexpr std::size_t kBatchGrowth = 4;
// Rows whose sources are read ahead of the copy: enough to keep the disk busy with reads.
constexpr std::size_t kRowsReadAhead = 32;
// Pictures converted ahead of the copy at a time: one for each core, and one more to have one
// ready when the copy comes to it. Each holds its PNG in memory until it is written.
const std::size_t kConversionsAhead = std::max(2U, std::thread::hardware_concurrency()) + 1;
// Rows that prepare no copy (a dry run, rows without a match, refusals) still take memory each
// while the batch waits; a batch of the most copies takes as many rows again besides.
constexpr std::size_t kBatchRows = 2 * kLargestBatch.files;

// Descriptors kept free of the batches: a copy's source while it is written, the stretches
// waiting for their write-out, and whatever other threads of the program open meanwhile.
constexpr std::size_t kSpareDescriptors = 32;
// Two batches are in hand at a time, each holding a descriptor per copy.
constexpr std::size_t kDescriptorsWanted = 2 * kLargestBatch.files + kSpareDescriptors;

bool IsSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load();
}

bool StoppedByAProblem(const CopySummary& summary) {
    return summary.destinationProblem || summary.processProblem || summary.journalProblem;
}

// One row of a batch: what became of it, or the copy it waits with.
struct BatchRow {
    std::size_t index = 0;
    std::string_view newName; ///< the row's own, which outlives the run
    bool converted = false;   ///< its copy is its source converted
    std::string sourcePath;
    std::string targetPath;
    /// How the row ended (without a match until it is prepared), or where its copy waits among
    /// the batch's copies until it is named.
    std::variant<CopyOutcome, std::size_t> state = CopyOutcome::NoMatch();
};

// One run of the loop: the folders, the options and what has been done so far.
class CopyRun {
public:
    /// Copies into `destFolder`, or into the folder `below` it when one is given.
    CopyRun(std::string_view sourceFolder, std::string_view destFolder,
            std::optional<FolderBelowDestination> below, const CopyOptions& options,
            const CopyControl& control, CopySummary& summary)
        : m_sourceFolder(sourceFolder), m_destFolder(destFolder), m_options(options),
          m_control(control), m_copier(MakeCopier(std::move(below))), m_summary(summary) {
        struct stat destInfo {};
        if (!m_destFolder.empty() && stat(m_destFolder.c_str(), &destInfo) == 0) {
            m_destDevice = destInfo.st_dev;
        }
        if (sourceFolder.empty()) {
            m_folderProblem = "no source folder was given";
        } else if (destFolder.empty()) {
            m_folderProblem = "no destination folder was given";
        }
    }

    /// Copies every row, in batches: the copies of one batch are written, then made durable on
    /// a thread of their own while the next batch is written, then named in order. Each row is
    /// told to `onProgress` once it is done: a copy once it has its name.
    /// The rows copied are those of `order`, in its order.
    void CopyAll(std::span<const CopyRow> rows, std::span<const std::size_t> order) {
        std::optional<std::vector<BatchRow>> inFlight;
        std::future<std::vector<CopyStep<DurableCopy>>> durable;
        std::size_t next = 0;
        while (next < order.size() && !Stopping()) {
            Batch batch = Gather(rows, order, next);
            std::string records = JournalLines(batch);
            if (inFlight) {
                NameAndReport(*inFlight, durable.get());
            }
            inFlight = std::move(batch.rows);
            // The task owns the batch's copies until it gives them back durable, with the
            // journal's records of them.
            durable = std::async(std::launch::async, [this, copies = std::move(batch.prepared),
                                                      lines = std::move(records)]() mutable {
                RunJournal* journal = m_options.journal;
                if (journal == nullptr) {
                    return m_copier->MakeDurable(std::move(copies));
                }
                // Where one sync of the destination's file system puts the batch on disk, it
                // takes the journal's records along; else they are synced on their own.
                const bool sameFileSystem = journal->Device() == m_destDevice;
                journal->Write(std::move(lines), !sameFileSystem);
                return m_copier->MakeDurable(std::move(copies), [journal, sameFileSystem] {
                    if (sameFileSystem) {
                        journal->Sync();
                    }
                });
            });
        }
        if (inFlight) {
            NameAndReport(*inFlight, durable.get());
        }
    }

    ~CopyRun() { m_stopConversions = true; }
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;

    bool Stopping() const {
        return StoppedByAProblem(m_summary) || IsSet(m_control.cancelRequested) ||
               IsSet(m_control.abandonRequested);
    }

private:
    std::unique_ptr<FileCopier> MakeCopier(std::optional<FolderBelowDestination> below) const {
        if (below) {
            return std::make_unique<FileCopier>(m_sourceFolder, std::move(*below), m_options,
                                                m_control.abandonRequested);
        }
        return std::make_unique<FileCopier>(m_sourceFolder, m_destFolder, m_options,
                                            m_control.abandonRequested);
    }

    // The rows of one batch and the copies they wait with.
    struct Batch {
        std::vector<BatchRow> rows;
        std::vector<PreparedCopy> prepared;
    };

    // Prepares the rows of `order` from `next` on, as many as one batch takes, and moves `next`
    // past them; the batch after may be larger.
    Batch Gather(std::span<const CopyRow> rows, std::span<const std::size_t> order,
                 std::size_t& next) {
        Batch batch;
        std::uint64_t bytes = 0;
        while (next < order.size() && batch.prepared.size() < m_bounds.files &&
               bytes < m_bounds.bytes && batch.rows.size() < kBatchRows && !Stopping()) {
            ReadAheadOf(rows, order, next);
            const std::size_t index = order[next];
            batch.rows.push_back(Prepare(index, rows[index], batch.prepared));
            if (Waits(batch.rows.back())) {
                bytes += batch.prepared.back().Bytes();
            }
            ++next;
        }
        m_bounds.files = std::min(m_bounds.files * kBatchGrowth, m_batchFilesAllowed);
        m_bounds.bytes = std::min(m_bounds.bytes * kBatchGrowth, kLargestBatch.bytes);
        return batch;
    }

    // Has the sources of the rows a little ahead of `next` read into memory while the rows
    // before them are copied, so that the disk has several reads in hand, not one at a time;
    // and the pictures among them converted, as many at a time as there are cores.
    void ReadAheadOf(std::span<const CopyRow> rows, std::span<const std::size_t> order,
                     std::size_t next) {
        const std::size_t end = std::min(order.size(), next + kRowsReadAhead);
        for (m_readAhead = std::max(m_readAhead, next); m_readAhead < end; ++m_readAhead) {
            const std::size_t index = order[m_readAhead];
            const CopyRow& row = rows[index];
            if (ReadsPicture(row)) {
                if (m_conversions.size() >= kConversionsAhead) {
                    return; // the next call goes on from this row
                }
                StartConversion(index, row);
            } else if (!row.source.empty() && row.skipped.empty()) {
                m_copier->ReadAhead(row.source, row.newName);
            }
        }
    }

    // Whether the row's source is a picture to read before its copy: one to convert, or one
    // copied as it is for a front end, which must decode as its name says. A dry run reads
    // only their headers, in the loop.
    bool ReadsPicture(const CopyRow& row) const {
        return (row.convertToPng || row.keptPicture) && !m_options.dryRun && !row.source.empty() &&
               row.skipped.empty() && !m_folderProblem && !PlainFileNameError(row.source);
    }

    // The budget's place is taken here, in the order the loop takes the results.
    void StartConversion(std::size_t index, const CopyRow& row) {
        m_conversions.emplace(
            index,
            std::async(std::launch::async, [this, folder = m_copier->SourceFolder(),
                                            name = std::string(row.source),
                                            convert = row.convertToPng,
                                            extension = LowerExtensionOf(row.newName),
                                            share = ConversionBudget::Shared().Queue()]() mutable {
                const PictureRequest request{convert, extension, m_options.maxPictureWidth};
                return ConvertPicture(folder, name, request, std::move(share), &m_stopConversions);
            }));
    }

    // The row's source converted, waited for.
    ConvertedPicture TakeConversion(std::size_t index, const CopyRow& row) {
        auto found = m_conversions.find(index);
        if (found == m_conversions.end()) {
            StartConversion(index, row);
            found = m_conversions.find(index);
        }
        ConvertedPicture converted = found->second.get();
        m_conversions.erase(found);
        return converted;
    }

    // The journal's records of the copies a batch waits with.
    std::string JournalLines(const Batch& batch) const {
        if (m_options.journal == nullptr) {
            return {};
        }
        std::vector<CopyRecord> records;
        for (const BatchRow& row : batch.rows) {
            if (Waits(row)) {
                records.push_back(batch.prepared[std::get<std::size_t>(row.state)].Record());
                records.back().source = row.sourcePath;
            }
        }
        return RunJournal::Lines(records);
    }

    // Names the batch's durable copies in order and reports every row. Asked to stop before
    // the naming began (while copies were written), the copies written are the files in hand
    // and get their names; asked while they get their names, the rest are dropped with all
    // later ones (unnamed, they leave nothing behind); asked a second time, all that is in hand
    // is given up.
    void NameAndReport(std::vector<BatchRow>& rows, std::vector<CopyStep<DurableCopy>> durable) {
        // No copy is named that its journal may not name.
        if (m_options.journal != nullptr && m_options.journal->Error() != 0) {
            m_summary.journalProblem = m_options.journal->WriteProblem();
            m_droppedOnStop = true;
        }
        const bool stopBeforeNaming = Stopping();
        std::size_t named = 0;
        for (BatchRow& row : rows) {
            const bool waited = Waits(row);
            if (waited && !IsSet(m_control.abandonRequested) &&
                (m_droppedOnStop || (Stopping() && !stopBeforeNaming))) {
                m_droppedOnStop = true;
                break;
            }
            if (waited) {
                row.state = Name(std::move(durable[std::get<std::size_t>(row.state)]));
                named += std::get<CopyOutcome>(row.state).status == CopyStatus::Copied ? 1 : 0;
            }
            const CopyOutcome& outcome = std::get<CopyOutcome>(row.state);
            Report(row, outcome);
            if (waited && NoteStop(outcome)) {
                m_droppedOnStop = true;
                break;
            }
        }
        if (named > 0) {
            m_copier->SyncDestinationFolder();
        }
    }

    // The outcome of a copy that waited for its name: given up when asked to stop at once, as
    // it failed to be made durable, or named.
    CopyOutcome Name(CopyStep<DurableCopy> step) {
        if (IsSet(m_control.abandonRequested)) {
            return CopyOutcome::Abandoned();
        }
        if (auto* failed = std::get_if<CopyOutcome>(&step)) {
            return std::move(*failed);
        }
        return m_copier->Publish(std::get<DurableCopy>(std::move(step)));
    }

    static bool Waits(const BatchRow& row) {
        return std::holds_alternative<std::size_t>(row.state);
    }

    BatchRow Prepare(std::size_t index, const CopyRow& row, std::vector<PreparedCopy>& prepared) {
        BatchRow batchRow;
        batchRow.index = index;
        if (row.source.empty()) {
            return batchRow;
        }
        batchRow.sourcePath = JoinPath(m_sourceFolder, row.source);
        if (!row.skipped.empty()) {
            batchRow.state = CopyOutcome::NoPlace(std::string(row.skipped));
            return batchRow;
        }
        batchRow.newName = row.newName;
        batchRow.targetPath = JoinPath(JoinPath(m_destFolder, row.folder), row.newName);
        if (auto refusal = RowRefusal(row)) {
            batchRow.state = std::move(*refusal);
            return batchRow;
        }
        batchRow.converted = row.convertToPng;
        CopyStep<PreparedCopy> result = PrepareCopy(index, row, batchRow.converted);
        if (auto* copy = std::get_if<PreparedCopy>(&result)) {
            batchRow.state = prepared.size();
            prepared.push_back(std::move(*copy));
        } else {
            batchRow.state = std::get<CopyOutcome>(std::move(result));
        }
        const auto* outcome = std::get_if<CopyOutcome>(&batchRow.state);
        if (m_options.keepExisting &&
            (outcome == nullptr || outcome->status == CopyStatus::Copied)) {
            m_claimed.insert(row.newName);
        }
        if (outcome != nullptr) {
            NoteStop(*outcome);
        }
        return batchRow;
    }

    // The row's copy prepared; `converted` is set where a picture kept as it is must be
    // converted after all (it holds another format than its name says).
    CopyStep<PreparedCopy> PrepareCopy(std::size_t index, const CopyRow& row, bool& converted) {
        if (m_options.dryRun) {
            return DryRunCopy(row, converted);
        }
        if (!ReadsPicture(row)) {
            return m_copier->Prepare(row.source, row.newName);
        }
        ConvertedPicture picture = TakeConversion(index, row);
        if (picture.failure) {
            return std::move(*picture.failure);
        }
        if (!picture.Converted()) {
            return m_copier->Prepare(row.source, row.newName);
        }
        converted = true;
        return m_copier->PrepareWritten(
            row.newName,
            {.content = picture.png, .madeFrom = picture.source, .leftWhenHeld = true});
    }

    // A dry run's answer for the row: the copier's checks, then, for a picture, whether it
    // decodes as the real run would ask it to.
    CopyStep<PreparedCopy> DryRunCopy(const CopyRow& row, bool& converted) {
        CopyStep<PreparedCopy> step = m_copier->Prepare(row.source, row.newName);
        const auto* outcome = std::get_if<CopyOutcome>(&step);
        if (outcome == nullptr || outcome->status != CopyStatus::Copied ||
            !(row.convertToPng || row.keptPicture)) {
            return step;
        }
        const PictureCheck check =
            CheckPicture(m_copier->SourceFolder(), std::string(row.source),
                         {row.convertToPng, LowerExtensionOf(row.newName), 0});
        if (check.failure) {
            return *check.failure;
        }
        converted = converted || check.converts;
        return step;
    }

    // Records why the loop must stop after `outcome`, if it must; true when it must.
    bool NoteStop(const CopyOutcome& outcome) {
        switch (outcome.reach) {
        case FailureReach::ThisCopy:
            return false;
        case FailureReach::Destination:
            m_summary.destinationProblem = outcome.reason;
            return true;
        case FailureReach::Process:
            m_summary.processProblem = outcome.reason;
            return true;
        }
        return false;
    }

    // Why the row is not copied before any file is looked at, or nothing.
    std::optional<CopyOutcome> RowRefusal(const CopyRow& row) const {
        if (m_folderProblem) {
            return CopyOutcome::Failed(*m_folderProblem);
        }
        // The source comes from the source listing, but a row is only data: a name that
        // leads out of the source folder is not read.
        if (const auto problem = PlainFileNameError(row.source)) {
            return CopyOutcome::Failed("the closest match cannot be used: " + *problem);
        }
        // A target that an earlier row of this run copies to is kept like any existing one.
        // Decided here, so that a dry run, which writes nothing, gives the same answer as the
        // real run.
        if (m_options.keepExisting && m_claimed.contains(row.newName)) {
            return CopyOutcome::KeptExisting();
        }
        return std::nullopt;
    }

    void Report(const BatchRow& row, const CopyOutcome& outcome) {
        if (outcome.status == CopyStatus::Copied) {
            NoteWritten(row.index, row.newName, row.targetPath, outcome.replacedExisting);
            m_summary.converted += row.converted ? 1 : 0;
        } else if (outcome.status == CopyStatus::AlreadyInPlace) {
            // The target is this row's copy as much as one written: a later row that replaces
            // it is said to.
            m_writtenBy.try_emplace(row.newName, row.index);
        }
        Count(row.index, outcome, row.sourcePath, row.targetPath);
        if (m_control.onProgress) {
            m_control.onProgress({row.index, m_summary.rowsDone, outcome.status, row.sourcePath,
                                  row.targetPath, outcome.reason});
        }
    }

    void NoteWritten(std::size_t index, std::string_view newName, const std::string& targetPath,
                     bool replacedExisting) {
        const auto [earlier, isFirst] = m_writtenBy.try_emplace(newName, index);
        if (!isFirst) {
            m_summary.replaced.push_back({targetPath, earlier->second, index});
            earlier->second = index;
        } else if (replacedExisting) {
            ++m_summary.replacedExisting;
        }
    }

    void Count(std::size_t index, const CopyOutcome& outcome, const std::string& sourcePath,
               const std::string& targetPath) {
        switch (outcome.status) {
        case CopyStatus::Copied:
            ++m_summary.copied;
            break;
        case CopyStatus::SkippedNoMatch:
            ++m_summary.skippedNoMatch;
            break;
        case CopyStatus::SkippedByLayout:
            ++m_summary.skippedByLayout;
            break;
        case CopyStatus::SkippedExisting:
            ++m_summary.skippedExisting;
            break;
        case CopyStatus::AlreadyInPlace:
            ++m_summary.alreadyInPlace;
            break;
        case CopyStatus::Failed:
            m_summary.failures.push_back({index, sourcePath, targetPath, outcome.reason});
            break;
        case CopyStatus::Abandoned:
            ++m_summary.abandoned;
            return;
        }
        ++m_summary.rowsDone;
    }

    std::string m_sourceFolder;
    std::string m_destFolder;
    CopyOptions m_options;
    const CopyControl& m_control;
    /// Before the copier, whose guard sizes by it.
    detail::OpenFileLimitRaised m_openFileLimitRaised{kDescriptorsWanted};
    std::unique_ptr<FileCopier> m_copier;
    std::size_t m_readAhead = 0; ///< the first row whose source is not read ahead yet
    std::size_t m_batchFilesAllowed =
        detail::BatchFilesAllowed(kLargestBatch.files, kSpareDescriptors);
    BatchBounds m_bounds{std::min(kFirstBatch.files, m_batchFilesAllowed), kFirstBatch.bytes};
    dev_t m_destDevice = 0;       ///< the destination's file system
    bool m_droppedOnStop = false; ///< copies went unnamed on a stop: none is named after them
    std::optional<std::string> m_folderProblem; ///< fails every row that has a match
    /// New Names copied to in this run, with keepExisting only; the rows outlive the run.
    std::unordered_set<std::string_view> m_claimed;
    std::unordered_map<std::string_view, std::size_t> m_writtenBy; ///< New Name → last row
    detail::FileSizeSignalIgnored m_fileSizeSignalIgnored;
    CopySummary& m_summary;
    /// Set when the run ends, so that conversions still waiting for memory give up.
    std::atomic<bool> m_stopConversions = false;
    /// Conversions started ahead of their rows, by row; last, so that they end before the
    /// copier they read through goes.
    std::unordered_map<std::size_t, std::future<ConvertedPicture>> m_conversions;
};

// The rows of one source folder and one destination folder, copied by one copier.
struct RowGroup {
    std::string_view sourceFolder; ///< empty for the run's
    std::string_view folder;       ///< below the destination; empty for the destination itself
    std::vector<std::size_t> rows;
};

// The rows' indices, group by group in the order the groups first come, each group's rows in
// their order.
std::vector<RowGroup> RowGroups(std::span<const CopyRow> rows) {
    std::vector<RowGroup> groups;
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> groupIndex;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto [found, isNew] =
            groupIndex.try_emplace({rows[i].sourceFolder, rows[i].folder}, groups.size());
        if (isNew) {
            groups.push_back({rows[i].sourceFolder, rows[i].folder, {}});
        }
        groups[found->second].rows.push_back(i);
    }
    return groups;
}

// Opens the folder below the destination, making it and the folders on the way where missing
// (not in a dry run). The folders made are recorded in the journal, for the undo to take away,
// and their entries put on disk before any copy in them is named.
FolderBelowDestination OpenDestinationBelow(int destination, std::string_view folder,
                                            const CopyOptions& options) {
    FolderBelow below = OpenFolderBelow(destination, folder, !options.dryRun);
    if (!below.made.empty()) {
        if (options.journal != nullptr) {
            options.journal->Write(RunJournal::FolderLines(below.made), false);
        }
        for (const std::string& made : below.made) {
            const std::size_t slash = made.rfind('/');
            if (slash == std::string::npos) {
                fsync(destination);
            } else {
                fsync(OpenFolderBelow(destination, made.substr(0, slash), false).folder.Get());
            }
        }
    }
    return {std::move(below.folder), below.error, std::string(folder)};
}

} // namespace

CopySummary CopyRows(std::span<const CopyRow> rows, std::string_view sourceFolder,
                     std::string_view destFolder, const CopyOptions& options,
                     const CopyControl& control) {
    CopySummary summary;
    const auto stopped = [&] {
        return StoppedByAProblem(summary) || IsSet(control.cancelRequested) ||
               IsSet(control.abandonRequested);
    };
    const FileDescriptor destination(destFolder.empty() ? -1
                                                        : open(std::string(destFolder).c_str(),
                                                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int destinationError = destination.IsOpen() ? 0 : destFolder.empty() ? ENOENT : errno;
    for (const RowGroup& group : RowGroups(rows)) {
        if (stopped()) {
            break;
        }
        std::optional<FolderBelowDestination> below;
        if (!group.folder.empty()) {
            below = destination.IsOpen()
                        ? OpenDestinationBelow(destination.Get(), group.folder, options)
                        : FolderBelowDestination{FileDescriptor(), destinationError,
                                                 std::string(group.folder)};
        }
        const std::string_view groupSource =
            group.sourceFolder.empty() ? sourceFolder : group.sourceFolder;
        CopyRun(groupSource, destFolder, std::move(below), options, control, summary)
            .CopyAll(rows, group.rows);
    }
    summary.cancelled = !StoppedByAProblem(summary) &&
                        (IsSet(control.cancelRequested) || IsSet(control.abandonRequested)) &&
                        summary.rowsDone < rows.size();
    summary.rowsNotTried = rows.size() - summary.rowsDone - summary.abandoned;
    return summary;
}

} // namespace tallowick
