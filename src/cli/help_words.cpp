// SPDX-License-Identifier: MIT
// Wrapping, and the layouts named from the table of front ends; see help_words.h.
#include "cli/help_words.h"

#include "layouts/front_ends.h"

#include <algorithm>
#include <vector>

namespace tallowick::cli {

namespace {

// "a, b and c", with `lastJoin` before the last name.
std::string Listed(const std::vector<std::string_view>& names, std::string_view lastJoin) {
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Puts nothing before the first name, lastJoin before the last and ", " between the
        // others. With " or ", {a, b, c} gives "a, b or c", {a, b} gives "a or b", one name is
        // given alone and no names give "".
        listed += i == 0 ? "" : i + 1 == names.size() ? std::string(lastJoin) : ", ";
        listed += names[i];
    }
    return listed;
}

} // namespace

std::string Wrapped(std::string_view words, std::size_t indent, std::size_t width) {
    std::string text;
    std::size_t column = 0;
    while (!words.empty()) {
        const std::size_t end = std::min(words.find(' '), words.size());
        const std::string_view word = words.substr(0, end);
        words.remove_prefix(std::min(end + 1, words.size()));
        // column > indent means the line already holds a word. An over-long word therefore goes on
        // a line of its own and never leaves an empty line behind it. For example, at width 79 and
        // column 75, a 5-letter word needs 75 + 1 + 5 = 81 columns, so it starts a new line.
        if (column > indent && column + 1 + word.size() > width) {
            text += '\n';
            column = 0;
        }
        if (column == 0) {
            text += std::string(indent, ' ');
            column = indent;
        } else {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    // The result always ends in '\n'; empty words give just "\n".
    return text + '\n';
}

std::string FrontEndLayoutNames() {
    std::vector<std::string_view> names;
    for (const FrontEnd& frontEnd : FrontEnds()) {
        if (frontEnd.layout != Layout::Plain) {
            names.push_back(frontEnd.cliName);
        }
    }
    return Listed(names, " or ");
}

std::string GamelistLayoutsThat(std::string_view verbForOne, std::string_view verbForMany) {
    std::vector<std::string_view> names;
    for (const FrontEnd& frontEnd : FrontEnds()) {
        if (frontEnd.metadata == MetadataFile::Gamelist) {
            names.push_back(frontEnd.cliName);
        }
    }
    // Exactly one name picks verbForOne; any other count, zero included, picks verbForMany.
    return Listed(names, " and ") + ' ' + std::string(names.size() == 1 ? verbForOne : verbForMany);
}

} // namespace tallowick::cli
