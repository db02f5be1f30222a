// SPDX-License-Identifier: MIT
// The journal's lines, written by hand and read back with a JSON parser that throws nothing. The
// format is fixed: journals written by earlier versions must still read.
#include "runs/journal_lines.h"

#include "files/folders_below.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"
#include "runs/journal_fields.h"

#include <unordered_map>
#include <variant>

namespace tallowick {

namespace {

using detail::AppendName;
using detail::Fields;
using detail::Json;
using detail::TimeText;

// These texts are what the journal stores, and ReplacedFrom compares against the same ones, so a
// changed spelling would leave older journals unreadable. The return after the switch covers a
// value outside the three enumerators.
std::string_view ReplacedText(TargetReplaced replaced) {
    switch (replaced) {
    case TargetReplaced::Nothing:
        return "nothing";
    case TargetReplaced::OldFile:
        return "old file";
    case TargetReplaced::EarlierCopy:
        return "earlier copy";
    }
    return "nothing";
}

// Builds one copy line: the target, source, identity, size, mtime and what the copy replaced. The
// keys are written in the order RecordFrom and ReadKeptFile look them up, but only their presence
// matters to the parser.
std::string RecordLine(const CopyRecord& record) {
    std::string line = "{\"copy\":";
    AppendName(line, record.target);
    line += ",\"source\":";
    AppendName(line, record.source);
    line += ",\"device\":" + std::to_string(static_cast<std::uint64_t>(record.copy.device)) +
            ",\"inode\":" + std::to_string(static_cast<std::uint64_t>(record.copy.inode)) +
            ",\"size\":" + std::to_string(record.size) + ",\"mtime\":" + TimeText(record.modified) +
            ",\"replaced\":\"" + std::string(ReplacedText(record.replaced)) + '"';
    // Kept-file fields go in only for an old-file replacement, which is also the only case in
    // which RecordFrom reads them back.
    if (record.replaced == TargetReplaced::OldFile) {
        line += ",\"old_device\":" + std::to_string(static_cast<std::uint64_t>(record.old.device)) +
                ",\"old_inode\":" + std::to_string(static_cast<std::uint64_t>(record.old.inode));
        // Old size and mtime are written together or not at all. ReadKeptFile reads both as soon
        // as either key is present, so a line holding only one would fail on the missing one.
        if (record.oldSize && record.oldModified) {
            line += ",\"old_size\":" + std::to_string(*record.oldSize) +
                    ",\"old_mtime\":" + TimeText(*record.oldModified);
        }
        line += ",\"kept_at\":";
        AppendName(line, record.keptAt);
        line += ",\"kept_info\":";
        AppendName(line, record.keptInfo);
    }
    line += "}\n";
    return line;
}

// A missing field, or one that is not a number of 0 or more, gives 0 here and leaves its problem
// in `fields`, so callers check Problem() afterwards.
FileIdentity IdentityOf(Fields& fields, const char* device, const char* inode) {
    return {static_cast<dev_t>(fields.Unsigned(device)),
            static_cast<ino_t>(fields.Unsigned(inode))};
}

// Only the leading slash is checked; what follows is not.
bool IsAbsolute(std::string_view path) {
    return path.starts_with('/');
}

// Reads the first line. Any field problem, an id that is not a plain file name, or a dest path
// that is not absolute rejects the whole journal. A missing version key is no problem and leaves
// the field empty.
std::optional<RunHeader> HeaderFrom(const Json& line) {
    if (!line.is_object()) {
        return std::nullopt;
    }
    Fields fields(line);
    RunHeader header;
    header.id = fields.Name("run");
    header.time = static_cast<time_t>(fields.Signed("time"));
    header.destFolder = fields.Name("dest");
    header.dest = IdentityOf(fields, "dest_device", "dest_inode");
    header.sourceFolder = fields.Name("source");
    // A roms element that is not a name still pushes an empty entry, but its problem makes
    // Problem() reject the header, so a partial list never escapes.
    if (const Json* roms = fields.Field("roms"); roms != nullptr && roms->is_array()) {
        for (const Json& folder : *roms) {
            header.romFolders.push_back(fields.NameIn(&folder, "roms"));
        }
    } else {
        fields.Fail("roms is not a list");
    }
    if (fields.Has("version")) {
        header.version = fields.Name("version");
    }
    // The id names the run's hidden folder in the destination, and the destination is opened by
    // its path: neither may lead anywhere else.
    if (fields.Problem() || PlainFileNameError(header.id) || !IsAbsolute(header.destFolder)) {
        return std::nullopt;
    }
    return header;
}

// A missing key has already failed in Field. A value that is not a string, or is a string other
// than the three texts, fails here. The caller then uses Nothing only to complete the record
// before its problem is returned.
std::optional<TargetReplaced> ReplacedFrom(Fields& fields) {
    const Json* replaced = fields.Field("replaced");
    for (const TargetReplaced kind :
         {TargetReplaced::Nothing, TargetReplaced::OldFile, TargetReplaced::EarlierCopy}) {
        if (replaced != nullptr && replaced->is_string() &&
            replaced->get_ref<const std::string&>() == ReplacedText(kind)) {
            return kind;
        }
    }
    fields.Fail("replaced is none of \"nothing\", \"old file\" and \"earlier copy\"");
    return std::nullopt;
}

// The kept file's fields, each checked to be usable: where it is, an absolute path that ends in
// a plain name; its .trashinfo absolute too, or none.
void ReadKeptFile(Fields& fields, CopyRecord& record) {
    record.old = IdentityOf(fields, "old_device", "old_inode");
    if (fields.Has("old_size") || fields.Has("old_mtime")) {
        record.oldSize = fields.Unsigned("old_size");
        record.oldModified = fields.Time("old_mtime");
    }
    record.keptAt = fields.Name("kept_at");
    record.keptInfo = fields.Name("kept_info");
    // Path checks run only when reading succeeded, so the problem named is the read failure, not a
    // consequence of the empty path it left. kept_at must be absolute and end in a plain name;
    // kept_info may be empty.
    if (!fields.Problem() &&
        (!IsAbsolute(record.keptAt) || PlainFileNameError(FileNameOf(record.keptAt)))) {
        fields.Fail("kept_at is not the path of a file");
    }
    if (!fields.Problem() && !record.keptInfo.empty() && !IsAbsolute(record.keptInfo)) {
        fields.Fail("kept_info is not the path of a file");
    }
}

// Gives the record or the first problem met. The target must stay below the destination, and the
// kept-file fields are required only when the copy replaced an old file.
std::variant<CopyRecord, std::string> RecordFrom(const Json& line) {
    Fields fields(line);
    CopyRecord record;
    record.target = fields.Name("copy");
    record.source = fields.Name("source");
    record.copy = IdentityOf(fields, "device", "inode");
    record.size = fields.Unsigned("size");
    record.modified = fields.Time("mtime");
    record.replaced = ReplacedFrom(fields).value_or(TargetReplaced::Nothing);
    if (!fields.Problem() && !IsPathBelow(record.target)) {
        fields.Fail("the copy's path leads out of the destination folder");
    }
    if (record.replaced == TargetReplaced::OldFile) {
        ReadKeptFile(fields, record);
    }
    if (const auto& problem = fields.Problem()) {
        return *problem;
    }
    return record;
}

// Reads the lines after the header into `contents`, naming the lines it cannot take.
class BodyReader {
public:
    explicit BodyReader(RunJournalContents& contents) : m_contents(contents) {}

