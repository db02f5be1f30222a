// SPDX-License-Identifier: MIT
// Folder paths as a user may type them: stripping must only ever remove separators from the end,
// keep the root, keep white space (it is part of names), and leave nothing to strip again.
#include "fuzz_check.h"
#include "listing/file_listing.h"

#include <string>

using tallowick::fuzz::AsText;
using tallowick::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = AsText(data, size);
    std::string path(input);
    tallowick::StripTrailingSeparator(path);

    Require(input.starts_with(path), "the stripped path is the start of the input");
    Require(input.substr(path.size()).find_first_not_of('/') == std::string_view::npos,
            "only separators are removed");
    Require(path.size() < 2 || path.back() != '/', "no separator is left at the end");
    Require(input.empty() == path.empty(), "a path never becomes empty");

    std::string again = path;
    tallowick::StripTrailingSeparator(again);
    Require(again == path, "stripping twice = stripping once");
    return 0;
}
