// SPDX-License-Identifier: MIT
// See journal_fields.h.
#include "runs/journal_fields.h"

#include "output/text_encoders.h"

namespace tallowick::detail {

namespace {

// Lower-case digits, indexed by a nibble from 0 to 15.
constexpr char kHexDigits[] = "0123456789abcdef";

// Writes the high nibble, then the low one, so each byte gives exactly two digits: byte 0xC3 gives
// "c3", and 0x0A gives "0a", not "a".
void AppendHex(std::string& line, unsigned char byte) {
    line += kHexDigits[byte >> 4U];
    line += kHexDigits[byte & 0xFU];
}

// Steps through the name one sequence at a time. A length of zero from Utf8SequenceLength stops
// the walk and fails the whole name; an empty name passes.
bool IsValidUtf8(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = Utf8SequenceLength(name.substr(i));
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

void AppendName(std::string& line, std::string_view name) {
    if (IsValidUtf8(name)) {
        line += JsonString(name);
        return;
    }
    line += "{\"hex\":\"";
    for (const char character : name) {
        AppendHex(line, static_cast<unsigned char>(character));
    }
    line += "\"}";
}

// Both parts are widened to 64 bits, so the text does not depend on the width of time_t or long: 5
// s and 20 ns give [5,20].
std::string TimeText(const struct timespec& time) {
    return '[' + std::to_string(static_cast<std::int64_t>(time.tv_sec)) + ',' +
           std::to_string(static_cast<std::int64_t>(time.tv_nsec)) + ']';
}

} // namespace tallowick::detail
