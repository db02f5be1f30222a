// SPDX-License-Identifier: MIT
// The records of a review as text; see review_record.h. A record is a line of fields apart by
// tabs, its kind first and a check of the rest last. Names are bytes: a tab, a line end, a
// carriage return and a backslash are written escaped, every other byte as it is.
#include "ui/session/review_record.h"

#include "output/text_encoders.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace review_record {

namespace {

constexpr std::string_view kHeader = "tallowick-review";
constexpr std::string_view kVersion = "1";
constexpr char kRow = 'R';
constexpr char kRemoval = 'D';
constexpr char kFolders = 'F';
/// A collection's pairs, four fields each, after the folders record they belong to.
constexpr char kPairs = 'P';
constexpr std::size_t kPairFields = 4;
/// The fields of a row record before its candidates: kind, number, ROM folder, the origins of
/// its New Name and match, ROM Name, Closest Match, New Name, score, how it was matched, system,
/// media type, and how many further texts follow. Records once carried there the texts of list
/// columns after the New Name; the window's list has none, so none is written and any found is
/// skipped, and the count stays so that records old and new read alike.
constexpr std::size_t kRowFields = 13;

// FNV-1a: enough to tell a record that a kill cut short or the disk filled with zeros.
std::uint32_t Check(std::string_view bytes) {
    std::uint32_t hash = 2166136261U;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return hash;
}

std::string Hex(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::optional<std::uint32_t> ParseHex(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> ParseNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

/// Builds a record field by field and closes it with its check and the end of its line.
class RecordText {
public:
    explicit RecordText(std::string_view kind) { m_text.append(kind); }
    RecordText& Field(std::string_view bytes) {
        m_text += '\t';
        tallowick::AppendEscapedTsv(m_text, bytes);
        return *this;
    }
    RecordText& Number(long long value) { return Field(std::to_string(value)); }
    RecordText& Score(float score) { return Field(Hex(std::bit_cast<std::uint32_t>(score))); }
    std::string Close() {
        const std::string check = Hex(Check(m_text));
        m_text += '\t';
        m_text += check;
        m_text += '\n';
        return std::move(m_text);
    }

private:
    std::string m_text;
};

/// The fields of a whole record, unescaped, its check verified and left out; nothing for a
/// record that is torn.
std::optional<std::vector<std::string>> Fields(std::string_view line) {
    const std::size_t lastTab = line.rfind('\t');
    if (lastTab == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> check = ParseHex(line.substr(lastTab + 1));
    const std::string_view body = line.substr(0, lastTab);
    if (!check || *check != Check(body)) {
        return std::nullopt;
    }
    std::vector<std::string> fields;
    for (std::size_t begin = 0;;) {
        const std::size_t tab = body.find('\t', begin);
        std::string field(body.substr(begin, tab == std::string_view::npos ? tab : tab - begin));
        const std::optional<std::string_view> unescaped =
            tallowick::UnescapeTsvInPlace(field, field);
        if (!unescaped) {
            return std::nullopt;
        }
        field.resize(unescaped->size());
        fields.push_back(std::move(field));
        if (tab == std::string_view::npos) {
            return fields;
        }
        begin = tab + 1;
    }
}

std::optional<float> ParseScore(std::string_view text) {
    const std::optional<std::uint32_t> bits = ParseHex(text);
    return bits ? std::optional<float>(std::bit_cast<float>(*bits)) : std::nullopt;
}

std::optional<std::pair<RowId, ListRow>> ParseRow(std::vector<std::string>& fields) {
    if (fields.size() < kRowFields) {
        return std::nullopt;
    }
    const auto id = ParseNumber(fields[1]);
    const auto romFolder = ParseNumber(fields[2]);
    const auto nameEdited = ParseNumber(fields[3]);
    const auto matchChosen = ParseNumber(fields[4]);
    const auto score = ParseScore(fields[8]);
    const auto matchedBy = ParseNumber(fields[9]);
    const auto furtherTexts = ParseNumber(fields[12]);
    if (!id || !romFolder || !nameEdited || !matchChosen || !score || !matchedBy || !furtherTexts ||
        *matchedBy < 0 || *matchedBy > static_cast<int>(tallowick::kMatchKinds.back()) ||
        *furtherTexts < 0 || fields.size() < kRowFields + static_cast<std::size_t>(*furtherTexts) ||
        (fields.size() - kRowFields - static_cast<std::size_t>(*furtherTexts)) % 2 != 0) {
        return std::nullopt;
    }
    ListRow row;
    row.romFolder = static_cast<int>(*romFolder);
    row.newNameOrigin = *nameEdited != 0 ? NewNameOrigin::Edited : NewNameOrigin::Proposed;
    row.matchOrigin = *matchChosen != 0 ? MatchOrigin::Chosen : MatchOrigin::Proposed;
    row.result.romName = std::move(fields[5]);
    row.result.closestMatch = std::move(fields[6]);
    row.result.newName = std::move(fields[7]);
    row.result.score = *score;
    row.result.matchedBy = static_cast<tallowick::MatchKind>(*matchedBy);
    row.result.system = std::move(fields[10]);
    row.result.media = std::move(fields[11]);
    for (std::size_t field = kRowFields + static_cast<std::size_t>(*furtherTexts);
         field < fields.size(); field += 2) {
        const std::optional<float> candidateScore = ParseScore(fields[field + 1]);
        if (!candidateScore) {
            return std::nullopt;
        }
        row.result.candidates.push_back({std::move(fields[field]), *candidateScore});
    }
    return std::pair{static_cast<RowId>(*id), std::move(row)};
}

/// Applies one whole record to `review`; false for a record of no kind known or of wrong fields.
bool Apply(std::vector<std::string> fields, Review& review) {
    if (fields.front().size() != 1) {
        return false;
    }
    switch (fields.front().front()) {
    case kRow: {
        auto row = ParseRow(fields);
        if (!row) {
            return false;
        }
        review.rows.insert_or_assign(row->first, std::move(row->second));
        return true;
    }
    case kRemoval: {
        const auto id = fields.size() == 2 ? ParseNumber(fields[1]) : std::nullopt;
        if (id) {
            review.rows.erase(static_cast<RowId>(*id));
        }
        return id.has_value();
    }
    case kFolders:
        if (fields.size() < 5) {
            return false;
        }
        review.folders = {std::move(fields[1]),
                          std::move(fields[2]),
                          std::move(fields[3]),
                          std::vector<std::string>(std::make_move_iterator(fields.begin() + 5),
                                                   std::make_move_iterator(fields.end())),
                          std::move(fields[4]),
                          {}};
        return true;
    case kPairs:
        if (fields.size() == 1 || (fields.size() - 1) % kPairFields != 0) {
            return false;
        }
        review.folders.pairs.clear();
        for (std::size_t field = 1; field < fields.size(); field += kPairFields) {
            review.folders.pairs.push_back({std::move(fields[field]), std::move(fields[field + 1]),
                                            std::move(fields[field + 2]),
                                            std::move(fields[field + 3])});
        }
        return true;
    default:
        return false;
    }
}

} // namespace

std::string HeaderRecord() {
    return RecordText(kHeader).Field(kVersion).Close();
}

std::string RowRecord(RowId id, const ListRow& row) {
    const tallowick::ResultRow& result = row.result;
    RecordText record(std::string_view(&kRow, 1));
    record.Number(id)
        .Number(row.romFolder)
        .Number(row.newNameOrigin == NewNameOrigin::Edited ? 1 : 0)
        .Number(row.matchOrigin == MatchOrigin::Chosen ? 1 : 0)
        .Field(result.romName)
        .Field(result.closestMatch)
        .Field(result.newName)
        .Score(result.score)
        .Number(static_cast<int>(result.matchedBy))
        .Field(result.system)
        .Field(result.media)
        .Number(0); // no further texts (see kRowFields)
    for (const tallowick::Candidate& candidate : result.candidates) {
        record.Field(candidate.fileName).Score(candidate.score);
    }
    return record.Close();
}

std::string RemovalRecord(RowId id) {
    return RecordText(std::string_view(&kRemoval, 1)).Number(id).Close();
}

std::string FoldersRecord(const ReviewFolders& folders) {
    RecordText record(std::string_view(&kFolders, 1));
    record.Field(folders.source)
        .Field(folders.romPickedLast)
        .Field(folders.dest)
        .Field(folders.layout);
    for (const std::string& folder : folders.roms) {
        record.Field(folder);
    }
    std::string records = record.Close();
    if (!folders.pairs.empty()) {
        RecordText pairs(std::string_view(&kPairs, 1));
        for (const ReviewPair& pair : folders.pairs) {
            pairs.Field(pair.system).Field(pair.media).Field(pair.romFolder).Field(pair.artFolder);
        }
        records += pairs.Close();
    }
    return records;
}

std::optional<Review> ReadReview(std::string_view text) {
    Review review;
    bool header = true;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) {
            break; // the last record, torn
        }
        std::optional<std::vector<std::string>> fields = Fields(text.substr(begin, end - begin));
        begin = end + 1;
        if (header) {
            if (!fields || fields->size() != 2 || (*fields)[0] != kHeader ||
                (*fields)[1] != kVersion) {
                return std::nullopt;
            }
            header = false;
        } else if (!fields || !Apply(std::move(*fields), review)) {
            break;
        }
        ++review.records;
    }
    if (header) {
        return std::nullopt;
    }
    return review;
}

} // namespace review_record
