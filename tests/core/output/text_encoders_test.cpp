// SPDX-License-Identifier: MIT
#include "output/text_encoders.h"
#include "tsv_reader.h"

#include <string>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::UnescapeTsv;

TEST(TerminalTextTest, ShowsEveryControlAsAnEscapeAndOtherCharactersAsTheyAre) {
    struct Case {
        const char* label;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "Game (USA) [!].png", "Game (USA) [!].png"},
        {"clear screen and set title", "e\x1B[2J\x1B]0;T\x07.png", "e\\x1B[2J\\x1B]0;T\\x07.png"},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"backslash, so that the escapes read back unambiguously", "a\\x1B", "a\\\\x1B"},
        {"DEL", "\x7F", "\\x7F"},
        {"C1 control introducing a sequence",
         "\xC2\x9B"
         "2J",
         "\\xC2\\x9B2J"},
        {"right-to-left override", "a\xE2\x80\xAEgnp.exe", "a\\xE2\\x80\\xAEgnp.exe"},
        {"left-to-right, right-to-left and Arabic letter marks",
         "a\xE2\x80\x8E"
         "b\xE2\x80\x8F"
         "c\xD8\x9C"
         "d",
         "a\\xE2\\x80\\x8Eb\\xE2\\x80\\x8Fc\\xD8\\x9Cd"},
        {"bytes that are not UTF-8", "\xFF\xFE.png", "\\xFF\\xFE.png"},
        {"a lone 0x9B",
         "\x9B"
         "2J",
         "\\x9B2J"},
        {"valid UTF-8 stays", "caf\xC3\xA9 \xF0\x9F\x8E\xAE", "caf\xC3\xA9 \xF0\x9F\x8E\xAE"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TerminalText(c.name), c.shown);
    }
}

TEST(TerminalTextTest, NoTwoBytesGiveAControlByte) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string name = {static_cast<char>(first), static_cast<char>(second)};
            for (const char byte : TerminalText(name)) {
                const auto value = static_cast<unsigned char>(byte);
                ASSERT_TRUE(value >= 0x20U && value != 0x7FU) << first << ' ' << second;
            }
        }
    }
}

// Names are looked into eight bytes at a time, then byte by byte: a byte that must be escaped is
// escaped wherever it stands in a name, and only such a byte.
TEST(TerminalTextTest, EscapesAByteWhereverItStands) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool escaped = byte < 0x20 || byte >= 0x7F || byte == '\\';
        for (std::size_t at = 0; at < 17; ++at) {
            std::string name(17, 'a');
            name[at] = static_cast<char>(byte);
            EXPECT_EQ(TerminalText(name) != name, escaped) << byte << " at " << at;
        }
    }
}

// Names of any length a file can have show whole; longer ones by their ends, cut between
// characters, with the count of bytes left out.
TEST(MessageTextTest, CutsOnlyLongNamesAndNeverInsideACharacter) {
    const std::string whole(kMessageNameBytes, 'a');
    EXPECT_EQ(MessageText(whole), whole);
    std::string accents;
    for (int i = 0; i < 1000; ++i) {
        accents += "\xC3\xA9x"; // "éx": the cut falls inside a character on one side at least
    }
    const std::string shown = MessageText(accents);
    EXPECT_EQ(shown.find("\\x"), std::string::npos) << shown;
    EXPECT_TRUE(shown.starts_with(accents.substr(0, 255))) << shown;
    EXPECT_TRUE(shown.ends_with(accents.substr(accents.size() - 255))) << shown;
    EXPECT_NE(shown.find("…[2489 bytes left out]…"), std::string::npos) << shown;
    EXPECT_EQ(MessageText("\x1B" + whole), "\\x1B" + whole.substr(0, 255) +
                                               "…[513 bytes left out]…" +
                                               whole.substr(whole.size() - 256));
}

TEST(DisplayWidthTest, CountsCharactersNotBytes) {
    EXPECT_EQ(DisplayWidth("abc"), 3U);
    EXPECT_EQ(DisplayWidth("\xC3\x89mile"), 5U);
    EXPECT_EQ(DisplayWidth("\xFF\xFE"), 2U);
    EXPECT_EQ(DisplayWidth(""), 0U);
    for (std::size_t at = 0; at < 17; ++at) {
        std::string name(17, 'a');
        name.replace(at, 1, "\xC3\x89");
        EXPECT_EQ(DisplayWidth(name), 17U) << at;
    }
}

TEST(ElideMiddleTest, KeepsBothEndsAndWholeCharacters) {
    EXPECT_EQ(ElideMiddle("Golden Axe (USA).sms", 20), "Golden Axe (USA).sms");
    EXPECT_EQ(ElideMiddle("Golden Axe (USA).sms", 9), "Gold….sms");
    EXPECT_EQ(ElideMiddle("Golden Axe (USA).sms", 10), "Golde….sms");
    EXPECT_EQ(ElideMiddle("\xC3\x89\xC3\x89\xC3\x89\xC3\x89.png", 5), "\xC3\x89\xC3\x89…ng");
    EXPECT_EQ(ElideMiddle("abc", 1), "…");
    EXPECT_EQ(ElideMiddle("abc", 0), "");
}

