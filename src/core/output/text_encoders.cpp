// SPDX-License-Identifier: MIT
// The encoders and the UTF-8 decoding they share; see text_encoders.h.
#include "output/text_encoders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tallowick {

Utf8Character FirstCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) {
        return i < text.size() && (byte(i) & 0xC0U) == 0x80U;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80U) {
        return {lead, 1};
    }
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
        codePoint = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        codePoint = lead & 0x0FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        codePoint = lead & 0x07U;
    } else {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(i)) {
            return {};
        }
        codePoint = (codePoint << 6U) | (byte(i) & 0x3FU);
    }
    const bool overlong =
        (length == 3 && codePoint < 0x800U) || (length == 4 && codePoint < 0x10000U);
    const bool surrogate = codePoint >= 0xD800U && codePoint <= 0xDFFFU;
    if (overlong || surrogate || codePoint > 0x10FFFFU) {
        return {};
    }
    return {codePoint, length};
}

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Characters a terminal acts on instead of showing: C0 and C1 controls, DEL, and those that
// turn the direction of the text after them (which can make a name read as another).
bool IsControl(std::uint32_t codePoint) {
    return codePoint < 0x20U || (codePoint >= 0x7FU && codePoint <= 0x9FU) ||
           (codePoint >= 0x202AU && codePoint <= 0x202EU) ||
           (codePoint >= 0x2066U && codePoint <= 0x2069U) || codePoint == 0x200EU ||
           codePoint == 0x200FU || codePoint == 0x061CU;
}

// Every name of every row written is looked at whole before it is written (for a byte to escape,
// for its width): a word of eight bytes at a time, where a test byte by byte would cost more
// than the rest of writing it.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// True when a byte of the word is zero; exact.
constexpr bool HoldsZeroByte(std::uint64_t word) {
    return ((word - kOnes) & ~word & kHighBits) != 0;
}

// True when a byte of the word is below `bound` (at most 0x80); exact.
constexpr bool HoldsByteBelow(std::uint64_t word, unsigned char bound) {
    return ((word - kOnes * bound) & ~word & kHighBits) != 0;
}

// Whether a byte of `text` passes `byteTest`: `wordTest` tells it of eight bytes at once.
template <typename WordTest, typename ByteTest>
bool AnyByte(std::string_view text, WordTest wordTest, ByteTest byteTest) {
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (wordTest(word)) {
            return true;
        }
    }
    return std::any_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), byteTest);
}

// Whether `text` holds one of `Bytes`.
template <char... Bytes> bool HoldsAnyOf(std::string_view text) {
    return AnyByte(
        text,
        [](std::uint64_t word) {
            return (HoldsZeroByte(word ^ (kOnes * static_cast<unsigned char>(Bytes))) || ...);
        },
        [](char c) { return ((c == Bytes) || ...); });
}

// Whether every byte of `text` is ASCII: such a text is as wide as it is long.
bool IsAscii(std::string_view text) {
    return !AnyByte(
        text, [](std::uint64_t word) { return (word & kHighBits) != 0; },
        [](char c) { return static_cast<unsigned char>(c) >= 0x80U; });
}

// Whether every byte of `text` is printable ASCII other than a backslash: such a text is shown
// at a terminal as it is.
bool IsShownAsItIs(std::string_view text) {
    return !AnyByte(
        text,
        [](std::uint64_t word) {
            return (word & kHighBits) != 0 || HoldsByteBelow(word, 0x20) ||
                   HoldsZeroByte(word ^ (kOnes * 0x7FU)) || HoldsZeroByte(word ^ (kOnes * '\\'));
        },
        [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20U || byte >= 0x7FU || c == '\\';
        });
}

template <std::size_t N>
void AppendFormatted(std::string& text, const char (&format)[N], unsigned value) {
    std::array<char, 16> buffer{};
    const int written = std::snprintf(buffer.data(), buffer.size(), format, value);
    text.append(buffer.data(), static_cast<std::size_t>(written));
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
    return text.empty() ? 0 : FirstCharacter(text).length;
}

std::string TerminalText(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    AppendTerminalText(shown, name);
    return shown;
}

