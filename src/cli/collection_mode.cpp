// SPDX-License-Identifier: MIT
// See collection_mode.h.
#include "cli/collection_mode.h"

#include "cli/collection_report.h"
#include "cli/copy_runner.h"
#include "cli/pairing_choice.h"
#include "cli/status_line.h"
#include "collection/collection_lookup.h"
#include "collection/collection_rows.h"
#include "collection/coverage.h"
#include "collection/pairing_file.h"
#include "formats/row_writer.h"
#include "jobs/copy_job.h"
#include "listing/file_listing.h"
#include "output/text_encoders.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tallowick::cli {

namespace {

// A file named "-" is standard output.
constexpr std::string_view kStandardOutput = "-";

// The progress of the lookups on stderr: pairs done of all, and ROM files. At a terminal, one
// line redrawn in place and wiped at the end; elsewhere, when asked for, a line every 5 s.
class LookupProgress {
public:
    LookupProgress(std::ostream& err, bool enabled, bool terminal)
        : m_line(err, terminal), m_enabled(enabled) {}
    LookupProgress(const LookupProgress&) = delete;
    LookupProgress& operator=(const LookupProgress&) = delete;
    ~LookupProgress() { Clear(); }

    void Show(const CollectionProgress& progress) {
        if (!m_enabled || !m_line.Due()) {
            return;
        }
        std::string line = "looking up: " + std::to_string(progress.pairsDone) + " of " +
                           std::to_string(progress.pairs) + " pairs";
        // The files of a pairing read from a file are not counted before they are looked up.
        if (progress.romFiles > 0) {
            line += ", " + std::to_string(progress.romFilesDone) + " of " +
                    std::to_string(progress.romFiles) + " ROM files";
        }
        m_line.Show(line);
    }

    void Clear() { m_line.Clear(); }

private:
    StatusLine m_line;
    bool m_enabled;
};

// Writes `write`'s text to the file `path`, or to `out` for "-"; false, said on `err`, when it
// cannot be written.
template <typename Write>
bool WriteToFile(const std::string& path, std::ostream& out, std::ostream& err, Write write) {
    if (path == kStandardOutput) {
        write(out);
        return true;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        write(file);
        file.flush();
    }
    if (!file) {
        err << kProgram << ": cannot write " << QuotedMessage(path) << '\n';
        return false;
    }
    return true;
}

// The rows of every lookup, for the coverage; the lookups keep theirs.
std::vector<std::vector<ResultRow>> RowsPerPair(const std::vector<FolderLookup>& lookups) {
    std::vector<std::vector<ResultRow>> rows;
    rows.reserve(lookups.size());
    for (const FolderLookup& lookup : lookups) {
        rows.push_back(lookup.rows);
    }
    return rows;
}

// Says what of each pair's folders could not be read, a ROM folder's once for all its pairs;
// false when some could not.
bool ReportLookupProblems(std::span<const CollectionPair> pairs,
                          const std::vector<FolderLookup>& lookups, std::ostream& err) {
    bool whole = true;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        const FolderLookup& lookup = lookups[i];
        ReportListingProblems(lookup.sourceProblems, err);
        if (!RomFolderOfAnEarlierPair(pairs, i)) {
            ReportListingProblems(lookup.romProblems, err);
        }
        whole = whole && lookup.sourceProblems.empty() && lookup.romProblems.empty();
    }
    return whole;
}

// Says which folders the pairing could not read, the art roots aside (said already); false when
// some could not be read.
bool ReportUnreadFolders(const CliOptions& options, const CollectionPairing& pairing,
                         std::ostream& err) {
    bool whole = true;
    for (const UnpairedFolder& folder : pairing.unpaired) {
        if (folder.kind != UnpairedFolder::Kind::CannotBeRead) {
            continue;
        }
        whole = false;
        if (std::find(options.artRoots.begin(), options.artRoots.end(), folder.folder) ==
            options.artRoots.end()) {
            err << kProgram << ": " << QuotedMessage(folder.folder) << ' '
                << MessageText(folder.why) << '\n';
        }
    }
    return whole;
}

// The coverage and the list of ROMs without art, as the options ask: the pairs' rows and every
// ROM of the folders left without art. False when the list cannot be written.
bool WriteReports(const CliOptions& options, std::span<const CollectionPair> pairs,
                  const std::vector<FolderLookup>& lookups, const CollectionPairing& pairing,
                  ListedFolders& listed, std::ostream& out, std::ostream& err) {
    if (!options.coverage && !options.missingFile) {
        return true;
    }
    const std::vector<std::vector<ResultRow>> rowsPerPair = RowsPerPair(lookups);
    const std::vector<FolderLookup> withoutArt =
        LookUpWithoutArt(pairing.withoutArt, LookupOptions{.match = options.match}, &listed);
    const std::vector<std::vector<ResultRow>> rowsWithoutArt = RowsPerPair(withoutArt);
    if (options.coverage) {
        std::vector<CoverageLine> lines = CoverageOf(pairs, rowsPerPair);
        std::ranges::copy(CoverageOf(pairing.withoutArt, rowsWithoutArt),
                          std::back_inserter(lines));
        WriteCoverage(out, lines);
    }
    if (!options.missingFile) {
        return true;
    }
    return WriteToFile(*options.missingFile, out, err, [&](std::ostream& file) {
        std::vector<MissingArt> missing = MissingArtOf(pairs, rowsPerPair);
        std::ranges::copy(MissingArtOf(pairing.withoutArt, rowsWithoutArt),
                          std::back_inserter(missing));
        WriteMissingArt(file, missing);
    });
}

