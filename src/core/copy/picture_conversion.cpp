// SPDX-License-Identifier: MIT
// See picture_conversion.h.
#include "copy/picture_conversion.h"

#include "files/file_descriptor.h"
#include "files/file_state.h"
#include "files/file_text.h"
#include "pictures/picture_decode.h"
#include "pictures/picture_limits.h"
#include "pictures/picture_scale.h"
#include "pictures/png_encode.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

// A picture file larger than the pixels it may decode to is no artwork a front end shows.
constexpr std::uint64_t kLargestPictureFile = kMostPictureBytes;

ConvertedPicture Failed(std::string why, int error = 0) {
    ConvertedPicture converted;
    const FailureReach reach =
        error == EMFILE || error == ENFILE ? FailureReach::Process : FailureReach::ThisCopy;
    converted.failure = CopyOutcome::Failed(std::move(why), error, reach);
    return converted;
}

ConvertedPicture FailedStep(int error, std::string_view step) {
    return Failed(std::string(step) + ": " + std::generic_category().message(error), error);
}

} // namespace

ConvertedPicture ConvertPicture(int sourceFolder, const std::string& name, std::uint32_t maxWidth) {
    const FileDescriptor source(
        openat(sourceFolder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!source.IsOpen()) {
        return FailedStep(errno, "cannot open the source file");
    }
    ConvertedPicture converted;
    if (fstat(source.Get(), &converted.source) != 0) {
        return FailedStep(errno, "cannot read the source file");
    }
    if (!S_ISREG(converted.source.st_mode)) {
        return Failed("the source is not a regular file");
    }
    auto read = ReadOpenRegularFile(source.Get(), kLargestPictureFile);
    if (const auto* unread = std::get_if<UnreadText>(&read)) {
        return unread->why == UnreadText::Why::Failed
                   ? FailedStep(unread->error, "cannot read the source file")
                   : Failed("cannot be read as a picture: the file is larger than any picture it "
                            "decodes");
    }
    std::string bytes = std::move(std::get<std::string>(read));
    struct stat after {};
    if (fstat(source.Get(), &after) != 0 || !SameContentState(converted.source, after)) {
        return Failed("the source changed while it was copied");
    }
    DecodedPicture decoded =
        DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (!decoded.picture) {
        return Failed(std::move(decoded.error));
    }
    bytes = {};
    converted.png = EncodePng(ScaledToWidth(std::move(*decoded.picture), maxWidth));
    if (converted.png.empty()) {
        return Failed("cannot be written as a PNG picture");
    }
    return converted;
}

} // namespace tallowick
