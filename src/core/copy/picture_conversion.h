// SPDX-License-Identifier: MIT
// A source picture read and written as PNG for a front end that reads no format of the
// source's: the copy loop's conversions, made on threads of their own ahead of the copy.
#pragma once

#include "copy/copy_outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tallowick {

/// A picture converted, or why it could not be.
struct ConvertedPicture {
    std::vector<std::uint8_t> png;
    struct stat source {};              ///< the source file as it was read
    std::optional<CopyOutcome> failure; ///< set when there is no PNG
};

/// Reads the file `name` of the open folder `sourceFolder` whole (a regular file only, without
/// following a named pipe), decodes it within the preview's limits, scales it down to
/// `maxWidth` when it is wider (0: never) and encodes it as PNG. A file that changed while it
/// was read fails, as a copy does; one that is no picture fails with "cannot be read as a
/// picture: ...". Runs on any thread.
ConvertedPicture ConvertPicture(int sourceFolder, const std::string& name, std::uint32_t maxWidth);

} // namespace tallowick
