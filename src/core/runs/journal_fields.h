// SPDX-License-Identifier: MIT
// The pieces every kind of journal line is written and read with: names written as JSON byte for
// byte, times, and the fields of a line read without exceptions. Shared by the lines of the
// copies and those of the gamelists, each kind in its own file.
#pragma once

#include <cstdint>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tallowick::detail {

using Json = nlohmann::json;

/// Appends `name` as JSON: a string, as the output writes names, where it is valid UTF-8, else
/// {"hex": its bytes in hex}, so that every name reads back byte for byte. Written by hand, not
/// through a JSON object: the journal gets a line per copy, and building an object for each
/// costs more than the rest of the record.
void AppendName(std::string& line, std::string_view name);

/// A time as [seconds, nanoseconds].
std::string TimeText(const struct timespec& time);

// The fields of one line, read without exceptions: a field that is missing or of the wrong kind
// reads as zero or empty and leaves the first problem met, for the line to be named by.
class Fields {
public:
    explicit Fields(const Json& line) : m_line(line) {}

    const std::optional<std::string>& Problem() const { return m_problem; }
    bool Has(const char* key) const { return m_line.contains(key); }
    void Fail(std::string why) {
        if (!m_problem) {
            m_problem = std::move(why);
        }
    }

    // A name written as a string, or as {"hex": its bytes}; never one with a NUL byte.
    std::string Name(const char* key) { return NameIn(Field(key), key); }

    std::string NameIn(const Json* value, const char* key) {
        if (value == nullptr) {
            return {};
        }
        std::string name;
        if (value->is_string()) {
            name = value->get<std::string>();
        } else if (const auto hex =
                       value->is_object() && value->size() == 1 ? value->find("hex") : value->end();
                   hex != value->end() && hex->is_string()) {
            if (!FromHex(hex->get_ref<const std::string&>(), name)) {
                Fail(std::string(key) + " is not in hex");
                return {};
            }
        } else {
            Fail(std::string(key) + " is not a name");
            return {};
        }
        if (name.find('\0') != std::string::npos) {
            Fail(std::string(key) + " holds a NUL byte");
            return {};
        }
        return name;
    }

    std::uint64_t Unsigned(const char* key) {
        const Json* value = Field(key);
        if (value != nullptr && !value->is_number_unsigned()) {
            Fail(std::string(key) + " is not a number of 0 or more");
            return 0;
        }
        return value != nullptr ? value->get<std::uint64_t>() : 0;
    }

    std::int64_t Signed(const char* key) {
        const Json* value = Field(key);
        if (value != nullptr && !value->is_number_integer()) {
            Fail(std::string(key) + " is not a whole number");
            return 0;
        }
        return value != nullptr ? value->get<std::int64_t>() : 0;
    }

    /// A time as [seconds, nanoseconds].
    struct timespec Time(const char* key) {
        const Json* value = Field(key);
        if (value == nullptr) {
            return {};
        }
        constexpr std::int64_t kNanoseconds = 1'000'000'000;
        if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number_integer() ||
            !(*value)[1].is_number_integer() || (*value)[1].get<std::int64_t>() < 0 ||
            (*value)[1].get<std::int64_t>() >= kNanoseconds) {
            Fail(std::string(key) + " is not a time");
            return {};
        }
        return {static_cast<time_t>((*value)[0].get<std::int64_t>()),
                static_cast<long>((*value)[1].get<std::int64_t>())};
    }

    std::optional<struct timespec> OptionalTime(const char* key) {
        return Has(key) ? std::optional(Time(key)) : std::nullopt;
    }

    const Json* Field(const char* key) {
        const auto found = m_line.find(key);
        if (found == m_line.end()) {
            Fail(std::string("no ") + key);
            return nullptr;
        }
        return &*found;
    }

private:
    static int HexValue(char digit) {
        if (digit >= '0' && digit <= '9') {
            return digit - '0';
        }
        if (digit >= 'a' && digit <= 'f') {
            return digit - 'a' + 10;
        }
        return digit >= 'A' && digit <= 'F' ? digit - 'A' + 10 : -1;
    }

    static bool FromHex(std::string_view hex, std::string& name) {
        if (hex.size() % 2 != 0) {
            return false;
        }
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int high = HexValue(hex[i]);
            const int low = HexValue(hex[i + 1]);
            if (high < 0 || low < 0) {
                return false;
            }
            name += static_cast<char>(high * 16 + low);
        }
        return true;
    }

    const Json& m_line;
    std::optional<std::string> m_problem;
};

} // namespace tallowick::detail
