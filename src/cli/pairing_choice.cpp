// SPDX-License-Identifier: MIT
// The pairing read or made, and the art folder a journal names; see pairing_choice.h.
#include "cli/pairing_choice.h"

#include "cli/cli_common.h"
#include "collection/pairing_file.h"
#include "files/file_text.h"
#include "layouts/systems.h"
#include "output/text_encoders.h"

#include <string>
#include <variant>

namespace tallowick::cli {

namespace {

// The most bytes a pairing file may hold: a line per pair of a few hundred.
constexpr std::uint64_t kLargestPairingFile = 16 * kMebibyte;

} // namespace

std::optional<CollectionPairing> PairingOf(const CliOptions& options, std::ostream& err,
                                           ListedFolders* listed) {
    // Without --pairing, the ROM root is checked first, and CheckFolderReadable reports its
    // failure on err; the art roots go on to PairCollection without a check here.
    if (!options.pairingFile) {
        if (!CheckFolderReadable(options.romRoot, "ROM root", err)) {
            return std::nullopt;
        }
        return PairCollection(BuiltInSystems(), options.romRoot, options.artRoots, listed,
                              options.layout);
    }
    const std::string& path = *options.pairingFile;
    // ReadRegularFile gives either the whole text or an UnreadText, which UnreadTextReason puts
    // into words naming the file as a pairing.
    auto read = ReadRegularFile(path, kLargestPairingFile);
    if (const auto* unread = std::get_if<UnreadText>(&read)) {
        err << kProgram << ": " << QuotedMessage(path) << ' '
            << UnreadTextReason(*unread, "a pairing") << '\n';
        return std::nullopt;
    }
    PairingFileRead pairing =
        ReadPairingFile(std::get<std::string>(std::move(read)), BuiltInSystems());
    for (const std::string& error : pairing.errors) {
        err << kProgram << ": " << MessageText(path) << ": " << MessageText(error) << '\n';
    }
    // Every error is printed before refusing, so one run names all the lines to correct; a file
    // with any error gives no pairing at all, not its good pairs.
    if (!pairing.errors.empty()) {
        err << kProgram
            << ": the pairing file holds errors: correct the lines named and run "
               "again\n";
        return std::nullopt;
    }
    // A pairing file names only pairs, so nothing is left unpaired.
    return CollectionPairing{.pairs = std::move(pairing.pairs), .unpaired = {}};
}

std::string_view JournalArtFolder(const CliOptions& options,
                                  std::span<const CollectionPair> pairs) {
    // With no art root given, pairs must hold at least one pair, since front() of an empty span is
    // undefined.
    return options.artRoots.empty() ? std::string_view(pairs.front().artFolder)
                                    : std::string_view(options.artRoots.front());
}

} // namespace tallowick::cli
