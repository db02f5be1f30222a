// SPDX-License-Identifier: MIT
// See collection_report.h.
#include "cli/collection_report.h"

#include "layouts/systems.h"
#include "output/text_encoders.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <string>
#include <vector>

namespace tallowick::cli {

namespace {

// Every report shows a null system as "?", so its row keeps a name in the System column or field.
std::string_view IdOf(const System* system) {
    return system != nullptr ? std::string_view(system->id) : std::string_view("?");
}

// The path passes through TerminalText before quoting, so the quotes wrap the text as the terminal
// shows it.
std::string Quoted(std::string_view path) {
    return "'" + TerminalText(path) + "'";
}

// A media type as the reports name it; none, for a system without art of any, as "-" in the
// table and an empty field in the list.
std::string_view MediaShown(const std::optional<MediaType>& media, std::string_view none) {
    return media ? MediaTypeName(*media) : none;
}

// Uncounted, the folder is printed bare; counted, 1 gives " (1 file)" and 3 gives " (3 files)".
std::string Counted(std::size_t files, bool counted) {
    return counted ? " (" + std::to_string(files) + (files == 1 ? " file)" : " files)") : "";
}

} // namespace

// A first pass over all pairs finds the widest system id and media name, so every pair's columns
// line up below one another.
void WritePairing(std::ostream& out, const CollectionPairing& pairing, bool counted) {
    std::size_t systemWidth = 0;
    std::size_t mediaWidth = 0;
    for (const CollectionPair& pair : pairing.pairs) {
        systemWidth = std::max(systemWidth, IdOf(pair.system).size());
        mediaWidth = std::max(mediaWidth, MediaTypeName(pair.media).size());
    }
    // The summary uses the singular for exactly one: 1 pair and 2 unpaired folders print "paired:
    // 1 pair of folders, 2 folders unpaired".
    out << "paired: " << pairing.pairs.size() << (pairing.pairs.size() == 1 ? " pair" : " pairs")
        << " of folders, " << pairing.unpaired.size() << " folder"
        << (pairing.unpaired.size() == 1 ? "" : "s") << " unpaired\n";
    for (const CollectionPair& pair : pairing.pairs) {
        // std::setw holds only for the next insertion, so it is set again for the media name.
        // std::right then puts the stream back to its default for the rest of the line.
        out << "  " << std::left << std::setw(static_cast<int>(systemWidth)) << IdOf(pair.system)
            << "  " << std::setw(static_cast<int>(mediaWidth)) << MediaTypeName(pair.media)
            << std::right << "  ROM folder " << Quoted(pair.romFolder)
            << Counted(pair.romFiles, counted) << ", art folder " << Quoted(pair.artFolder)
            << Counted(pair.artFiles, counted) << '\n';
    }
    for (const UnpairedFolder& folder : pairing.unpaired) {
        out << "unpaired: " << Quoted(folder.folder) << ": " << TerminalText(folder.why) << '\n';
    }
}

void WriteCoverage(std::ostream& out, std::span<const CoverageLine> lines) {
    constexpr std::array<std::string_view, 6> kHeader = {"System",  "Media",    "ROMs",
                                                         "Matched", "Doubtful", "Without art"};
    // The header, a row per line and the totals are all held as strings, so one pass can measure
    // every column before anything is written.
    std::vector<std::array<std::string, 6>> table;
    table.push_back({});
    std::ranges::copy(kHeader, table.back().begin());
    CoverageLine total;
    for (const CoverageLine& line : lines) {
        table.push_back({std::string(IdOf(line.system)), std::string(MediaShown(line.media, "-")),
                         std::to_string(line.roms), std::to_string(line.matched),
                         std::to_string(line.doubtful), std::to_string(line.withoutArt)});
        // Only the four counts are summed. The totals row names itself "total" and leaves Media
        // empty.
        total.roms += line.roms;
        total.matched += line.matched;
        total.doubtful += line.doubtful;
        total.withoutArt += line.withoutArt;
    }
    table.push_back({"total", "", std::to_string(total.roms), std::to_string(total.matched),
                     std::to_string(total.doubtful), std::to_string(total.withoutArt)});
    // Each width starts at zero and ends as its column's longest cell, header included. For
    // example, "Without art" makes that column 11 wide even when every count has one digit.
    std::array<std::size_t, 6> widths{};
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    for (const auto& row : table) {
        std::string text;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The names to the left, the counts to the right.
            const std::string padding(widths[c] - row[c].size(), ' ');
            // A count "42" in the 8-wide "Doubtful" column gets six spaces before it.
            text += c < 2 ? row[c] + padding : padding + row[c];
            // The last column is right-aligned and gets no separator, so no line ends in spaces.
            text += c + 1 < row.size() ? "  " : "";
        }
        out << text << '\n';
    }
}

void WriteMissingArt(std::ostream& out, std::span<const MissingArt> missing) {
    // The header is written even for an empty list, so the output is always a TSV with at least
    // its header line.
    out << "System\tMedia\tROM Name\n";
    for (const MissingArt& rom : missing) {
        // Only the ROM name is escaped. System ids and media names are written as they are.
        out << IdOf(rom.system) << '\t' << MediaShown(rom.media, "") << '\t'
            << EscapeTsv(rom.romName) << '\n';
    }
}

} // namespace tallowick::cli
