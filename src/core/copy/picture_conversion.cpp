// SPDX-License-Identifier: MIT
// See picture_conversion.h.
#include "copy/picture_conversion.h"

#include "files/file_descriptor.h"
#include "files/file_state.h"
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

// Reads the open file to its end; gives 0 or the errno.
int ReadWhole(int fd, std::vector<std::uint8_t>& bytes) {
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 1 << 16));
        }
        const ssize_t read =
            pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return errno;
        }
        if (read == 0) {
            bytes.resize(got);
            return 0;
        }
        got += static_cast<std::size_t>(read);
        if (got > kLargestPictureFile) {
            return EFBIG;
        }
    }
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
    if (static_cast<std::uint64_t>(converted.source.st_size) > kLargestPictureFile) {
        return Failed("cannot be read as a picture: the file is larger than any picture it "
                      "decodes");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(converted.source.st_size) + 1);
    if (const int error = ReadWhole(source.Get(), bytes)) {
        return error == EFBIG ? Failed("cannot be read as a picture: the file is larger than any "
                                       "picture it decodes")
                              : FailedStep(error, "cannot read the source file");
    }
    struct stat after {};
    if (fstat(source.Get(), &after) != 0 || !SameContentState(converted.source, after)) {
        return Failed("the source changed while it was copied");
    }
    DecodedPicture decoded = DecodePicture(bytes);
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
