// SPDX-License-Identifier: MIT
// A gamelist edited in place and its edits taken back, over arbitrary bytes: any text is either
// refused with why or edited into a text that is a gamelist again, and taking the edits back, as
// the undo does, gives the very bytes the edit started from. The input's first line names the
// ROM files to set media of (separated by NUL bytes), so that the fuzzer reaches the games the
// rest of the input holds.
#include "fuzz_check.h"
#include "gamelists/gamelist_edit.h"
#include "gamelists/gamelist_scan.h"
#include "gamelists/gamelist_takeback.h"
#include "gamelists/gamelist_text.h"
#include "rows/name_parts.h"

#include <string>
#include <vector>

using tallowick::fuzz::AsText;
using tallowick::fuzz::Require;

namespace {

using tallowick::EditedGamelist;
using tallowick::GamelistEdit;
using tallowick::MediaEntry;
using tallowick::TakeBack;

constexpr std::string_view kSystemFolder = "/roms/mastersystem";

std::vector<MediaEntry> EntriesOf(std::string_view roms) {
    std::vector<MediaEntry> entries;
    for (std::size_t at = 0; at <= roms.size() && entries.size() < 8;) {
        const std::size_t nul = std::min(roms.find('\0', at), roms.size());
        const std::string rom(roms.substr(at, nul - at));
        entries.push_back({rom, "image", "./images/" + rom + "-image.png"});
        entries.push_back({rom, "video", "./videos/" + rom + "-video.mp4"});
        at = nul + 1;
    }
    return entries;
}

// Newest first, each element put back as it was, what the edit found there left as it is.
std::vector<TakeBack> TakeBacksOf(const EditedGamelist& edited) {
    std::vector<TakeBack> takeBacks;
    for (auto edit = edited.edits.rbegin(); edit != edited.edits.rend(); ++edit) {
        takeBacks.push_back(
            {.kind = edit->kind,
             .rom = edit->rom,
             .element = edit->element,
             .value = edit->value,
             .restoreXml = edit->before ? std::optional(edit->beforeXml) : std::nullopt,
             .restoreValue = edit->before,
             .keep = edit->kind == GamelistEdit::Kind::GamePresent ||
                     edit->kind == GamelistEdit::Kind::ElementPresent});
    }
    return takeBacks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = AsText(data, size);
    const std::size_t feed = std::min(input.find('\n'), input.size());
    const std::string_view text = input.substr(std::min(feed + 1, input.size()));
    const auto entries = EntriesOf(input.substr(0, feed));
    const EditedGamelist edited = tallowick::EditGamelist(
        text, entries,
        {.systemFolder = std::string(kSystemFolder),
         .replaceUsersMedia = size % 2 == 0,
         .isEarlierCopy = [](std::string_view value) { return value.starts_with("./images/"); }});
    if (!edited.problem.empty()) {
        Require(edited.edits.empty(), "a refused gamelist has no edits");
        return 0;
    }
    Require(edited.text.size() <= text.size() + 4096 * entries.size() + 4096,
            "an edit adds no more than its entries");
    const auto rescanned = tallowick::ScanGamelist(edited.text, {});
    Require(std::holds_alternative<tallowick::GamelistScan>(rescanned),
            "an edited gamelist is a gamelist");
    const auto back = tallowick::TakeBackEdits(edited.text, TakeBacksOf(edited), kSystemFolder);
    Require(back.problem.empty(), "an edit just made can be taken back");
    // A blank text is no gamelist yet: the edit starts from a new one.
    const std::string_view start = tallowick::Trim(text).empty() ? tallowick::kNewGamelist : text;
    Require(back.text == start || (edited.edits.empty() && back.text == edited.text),
            "taking the edits back gives the bytes the edit started from");
    return 0;
}