TEST(EscapeTsvTest, EscapesTheFourSpecialBytesOnly) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"plain (USA) [!].png", "plain (USA) [!].png"},
        {"a\tb", "a\\tb"},
        {"a\nb", "a\\nb"},
        {"a\rb", "a\\rb"},
        {"a\\b", "a\\\\b"},
        {"\\t", "\\\\t"}, // a backslash followed by t stays apart from an escaped tab
        {"\v\f\x01\x7F", "\v\f\x01\x7F"},
        {"\xFF\xFE.png", "\xFF\xFE.png"},
        {"", ""},
        // Names are looked into eight bytes at a time, then byte by byte: a special byte is
        // found in every place of a word and in the bytes after the last whole word.
        {"Sonic the Hedgehog\t(Europe).sms", "Sonic the Hedgehog\\t(Europe).sms"},
        {"Sonic the Hedgehog (Europe)\\.sms", "Sonic the Hedgehog (Europe)\\\\.sms"},
        {"Sonic the Hedgehog (Europe).sms\n", "Sonic the Hedgehog (Europe).sms\\n"},
        {"abcdefg\r", "abcdefg\\r"},
        {"abcdefgh\\", "abcdefgh\\\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(EscapeTsv(c.name), c.expected);
        EXPECT_EQ(UnescapeTsv(EscapeTsv(c.name)), c.name);
    }
}

// Names are looked into eight bytes at a time, then byte by byte: a byte is escaped, or makes a
// CSV field quoted, wherever it stands in a name, and only such a byte.
TEST(EscapeTsvTest, EscapesAByteWhereverItStands) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool escaped = byte == '\t' || byte == '\n' || byte == '\r' || byte == '\\';
        const bool quoted = byte == ',' || byte == '"' || byte == '\r' || byte == '\n';
        for (std::size_t at = 0; at < 17; ++at) {
            std::string name(17, 'a');
            name[at] = static_cast<char>(byte);
            EXPECT_EQ(EscapeTsv(name) != name, escaped) << byte << " at " << at;
            EXPECT_EQ(CsvField(name) != name, quoted) << byte << " at " << at;
        }
    }
}

TEST(EscapeTsvTest, EveryByteRoundTrips) {
    std::string allBytes;
    for (int byte = 1; byte < 256; ++byte) {
        allBytes += static_cast<char>(byte);
    }
    const std::string escaped = EscapeTsv(allBytes);
    EXPECT_EQ(escaped.find_first_of("\t\n\r"), std::string::npos);
    EXPECT_EQ(UnescapeTsv(escaped), allBytes);
}

TEST(CsvFieldTest, QuotedWhereverTheByteThatNeedsItStands) {
    struct Case {
        std::string field;
        std::string expected;
    };
    const Case cases[] = {
        {"Golden Axe (USA).sms", "Golden Axe (USA).sms"},
        {"Golden Axe, The (USA).sms", "\"Golden Axe, The (USA).sms\""},
        {"Golden Axe (USA) \"B\".sms", "\"Golden Axe (USA) \"\"B\"\".sms\""},
        {"Golden Axe (USA).sm\n", "\"Golden Axe (USA).sm\n\""},
        {"abcdefgh\r", "\"abcdefgh\r\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvField(c.field), c.expected) << c.field;
    }
}

TEST(JsonStringTest, ValidUtf8WithControlBytesEscaped) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "Game (USA).png", "\"Game (USA).png\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control bytes", "\t\n\r\x01\x1F", "\"\\u0009\\u000a\\u000d\\u0001\\u001f\""},
        {"DEL", "\x7F", "\"\\u007f\""},
        // A terminal acts on these too: C1 controls and marks that turn the text's direction.
        {"C1 control",
         "\xC2\x9B"
         "2J",
         "\"\\u009b2J\""},
        {"right-to-left override", "a\xE2\x80\xAEgnp.exe", "\"a\\u202egnp.exe\""},
        {"left-to-right, right-to-left and Arabic letter marks", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
         "\"\\u200e\\u200f\\u061c\""},
        {"two-byte UTF-8", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"four-byte UTF-8", "\xF0\x9F\x8E\xAE", "\"\xF0\x9F\x8E\xAE\""},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        // Every byte that is not part of a valid sequence becomes one U+FFFD.
        {"stray bytes", "\xFF\xFE.png", "\"" + fffd + fffd + ".png\""},
        {"lone continuation", "\x80", "\"" + fffd + "\""},
        {"overlong", "\xC0\x80", "\"" + fffd + fffd + "\""},
        {"overlong three bytes", "\xE0\x80\xAF", "\"" + fffd + fffd + fffd + "\""},
        {"surrogate", "\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},
        {"cut short", "\xE2\x82x", "\"" + fffd + fffd + "x\""},
        {"cut short at the end", "a\xC3", "\"a" + fffd + "\""},
        {"empty", "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonString(c.text), c.expected);
    }
}

} // namespace
} // namespace tallowick