    // Only a line that fails is noted, with its number; Take has already stored a good one in the
    // contents.
    void Read(const Json& line, std::size_t number) {
        if (const auto why = Take(line, number)) {
            m_contents.damaged.push_back({number, *why});
        }
    }

private:
    // Takes one line; gives why it cannot, or nothing.
    std::optional<std::string> Take(const Json& line, std::size_t number) {
        if (!line.is_object()) {
            return "not a line of a run's journal";
        }
        // Gamelist lines are recognised before the other keys are tried, so which keys make a
        // gamelist line is decided by IsGamelistLine alone.
        if (Fields fields(line); IsGamelistLine(fields)) {
            return TakeGamelistLine(fields);
        }
        // The kind is chosen by the first key found in this order: a line holding both copy and
        // named is taken as a copy line.
        if (line.contains("copy")) {
            auto record = RecordFrom(line);
            if (auto* why = std::get_if<std::string>(&record)) {
                return std::move(*why);
            }
            auto& taken = std::get<CopyRecord>(record);
            // The record keeps its line number, and m_byTarget keeps its index, so later named
            // lines find it without scanning every copy.
            taken.line = number;
            m_byTarget[taken.target].push_back(m_contents.copies.size());
            m_contents.copies.push_back(std::move(taken));
        } else if (line.contains("named")) {
            return TakeNamed(line);
        } else if (line.contains("restored")) {
            return TakeRestored(line);
        } else if (line.contains("folder")) {
            Fields fields(line);
            std::string folder = fields.Name("folder");
            // value_or supplies the reason when the name read cleanly but its path leads out of
            // the destination.
            if (fields.Problem() || !IsPathBelow(folder)) {
                return fields.Problem().value_or("the folder's path leads out of the destination");
            }
            m_contents.madeFolders.push_back(std::move(folder));
        } else if (line.contains("undone")) {
            // Only the presence of the undone and pruned keys matters; their values are not read.
            m_contents.undone = true;
        } else if (line.contains("pruned")) {
            m_contents.pruned = true;
        } else {
            return "not a line of a run's journal";
        }
        return std::nullopt;
    }