void AppendTerminalText(std::string& shown, std::string_view name) {
    if (IsShownAsItIs(name)) {
        shown += name;
        return;
    }
    while (!name.empty()) {
        const Utf8Character character = FirstCharacter(name);
        const std::size_t length = std::max<std::size_t>(character.length, 1);
        if (character.length == 0 || IsControl(character.codePoint) ||
            character.codePoint == '\\') {
            switch (character.length == 0 ? 0U : character.codePoint) {
            case '\t':
                shown += "\\t";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\\':
                shown += "\\\\";
                break;
            default:
                for (const char byte : name.substr(0, length)) {
                    AppendFormatted(shown, "\\x%02X", static_cast<unsigned char>(byte));
                }
                break;
            }
        } else {
            shown.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
}

std::size_t TerminalWidth(std::string_view name) {
    return IsShownAsItIs(name) ? name.size() : DisplayWidth(TerminalText(name));
}

std::string MessageText(std::string_view name) {
    constexpr std::size_t kKept = 256;
    if (name.size() <= kMessageNameBytes) {
        return TerminalText(name);
    }
    // A cut inside a character would show its bytes as \xNN; the cut moves to its start.
    const auto isContinuation = [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
    };
    std::size_t headEnd = kKept;
    while (headEnd > kKept - 3 && isContinuation(name[headEnd])) {
        --headEnd;
    }
    std::size_t tailStart = name.size() - kKept;
    while (tailStart < name.size() - kKept + 3 && isContinuation(name[tailStart])) {
        ++tailStart;
    }
    return TerminalText(name.substr(0, headEnd)) + "…[" + std::to_string(tailStart - headEnd) +
           " bytes left out]…" + TerminalText(name.substr(tailStart));
}

std::size_t DisplayWidth(std::string_view text) {
    if (IsAscii(text)) {
        return text.size();
    }
    std::size_t width = 0;
    while (!text.empty()) {
        text.remove_prefix(std::max<std::size_t>(1, Utf8SequenceLength(text)));
        ++width;
    }
    return width;
}

std::string ElideMiddle(std::string_view text, std::size_t width) {
    if (DisplayWidth(text) <= width) {
        return std::string(text);
    }
    if (width == 0) {
        return {};
    }
    // The byte where each character starts, and the end.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        starts.push_back(at);
        at += std::max<std::size_t>(1, Utf8SequenceLength(text.substr(at)));
    }
    starts.push_back(text.size());
    const std::size_t characters = starts.size() - 1;
    const std::size_t kept = width - 1; // one column for the ellipsis
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    return std::string(text.substr(0, starts[head])) + "…" +
           std::string(text.substr(starts[characters - tail]));
}

void AppendEscapedTsv(std::string& out, std::string_view name) {
    if (!HoldsAnyOf<'\t', '\n', '\r', '\\'>(name)) {
        out += name;
        return;
    }
    for (const char c : name) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
            break;
        }
    }
}

std::string EscapeTsv(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size());
    AppendEscapedTsv(escaped, name);
    return escaped;
}

std::string CsvField(std::string_view field) {
    if (!HoldsAnyOf<',', '"', '\r', '\n'>(field)) {
        return std::string(field);
    }
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string JsonString(std::string_view name) {
    std::string json = "\"";
    while (!name.empty()) {
        const Utf8Character character = FirstCharacter(name);
        if (character.length == 0) {
            json += kReplacementCharacter;
            name.remove_prefix(1);
            continue;
        }
        if (character.codePoint == '"' || character.codePoint == '\\') {
            json += '\\';
            json += static_cast<char>(character.codePoint);
        } else if (IsControl(character.codePoint)) {
            AppendFormatted(json, "\\u%04x", character.codePoint);
        } else {
            json.append(name.substr(0, character.length));
        }
        name.remove_prefix(character.length);
    }
    json += '"';
    return json;
}

std::optional<std::string_view> UnescapeTsvInPlace(std::string& text, std::string_view encoded) {
    char* field = text.data() + (encoded.data() - text.data());
    const std::size_t size = encoded.size();
    std::size_t out = 0;
    for (std::size_t in = 0; in < size; ++in) {
        if (field[in] != '\\') {
            field[out++] = field[in];
            continue;
        }
        if (++in == size) {
            return std::nullopt;
        }
        switch (field[in]) {
        case 't':
            field[out++] = '\t';
            break;
        case 'n':
            field[out++] = '\n';
            break;
        case 'r':
            field[out++] = '\r';
            break;
        case '\\':
            field[out++] = '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return std::string_view(field, out);
}

} // namespace tallowick
