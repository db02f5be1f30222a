// SPDX-License-Identifier: MIT
// See gamelist_text.h.
#include "gamelists/gamelist_text.h"

#include <algorithm>
#include <cstdio>

namespace tallowick {

namespace {

// The code point of the UTF-8 sequence at the start of `text` and its length; length 0 for a
// sequence that is not UTF-8 (cut short, overlong, a surrogate, past U+10FFFF).
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};

CodePoint FirstCodePoint(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2, value = lead & 0x1FU, least = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3, value = lead & 0x0FU, least = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4, value = lead & 0x07U, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0U) != 0x80U) {
            return {};
        }
        value = (value << 6U) | (byte(i) & 0x3FU);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {value, length};
}

std::string CodePointText(char32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(value));
    return text;
}

} // namespace

std::optional<std::string> WhyNotXmlText(std::string_view value) {
    for (std::size_t at = 0; at < value.size();) {
        const CodePoint point = FirstCodePoint(value.substr(at));
        if (point.length == 0) {
            return "it is not UTF-8 (byte " + std::to_string(at + 1) + ")";
        }
        const char32_t c = point.value;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) {
            return "it holds " + CodePointText(c) + ", a character XML cannot carry";
        }
        at += point.length;
    }
    return std::nullopt;
}

std::string XmlText(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&':
            text += "&amp;";
            break;
        case '<':
            text += "&lt;";
            break;
        case '>':
            text += "&gt;";
            break;
        case '"':
            text += "&quot;";
            break;
        case '\'':
            text += "&apos;";
            break;
        case '\t':
            text += "&#9;";
            break;
        case '\n':
            text += "&#10;";
            break;
        case '\r':
            text += "&#13;";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::string XmlElement(std::string_view element, std::string_view value) {
    std::string text = "<";
    text += element;
    text += '>';
    text += XmlText(value);
    text += "</";
    text += element;
    text += '>';
    return text;
}

std::string_view WhitespaceBefore(std::string_view text, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t' ||
                         text[start - 1] == '\n' || text[start - 1] == '\r')) {
        --start;
    }
    return text.substr(start, at - start);
}

std::string_view LineEndingOf(std::string_view text) {
    const std::size_t feed = text.find('\n');
    return feed != std::string_view::npos && feed > 0 && text[feed - 1] == '\r' ? "\r\n" : "\n";
}

std::string_view IndentationAt(std::string_view text, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) {
        --start;
    }
    return start == 0 || text[start - 1] == '\n' ? text.substr(start, at - start)
                                                 : std::string_view{};
}

std::string Spliced(std::string_view text, std::vector<Splice> splices) {
    std::ranges::stable_sort(splices, {}, &Splice::at);
    std::size_t size = text.size();
    for (const Splice& splice : splices) {
        size += splice.inserted.size() - splice.removed;
    }
    std::string result;
    result.reserve(size);
    std::size_t from = 0;
    for (const Splice& splice : splices) {
        result.append(text.substr(from, splice.at - from));
        result += splice.inserted;
        from = splice.at + splice.removed;
    }
    result.append(text.substr(from));
    return result;
}

} // namespace tallowick