// The collection's copies as the options lay them out.
CollectionCopies CopiesOf(const CliOptions& options, std::span<const CollectionPair> pairs) {
    return {.layout = options.layout.value_or(Layout::Plain),
            .maxWidth = options.maxWidth,
            .pairs = pairs,
            .journalArtFolder = std::string(JournalArtFolder(options, pairs))};
}

// Copies the rows in one run for the whole collection.
int CopyCollection(const CliOptions& options, std::span<const CollectionPair> pairs,
                   const FolderLookup& joined, std::ostream& out, std::ostream& err,
                   const Terminals& terminals) {
    const JobCopies copies(CopiesOf(options, pairs), joined.rows);
    return RunCopies(
        options, {.copies = copies, .sourceFiles = joined.sourcePaths, .romFiles = joined.romPaths},
        out, err, terminals.err);
}

// Lists the rows, each with its system, media type and target.
void ListCollection(const CliOptions& options, std::span<const CollectionPair> pairs,
                    std::span<const ResultRow> rows, std::ostream& out,
                    const Terminals& terminals) {
    const Layout layout = options.layout.value_or(Layout::Plain);
    const JobCopies copies(CopiesOf(options, pairs), rows);
    std::vector<std::string> targets;
    targets.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        targets.push_back(copies.Target(i));
    }
    // Each row carries its own system and media type.
    const LayoutExtras extras{
        .targets = targets, .layout = LayoutName(layout), .system = {}, .media = {}};
    WriteRows(out, rows, options.format,
              RowFormatOptions{.toTerminal = terminals.out,
                               .candidates = options.match.candidates,
                               .matchField = SaysHowRowsMatched(options.match.mode),
                               .tableWidth = terminals.out ? terminals.width : 0,
                               .layout = &extras});
}

} // namespace

int RunCollectionMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                      const Terminals& terminals, RunLeftovers* leftovers) {
    // The folders the pairing reads are read once: their lookups take the listings.
    ListedFolders listed;
    std::optional<CollectionPairing> pairing =
        PairingOf(options, err, options.writePairing ? nullptr : &listed);
    if (!pairing) {
        return kExitUsage;
    }
    // An art root that cannot be read leaves its pairs out; the others are looked up.
    bool rootsRead = true;
    for (const std::string& root : options.artRoots) {
        if (const auto error = FolderAccessError(root)) {
            err << kProgram << ": cannot read the art root " << QuotedMessage(root) << ": "
                << *error << "; the other roots are paired without it\n";
            rootsRead = false;
        }
    }
    rootsRead = ReportUnreadFolders(options, *pairing, err) && rootsRead;
    if (options.writePairing) {
        return WriteToFile(*options.writePairing, out, err,
                           [&](std::ostream& file) { file << PairingFileText(*pairing); }) &&
                       rootsRead
                   ? kExitSuccess
                   : kExitFailure;
    }
    const bool quiet = options.verbosity == Verbosity::Quiet;
    // Before any lookup; where stdout carries the rows, beside them.
    if (!quiet) {
        WritePairing(options.copyFolder ? out : err, *pairing, !options.pairingFile);
    }
    const std::vector<CollectionPair>& pairs = pairing->pairs;
    if (pairs.empty()) {
        err << kProgram
            << ": no folder of the art roots pairs with a ROM folder: nothing to "
               "look up\n";
        WriteReports(options, pairs, {}, *pairing, listed, out, err);
        return kExitFailure;
    }
    std::vector<FolderLookup> lookups;
    {
        LookupProgress progress(err, !quiet && options.progress.value_or(terminals.err),
                                terminals.err);
        lookups = LookUpCollection(
            pairs, LookupOptions{.match = options.match},
            CollectionLookupControl{
                .onProgress = [&](const CollectionProgress& done) { progress.Show(done); }},
            &listed);
    }
    const bool listedWhole = ReportLookupProblems(pairs, lookups, err);
    int status = WriteReports(options, pairs, lookups, *pairing, listed, out, err) ? kExitSuccess
                                                                                   : kExitFailure;
    FolderLookup joined = JoinedLookup(pairs, lookups);
    if (options.copyFolder) {
        status = std::max(status, CopyCollection(options, pairs, joined, out, err, terminals));
    } else if (!options.coverage && options.missingFile != kStandardOutput) {
        // Standard output carries one text: the coverage or the missing list takes the
        // listing's place.
        ListCollection(options, pairs, joined.rows, out, terminals);
    }
    if (leftovers != nullptr) {
        leftovers->lookup = std::move(joined);
    }
    return status == kExitSuccess && !(listedWhole && rootsRead) ? kExitFailure : status;
}

} // namespace tallowick::cli
