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

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace tallowick {

namespace {

// A picture file larger than the pixels it may decode to is no artwork a front end shows.
constexpr std::uint64_t kLargestPictureFile = kMostPictureBytes;
// What the header of every picture fits in, but for a JPEG with huge metadata before its frame.
constexpr std::size_t kHeaderBytes = std::size_t{64} << 10;
// A decode whose header does not tell its size is granted the most any decode may take.
constexpr std::uint64_t kMostDecodeBytes = 4 * kMostPictureBytes;
// What reading a header holds besides the file: the PNG decoder's cache of chunks at most.
constexpr std::uint64_t kHeaderReadBytes = std::uint64_t{8} << 20;

CopyOutcome Failed(std::string why, int error = 0) {
    const FailureReach reach =
        error == EMFILE || error == ENFILE ? FailureReach::Process : FailureReach::ThisCopy;
    return CopyOutcome::Failed(std::move(why), error, reach);
}

CopyOutcome FailedStep(int error, std::string_view step) {
    return Failed(std::string(step) + ": " + std::generic_category().message(error), error);
}

// The source opened for reading, with what it was when opened.
struct OpenedSource {
    FileDescriptor file;
    struct stat info {};
};

std::variant<CopyOutcome, OpenedSource> OpenSource(int folder, const std::string& name) {
    OpenedSource source{
        FileDescriptor(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)),
        {}};
    if (!source.file.IsOpen()) {
        return FailedStep(errno, "cannot open the source file");
    }
    if (fstat(source.file.Get(), &source.info) != 0) {
        return FailedStep(errno, "cannot read the source file");
    }
    if (!S_ISREG(source.info.st_mode)) {
        return Failed("the source is not a regular file");
    }
    return source;
}

// The whole file, unchanged while it was read.
std::variant<CopyOutcome, std::string> ReadSource(const OpenedSource& source) {
    auto read = ReadOpenRegularFile(source.file.Get(), kLargestPictureFile);
    if (const auto* unread = std::get_if<UnreadText>(&read)) {
        return unread->why == UnreadText::Why::Failed
                   ? FailedStep(unread->error, "cannot read the source file")
                   : Failed("cannot be read as a picture: the file is larger than any picture it "
                            "decodes");
    }
    struct stat after {};
    if (fstat(source.file.Get(), &after) != 0 || !SameContentState(source.info, after)) {
        return Failed("the source changed while it was copied");
    }
    return std::get<std::string>(std::move(read));
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whether a picture the request keeps holds the format its name says.
bool HoldsItsNamedFormat(const PictureRequest& request, std::span<const std::uint8_t> bytes) {
    const std::string_view named = PictureFormatNamed(request.keptExtension);
    return !named.empty() && PictureFormatName(bytes) == named;
}

enum class PictureWay { Keep, Convert };

// What becomes of the picture, from its header: copied as it is, converted, or refused.
std::variant<CopyOutcome, PictureWay> WayFor(const PictureRequest& request,
                                             std::span<const std::uint8_t> bytes) {
    if (const DecodedPicture header = ReadPictureHeader(bytes); !header.error.empty()) {
        return Failed(header.error);
    }
    if (request.convert) {
        return PictureWay::Convert;
    }
    if (HoldsItsNamedFormat(request, bytes)) {
        return PictureWay::Keep;
    }
    if (request.keptExtension == "png") {
        return PictureWay::Convert;
    }
    return Failed("cannot be copied as it is: it holds a " + std::string(PictureFormatName(bytes)) +
                  " picture, not the " + std::string(PictureFormatNamed(request.keptExtension)) +
                  " its name says");
}

// The most memory converting the picture takes at once: the file with the decoded pixels and
// what the decoder holds; the pixels with those scaled down; or the picture, its rows filtered
// and deflated while the PNG is made.
std::uint64_t ConversionMemory(std::uint64_t fileBytes, const std::optional<PictureHeader>& header,
                               std::uint32_t maxWidth) {
    if (!header) {
        return fileBytes + kMostDecodeBytes;
    }
    const std::uint64_t pixels = header->PixelBytes();
    std::uint64_t written = pixels;
    if (maxWidth > 0 && header->width > maxWidth) {
        const std::uint64_t height = std::uint64_t{header->height} * maxWidth / header->width + 1;
        written = std::uint64_t{maxWidth} * height * header->channels;
    }
    return std::max({fileBytes + pixels + header->decoderBytes, pixels + written, 3 * written});
}

// What the picture will take, from its first bytes.
std::uint64_t EstimatedMemory(const OpenedSource& source, const PictureRequest& request) {
    std::vector<std::uint8_t> first(kHeaderBytes);
    const ssize_t got = pread(source.file.Get(), first.data(), first.size(), 0);
    first.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const auto fileBytes = static_cast<std::uint64_t>(source.info.st_size);
    if (!request.convert && HoldsItsNamedFormat(request, first)) {
        return fileBytes + kHeaderReadBytes;
    }
    return ConversionMemory(fileBytes, PeekPictureHeader(first), request.maxWidth);
}

ConvertedPicture FailedConversion(CopyOutcome why) {
    ConvertedPicture converted;
    converted.failure = std::move(why);
    return converted;
}

} // namespace

ConvertedPicture ConvertPicture(int sourceFolder, const std::string& name,
                                const PictureRequest& request, MemoryShare share,
                                const std::atomic<bool>* stop) {
    auto opened = OpenSource(sourceFolder, name);
    if (auto* failure = std::get_if<CopyOutcome>(&opened)) {
        return FailedConversion(std::move(*failure));
    }
    const OpenedSource& source = std::get<OpenedSource>(opened);
    if (!share.Wait(EstimatedMemory(source, request), stop)) {
        return FailedConversion(CopyOutcome::Abandoned());
    }
    auto read = ReadSource(source);
    if (auto* failure = std::get_if<CopyOutcome>(&read)) {
        return FailedConversion(std::move(*failure));
    }
    std::string bytes = std::get<std::string>(std::move(read));
    ConvertedPicture converted;
    converted.source = source.info;
    auto way = WayFor(request, BytesOf(bytes));
    if (auto* failure = std::get_if<CopyOutcome>(&way)) {
        return FailedConversion(std::move(*failure));
    }
    if (std::get<PictureWay>(way) == PictureWay::Keep) {
        return converted;
    }
    DecodedPicture decoded = DecodePicture(BytesOf(bytes));
    if (!decoded.picture) {
        return FailedConversion(Failed(std::move(decoded.error)));
    }
    std::string().swap(bytes); // the file's memory given back before the PNG is made
    converted.png = EncodePng(ScaledToWidth(std::move(*decoded.picture), request.maxWidth));
    if (converted.png.empty()) {
        return FailedConversion(Failed("cannot be written as a PNG picture"));
    }
    share.Keep(converted.png.size());
    converted.memory = std::move(share);
    return converted;
}

PictureCheck CheckPicture(int sourceFolder, const std::string& name,
                          const PictureRequest& request) {
    auto opened = OpenSource(sourceFolder, name);
    if (auto* failure = std::get_if<CopyOutcome>(&opened)) {
        return {std::move(*failure), false};
    }
    auto read = ReadSource(std::get<OpenedSource>(opened));
    if (auto* failure = std::get_if<CopyOutcome>(&read)) {
        return {std::move(*failure), false};
    }
    auto way = WayFor(request, BytesOf(std::get<std::string>(read)));
    if (auto* failure = std::get_if<CopyOutcome>(&way)) {
        return {std::move(*failure), false};
    }
    return {std::nullopt, std::get<PictureWay>(way) == PictureWay::Convert};
}

} // namespace tallowick