    // ReadGamelistLine gives a reason, a record or a note; records and notes go into separate
    // lists in the contents.
    std::optional<std::string> TakeGamelistLine(Fields& fields) {
        auto read = ReadGamelistLine(fields);
        if (auto* why = std::get_if<std::string>(&read)) {
            return std::move(*why);
        }
        if (auto* record = std::get_if<GamelistRecord>(&read)) {
            m_contents.gamelistRecords.push_back(std::move(*record));
        } else {
            m_contents.gamelistNotes.push_back(std::get<GamelistNote>(std::move(read)));
        }
        return std::nullopt;
    }

    // A file named in a line of `kind`, with its change times.
    static std::variant<NamedCopy, std::string> NamedFrom(const Json& line, const char* kind) {
        Fields fields(line);
        NamedCopy named;
        named.target = fields.Name(kind);
        named.copy = IdentityOf(fields, "device", "inode");
        named.changed = fields.Time("ctime");
        // kept_ctime is read only when present, so its absence is no problem. ctime, by contrast,
        // is required.
        named.keptChanged = fields.OptionalTime("kept_ctime");
        if (!fields.Problem() && !IsPathBelow(named.target)) {
            fields.Fail("the path leads out of the destination folder");
        }
        if (const auto& problem = fields.Problem()) {
            return *problem;
        }
        return named;
    }

    std::optional<std::string> TakeRestored(const Json& line) {
        auto restored = NamedFrom(line, "restored");
        if (auto* why = std::get_if<std::string>(&restored)) {
            return std::move(*why);
        }
        m_contents.restored.push_back(std::get<NamedCopy>(std::move(restored)));
        return std::nullopt;
    }

    // The change times of a copy once named, for the record before it of that copy.
    std::optional<std::string> TakeNamed(const Json& line) {
        // Pairs the named line with the newest record of the same target and identity that has no
        // change time yet, searching backwards. If one target was copied twice with the same
        // device and inode (records 0 and 3), its first named line fills record 3 and the next
        // fills record 0. With no match, the line counts as damaged.
        auto read = NamedFrom(line, "named");
        if (auto* why = std::get_if<std::string>(&read)) {
            return std::move(*why);
        }
        const auto& [target, copy, changed, keptChanged] = std::get<NamedCopy>(read);
        const auto found = m_byTarget.find(target);
        if (found != m_byTarget.end()) {
            for (auto index = found->second.rbegin(); index != found->second.rend(); ++index) {
                CopyRecord& record = m_contents.copies[*index];
                if (record.copy == copy && !record.changed) {
                    record.changed = changed;
                    // The kept file's change time is kept only when the copy replaced an old file;
                    // otherwise it is dropped.
                    if (record.replaced == TargetReplaced::OldFile) {
                        record.oldChanged = keptChanged;
                    }
                    return std::nullopt;
                }
            }
        }
        return "names no copy recorded before it";
    }

