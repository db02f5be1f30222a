// SPDX-License-Identifier: MIT
// See pairing_file.h.
#include "collection/pairing_file.h"

#include "layouts/systems.h"
#include "output/text_encoders.h"

#include <set>

namespace tallowick {

namespace {

constexpr std::string_view kHeader =
    "# The pairing of a collection: system, media type, ROM folder, art folder, tab-separated.\n"
    "# Correct a line, remove it, or add one; lines starting with # are comments.\n";

// Splits at every tab and keeps empty fields: "a\t\tb" gives "a", "", "b", and a line without a
// tab gives one field. At the last field tab is npos, so tab - start wraps, but substr clamps the
// length to what is left.
std::vector<std::string_view> FieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// A media type's own name is tried before a folder name for it.
std::optional<MediaType> MediaOf(std::string_view name) {
    if (auto media = MediaTypeNamed(name)) {
        return media;
    }
    return MediaTypeOfFolder(name);
}

} // namespace

// A pair's line holds the system id and the media type name as they are, and both folders
// TSV-escaped. The unpaired folders follow as lines starting with '#', so reading the text back
// passes over them.
std::string PairingFileText(const CollectionPairing& pairing) {
    std::string text(kHeader);
    for (const CollectionPair& pair : pairing.pairs) {
        text += pair.system->id + '\t' + std::string(MediaTypeName(pair.media)) + '\t' +
                EscapeTsv(pair.romFolder) + '\t' + EscapeTsv(pair.artFolder) + '\n';
    }
    for (const UnpairedFolder& unpaired : pairing.unpaired) {
        text += "# unpaired: " + EscapeTsv(unpaired.folder) + ": " + unpaired.why + '\n';
    }
    return text;
}

PairingFileRead ReadPairingFile(std::string text, const SystemTable& systems) {
    PairingFileRead read;
    // The system and media type of each line accepted so far; the first line for a pair is kept,
    // and a later one is an error.
    std::set<std::pair<const System*, MediaType>> given;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a newline ends at text.size(); start then passes the size and the
        // loop ends.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        // A trailing carriage return is dropped so that files with CRLF line ends read the same.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Skipped lines are still counted above, so each error's number is the line's number in
        // the file.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) {
            continue;
        }
        const auto error = [&](std::string why) {
            read.errors.push_back("line " + std::to_string(lineNumber) + ": " + std::move(why));
        };
        const std::vector<std::string_view> fields = FieldsOf(line);
        if (fields.size() != 4) {
            error("expected a system, a media type, a ROM folder and an art folder, "
                  "tab-separated");
            continue;
        }
        const System* system = systems.Named(fields[0]);
        const std::optional<MediaType> media = MediaOf(fields[1]);
        // A folder comes back empty when one of its backslashes is followed by anything other than
        // t, n, r or another backslash, as the error below says.
        const auto romFolder = UnescapeTsvInPlace(text, fields[2]);
        const auto artFolder = UnescapeTsvInPlace(text, fields[3]);
        // Only the first check that fails reports, so a line gets at most one error.
        if (system == nullptr) {
            error("no system is known by the name '" + std::string(fields[0]) + "'");
        } else if (!media) {
            error("no media type is known by the name '" + std::string(fields[1]) + "'");
        } else if (!romFolder || !artFolder || romFolder->empty() || artFolder->empty()) {
            error("a folder is empty or holds a backslash not followed by t, n, r or another "
                  "backslash");
        } else if (!given.emplace(system, *media).second) {
            error("the " + std::string(MediaTypeName(*media)) + " of the system " + system->id +
                  " are paired twice");
        } else {
            read.pairs.push_back(
                {system, *media, std::string(*romFolder), std::string(*artFolder), 0, 0});
        }
    }
    // Lines that read well are kept even when other lines give errors; the caller gets both lists.
    return read;
}

} // namespace tallowick
