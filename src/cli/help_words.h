// SPDX-License-Identifier: MIT
// What the help texts (--help and --layouts) share: text wrapped to a width, and the layouts
// named from the core's table of front ends wherever the help speaks of some of them, so that
// the help names a front end as soon as its record is in the table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowick::cli {

/// The columns of the help texts' lines.
inline constexpr std::size_t kTextWidth = 79;

/// `words` (apart by single spaces) in lines of at most `width` columns where the words allow,
/// each line after `indent` spaces and ending in '\n'.
std::string Wrapped(std::string_view words, std::size_t indent, std::size_t width = kTextWidth);

/// The command-line names of the layouts for a front end, the plain one aside, in the table's
/// order: "retroarch, es-de, pegasus, batocera or attract-mode".
std::string FrontEndLayoutNames();

/// The layouts whose front ends read a gamelist, then `verbForOne` or `verbForMany` as they
/// are one or more: "batocera also points".
std::string GamelistLayoutsThat(std::string_view verbForOne, std::string_view verbForMany);

} // namespace tallowick::cli