    RunJournalContents& m_contents;
    /// A target → its records, by index, in the order read.
    std::unordered_map<std::string, std::vector<std::size_t>> m_byTarget;
};

// Lines of `kind` ("named", "restored") for `files`.
std::string NamedFileLines(std::string_view kind, std::span<const NamedCopy> files) {
    // kept_ctime is written only when present, matching OptionalTime, which reads its absence back
    // as none.
    std::string lines;
    for (const NamedCopy& copy : files) {
        lines += "{\"" + std::string(kind) + "\":";
        AppendName(lines, copy.target);
        lines += ",\"device\":" + std::to_string(static_cast<std::uint64_t>(copy.copy.device)) +
                 ",\"inode\":" + std::to_string(static_cast<std::uint64_t>(copy.copy.inode)) +
                 ",\"ctime\":" + TimeText(copy.changed);
        if (copy.keptChanged) {
            lines += ",\"kept_ctime\":" + TimeText(*copy.keptChanged);
        }
        lines += "}\n";
    }
    return lines;
}

} // namespace

// Every name goes through AppendName, so the destination, ROM folders, id, source and version read
// back byte for byte.
std::string JournalHeaderLine(const RunHeader& header) {
    // The keys in the order the journals have always had them: sorted.
    std::string line = "{\"dest\":";
    AppendName(line, header.destFolder);
    line += ",\"dest_device\":" + std::to_string(static_cast<std::uint64_t>(header.dest.device)) +
            ",\"dest_inode\":" + std::to_string(static_cast<std::uint64_t>(header.dest.inode)) +
            ",\"roms\":[";
    for (std::size_t i = 0; i < header.romFolders.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendName(line, header.romFolders[i]);
    }
    line += "],\"run\":";
    AppendName(line, header.id);
    line += ",\"source\":";
    AppendName(line, header.sourceFolder);
    line += ",\"time\":" + std::to_string(static_cast<std::int64_t>(header.time)) + ",\"version\":";
    AppendName(line, header.version);
    line += "}\n";
    return line;
}

// Concatenates one line per record in span order; an empty span gives empty text.
std::string JournalRecordLines(std::span<const CopyRecord> records) {
    std::string lines;
    for (const CopyRecord& record : records) {
        lines += RecordLine(record);
    }
    return lines;
}

// Each made folder gets its own line. Take accepts it back only if its path stays below the
// destination.
std::string JournalFolderLines(std::span<const std::string> madeFolders) {
    std::string lines;
    for (const std::string& folder : madeFolders) {
        lines += "{\"folder\":";
        AppendName(lines, folder);
        lines += "}\n";
    }
    return lines;
}

std::string JournalNamedLines(std::span<const NamedCopy> named) {
    return NamedFileLines("named", named);
}

// Restored lines never carry kept_ctime. The files are copied so the caller's span stays as it
// was, and the kept time is cleared before writing.
std::string JournalRestoredLines(std::span<const NamedCopy> restored) {
    std::vector<NamedCopy> files(restored.begin(), restored.end());
    for (NamedCopy& file : files) {
        file.keptChanged.reset();
    }
    return NamedFileLines("restored", files);
}

// A key with a time. Take looks only at the key, so the time is for a person to read: mark
// "undone" at 100 gives {"undone":100}.
std::string JournalMarkLine(std::string_view mark, time_t when) {
    return "{\"" + std::string(mark) + "\":" + std::to_string(static_cast<std::int64_t>(when)) +
           "}\n";
}

// Lines are numbered from 1. The first must parse as a valid header, or the whole journal is
// rejected. A later line that is not JSON, or cannot be taken, is listed as damaged with its
// number, and reading goes on.
std::optional<RunJournalContents> ParseRunJournal(std::string_view text) {
    RunJournalContents contents;
    BodyReader body(contents);
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // Text after the last line feed is ignored, so a final line cut short costs nothing
            // but itself.
            break; // no line feed: cut short while it was written
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // With exceptions turned off, the parser gives a discarded value instead of throwing on
        // text that is not JSON.
        const Json value = Json::parse(line, nullptr, false);
        if (++number == 1) {
            auto header = value.is_discarded() ? std::nullopt : HeaderFrom(value);
            if (!header) {
                return std::nullopt;
            }
            contents.header = std::move(*header);
        } else if (value.is_discarded()) {
            contents.damaged.push_back({number, "not JSON"});
        } else {
            body.Read(value, number);
        }
    }
    // Empty text, or text with no line feed, holds no header and reads as no journal.
    if (number == 0) {
        return std::nullopt;
    }
    return contents;
}

} // namespace tallowick
