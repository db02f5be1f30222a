// SPDX-License-Identifier: MIT
// See gamelist_lines.h.
#include "runs/gamelist_lines.h"

#include "files/folders_below.h"
#include "gamelists/gamelist_scan.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"
#include "runs/journal_fields.h"

#include <algorithm>
#include <array>
#include <climits>

namespace tallowick {

namespace {

using detail::AppendName;
using detail::Fields;

// A path counts as a gamelist only if its last part is exactly this name.
constexpr std::string_view kGamelistName = "gamelist.xml";
// A batch is one of a few attempts; the texts are those an edit writes, a ROM a file's name and
// a gamelist a path.
constexpr std::uint64_t kMostBatches = 1'000;
constexpr std::size_t kLongestElementName = 64;
constexpr std::size_t kLongestRom = NAME_MAX;
constexpr std::size_t kLongestGamelistPath = PATH_MAX;

// Writing and reading both use this table, so a note's kind reads back as written.
// JournalGamelistNoteLine dereferences its lookup here, so every Kind needs an entry.
constexpr std::array<std::pair<GamelistNote::Kind, const char*>, 3> kNoteKeys = {{
    {GamelistNote::Kind::Named, "gamelist_named"},
    {GamelistNote::Kind::Dropped, "gamelist_dropped"},
    {GamelistNote::Kind::Undone, "gamelist_undone"},
}};

// The key goes in as it is, so only the fixed keys of this file are passed; the value goes through
// AppendName.
void AppendField(std::string& line, std::string_view key, std::string_view name) {
    line += ",\"";
    line += key;
    line += "\":";
    AppendName(line, name);
}

// Writes one object per line, ending in a newline. The keys per kind are the ones ReadGamelistLine
// tells kinds apart by: "made", "game" with "name" or "present", and otherwise "rom", "element"
// and "value".
std::string RecordLine(const GamelistRecord& record) {
    std::string line = "{\"gamelist\":";
    AppendName(line, record.gamelist);
    line += ",\"batch\":" + std::to_string(record.batch);
    switch (record.kind) {
    case GamelistRecord::Kind::Made:
        line += ",\"made\":true";
        // Written only where the made gamelist held whitespace before.
        if (record.blank) {
            AppendField(line, "blank", *record.blank);
        }
        break;
    case GamelistRecord::Kind::GameAdded:
        AppendField(line, "game", record.rom);
        AppendField(line, "name", record.value);
        break;
    case GamelistRecord::Kind::GamePresent:
        AppendField(line, "game", record.rom);
        line += ",\"present\":true";
        break;
    case GamelistRecord::Kind::ElementSet:
    case GamelistRecord::Kind::ElementPresent:
        AppendField(line, "rom", record.rom);
        AppendField(line, "element", record.element);
        AppendField(line, "value", record.value);
        if (record.kind == GamelistRecord::Kind::ElementPresent) {
            line += ",\"present\":true";
        } else if (record.before) {
            AppendField(line, "before", *record.before);
            AppendField(line, "before_xml", record.beforeXml);
        }
        break;
    }
    line += "}\n";
    return line;
}

// One to 64 characters, an ASCII letter first, then letters, digits, '_' or '-'. For example
// "image" passes; "1st", "a:b" and "a.b" fail.
bool IsElementName(std::string_view name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !name.empty() && name.size() <= kLongestElementName && letter(name.front()) &&
           std::ranges::all_of(name, [&](char c) {
               return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
           });
}

bool IsGamelistPath(std::string_view path) {
    return IsPathBelow(path) && FileNameOf(path) == kGamelistName;
}

// A text field, no longer than `longest`.
std::string Text(Fields& fields, const char* key, std::size_t longest = kLongestGamelistEntry) {
    // The text is returned even when too long; the failure is only recorded, and callers check
    // Problem afterwards.
    std::string text = fields.Name(key);
    if (text.size() > longest) {
        fields.Fail(std::string(key) + " is longer than a gamelist's entry can be");
    }
    return text;
}

// A batch runs from 1 to kMostBatches. It is checked only when the number itself was read, so a
// failed read is not reported again as a bad batch.
std::uint64_t Batch(Fields& fields) {
    const std::uint64_t batch = fields.Unsigned("batch");
    if (!fields.Problem() && (batch == 0 || batch > kMostBatches)) {
        fields.Fail("batch is not a run's attempt at a gamelist");
    }
    return batch;
}

void ReadElementSet(Fields& fields, GamelistRecord& record) {
    // A present line keeps no before value, even where the line carries one.
    const bool present = fields.Has("present");
    record.kind = present ? GamelistRecord::Kind::ElementPresent : GamelistRecord::Kind::ElementSet;
    record.rom = Text(fields, "rom", kLongestRom);
    record.element = fields.Name("element");
    record.value = Text(fields, "value");
    // Either key brings in both, as RecordLine always writes them together.
    if (!present && (fields.Has("before") || fields.Has("before_xml"))) {
        record.before = Text(fields, "before");
        record.beforeXml = Text(fields, "before_xml");
    }
    // The name and XML checks run only on fields that were read without a problem.
    if (fields.Problem()) {
        return;
    }
    // What the undo splices back in: one element as a game holds it, or the line is not used.
    if (!IsElementName(record.element)) {
        fields.Fail("element is not the name of an element");
    } else if (record.before && !IsOneElement(record.beforeXml, record.element, *record.before)) {
        fields.Fail("before_xml is not one element of that name and value");
    }
}

// "game" carries the ROM. Only an added game has a <name>; a game found present has none.
void ReadGame(Fields& fields, GamelistRecord& record) {
    record.rom = Text(fields, "game", kLongestRom);
    if (fields.Has("present")) {
        record.kind = GamelistRecord::Kind::GamePresent;
    } else {
        record.kind = GamelistRecord::Kind::GameAdded;
        record.value = Text(fields, "name");
    }
}

} // namespace

// One line per record, in order; an empty span gives an empty string.
std::string JournalGamelistLines(std::span<const GamelistRecord> records) {
    std::string lines;
    for (const GamelistRecord& record : records) {
        lines += RecordLine(record);
    }
    return lines;
}

// Example: a Dropped note of batch 2 gives the "gamelist_dropped" key with the path, then
// "batch":2, and a newline.
std::string JournalGamelistNoteLine(const GamelistNote& note) {
    const auto key =
        std::ranges::find(kNoteKeys, note.kind, &std::pair<GamelistNote::Kind, const char*>::first);
    std::string line = "{\"" + std::string(key->second) + "\":";
    AppendName(line, note.gamelist);
    line += ",\"batch\":" + std::to_string(note.batch) + "}\n";
    return line;
}

// Record lines carry "gamelist"; note lines carry one of the three note keys instead.
bool IsGamelistLine(const detail::Fields& fields) {
    return fields.Has("gamelist") ||
           std::ranges::any_of(kNoteKeys, [&](const auto& key) { return fields.Has(key.second); });
}

std::variant<GamelistRecord, GamelistNote, std::string> ReadGamelistLine(detail::Fields& fields) {
    // Notes are looked for first, by their keys in table order; the first key present decides the
    // kind.
    for (const auto& [kind, key] : kNoteKeys) {
        if (fields.Has(key)) {
            // The braced initializer runs left to right, so the path is read before the batch. The
            // path is bounded by PATH_MAX.
            GamelistNote note{kind, Text(fields, key, kLongestGamelistPath), Batch(fields)};
            if (!fields.Problem() && !IsGamelistPath(note.gamelist)) {
                fields.Fail("the gamelist's path is not a gamelist below the destination");
            }
            if (const auto& problem = fields.Problem()) {
                return *problem;
            }
            return note;
        }
    }
    // Otherwise it is a record: "made" marks Made, "game" a game line, and anything else is read
    // as an element line.
    GamelistRecord record;
    record.gamelist = Text(fields, "gamelist", kLongestGamelistPath);
    record.batch = Batch(fields);
    if (fields.Has("made")) {
        record.kind = GamelistRecord::Kind::Made;
        if (fields.Has("blank")) {
            record.blank = Text(fields, "blank");
            // A blank gamelist's earlier text must be nothing but whitespace once trimmed.
            if (!fields.Problem() && !Trim(*record.blank).empty()) {
                fields.Fail("blank holds more than whitespace");
            }
        }
    } else if (fields.Has("game")) {
        ReadGame(fields, record);
    } else {
        ReadElementSet(fields, record);
    }
    if (!fields.Problem() && !IsGamelistPath(record.gamelist)) {
        fields.Fail("the gamelist's path is not a gamelist below the destination");
    }
    // Made records carry no ROM; every other kind's ROM must be a plain file name.
    if (!fields.Problem() && record.kind != GamelistRecord::Kind::Made &&
        PlainFileNameError(record.rom)) {
        fields.Fail("the game's ROM is not a plain file name");
    }
    // The first problem recorded is returned as the reason the line cannot be taken.
    if (const auto& problem = fields.Problem()) {
        return *problem;
    }
    return record;
}

} // namespace tallowick
