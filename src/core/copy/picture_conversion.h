// SPDX-License-Identifier: MIT
// A source picture read and written as PNG for a front end that reads no format of the
// source's, or checked to decode as its name says before it is copied as it is: the copy loop's
// pictures, converted on threads of their own ahead of the copy within one memory budget.
#pragma once

#include "copy/conversion_budget.h"
#include "copy/copy_outcome.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tallowick {

/// What a copy asks of its source picture.
struct PictureRequest {
    /// Written as PNG. Else the picture is copied as it is, once it is known to decode as the
    /// format `keptExtension` names; one of another format is converted instead where that is
    /// "png", and refused elsewhere.
    bool convert = false;
    std::string_view keptExtension; ///< the target's extension, in lower case, without its dot
    std::uint32_t maxWidth = 0;     ///< a converted picture wider is scaled down to it; 0: never
};

/// A picture converted, checked, or why it could not be.
struct ConvertedPicture {
    /// The PNG's share of the conversions' budget, given back once it is written; first, so
    /// that it goes after the PNG.
    MemoryShare memory;
    std::vector<std::uint8_t> png;      ///< empty when the source is copied as it is
    struct stat source {};              ///< the source file as it was read
    std::optional<CopyOutcome> failure; ///< set when the row fails

    bool Converted() const { return !failure && !png.empty(); }
};

/// Reads the file `name` of the open folder `sourceFolder` (a regular file only, without
/// following a named pipe) and does what `request` asks: decodes it within the preview's limits,
/// scales it down and encodes it as PNG; or only reads its header, for a picture copied as it
/// is. Waits for `share` of the budget first, as much as the header's estimate of the work
/// takes; gives up when `stop` is set meanwhile. A file that changed while it was read fails, as
/// a copy does; one that is no picture fails with "cannot be read as a picture: ...". Runs on
/// any thread.
ConvertedPicture ConvertPicture(int sourceFolder, const std::string& name,
                                const PictureRequest& request, MemoryShare share,
                                const std::atomic<bool>* stop = nullptr);

/// What a dry run says of a picture: whether it would be converted (a kept picture of another
/// format), or why it would fail. Read as far as it takes to know that it decodes (header,
/// colour model, size within the limits), its pixels not decoded.
struct PictureCheck {
    std::optional<CopyOutcome> failure;
    bool converts = false;
};

PictureCheck CheckPicture(int sourceFolder, const std::string& name, const PictureRequest& request);

} // namespace tallowick
