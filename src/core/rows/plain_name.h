// SPDX-License-Identifier: MIT
// The one test of whether a name can be that of a file directly inside a folder, asked by the
// copies, the plan and the desktop program alike, so that all of them refuse the same names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

/// Why `name` cannot be used as the name of a file directly inside a folder (empty, "." or
/// "..", holding a '/' or a NUL byte), or nothing when it can.
std::optional<std::string> PlainFileNameError(std::string_view name);

} // namespace tallowick
