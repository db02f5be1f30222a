// SPDX-License-Identifier: MIT
// See gamelist_text.h.
#include "gamelists/gamelist_text.h"

#include "output/text_encoders.h"

#include <algorithm>
#include <cstdio>

namespace tallowick {

namespace {

std::string CodePointText(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(value));
    return text;
}

} // namespace

std::optional<std::string> WhyNotXmlText(std::string_view value) {
    for (std::size_t at = 0; at < value.size();) {
        const Utf8Character character = FirstCharacter(value.substr(at));
        if (character.length == 0) {
            return "it is not UTF-8 (byte " + std::to_string(at + 1) + ")";
        }
        const std::uint32_t c = character.codePoint;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) {
            return "it holds " + CodePointText(c) + ", a character XML cannot carry";
        }
        // XML carries DEL and the C1 controls, but a front end shows them as garbage and a
        // terminal acts on them: refused as every other control character.
        if (c >= 0x7F && c <= 0x9F) {
            return "it holds " + CodePointText(c) + ", a control character";
        }
        at += character.length;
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

std::optional<std::string> Spliced(std::string_view text, std::vector<Splice> splices) {
    std::ranges::stable_sort(splices, {}, &Splice::at);
    std::size_t size = text.size();
    std::size_t from = 0;
    for (const Splice& splice : splices) {
        if (splice.at < from || std::size_t{splice.at} + splice.removed > text.size()) {
            return std::nullopt;
        }
        from = std::size_t{splice.at} + splice.removed;
        size += splice.inserted.size() - splice.removed;
    }
    std::string result;
    result.reserve(size);
    from = 0;
    for (const Splice& splice : splices) {
        result.append(text.substr(from, splice.at - from));
        result += splice.inserted;
        from = std::size_t{splice.at} + splice.removed;
    }
    result.append(text.substr(from));
    return result;
}

} // namespace tallowick
