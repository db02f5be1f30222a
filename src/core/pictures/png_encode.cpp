// SPDX-License-Identifier: MIT
// EncodePng: the rows filtered here, each with the filter whose output has the smallest sum of
// magnitudes (the heuristic libpng and zlib's authors recommend), deflated in one go by
// libdeflate, and the chunks written here. Measured on JPEG screenshots against ImageMagick's
// PNGs of them (bench/convert_timing.sh), libspng with zlib could not be both fast and small
// enough: at its level 4 the files were 1.01 times the size in half of ImageMagick's time, at
// level 3 1.10 times in a third, and its row filtering alone took a third of the time. Here,
// libdeflate's level 6 makes files 1.015 times ImageMagick's size (levels 3 and 4: 1.03, for a
// few percent less time; none of the filters: 1.36), in under a third of its time on one thread.
#include "pictures/png_encode.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <libdeflate.h>
#include <memory>
#include <span>
#include <string_view>

namespace tallowick {
namespace {

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

// A reader never needs a chunk this large; many smaller ones cost 12 bytes each.
constexpr std::size_t kMostIdatBytes = std::size_t{1} << 20;

enum PngFilter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilterCount };

/// Of the pixels left, above and above left, the one closest to left + up - upLeft, ties going
/// in that order; without branches, so that a loop of it is vectorised.
std::uint8_t Paeth(std::uint8_t left, std::uint8_t up, std::uint8_t upLeft) {
    const int toLeft = std::abs(up - upLeft);              // |estimate - left|
    const int toUp = std::abs(left - upLeft);              // |estimate - up|
    const int toUpLeft = std::abs(left + up - 2 * upLeft); // |estimate - upLeft|
    const std::uint8_t notLeft = toUp <= toUpLeft ? up : upLeft;
    return toLeft <= toUp && toLeft <= toUpLeft ? left : notLeft;
}

/// The row filtered by `filter` into `out`; `above` is the row before (zeros for the first),
/// `step` the bytes of a pixel, which have no pixel on their left. One loop per filter, with no
/// choice inside, so that the compiler can vectorise it.
void Filter(PngFilter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t size,
            std::size_t step, std::uint8_t* out) {
    const std::size_t first = std::min(step, size);
    switch (filter) {
    case kNone:
        std::copy_n(row, size, out);
        return;
    case kSub:
        std::copy_n(row, first, out);
        for (std::size_t i = first; i < size; ++i) {
            out[i] = static_cast<std::uint8_t>(row[i] - row[i - step]);
        }
        return;
    case kUp:
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
        }
        return;
    case kAverage:
        for (std::size_t i = 0; i < first; ++i) {
            out[i] = static_cast<std::uint8_t>(row[i] - above[i] / 2);
        }
        for (std::size_t i = first; i < size; ++i) {
            out[i] = static_cast<std::uint8_t>(row[i] - (row[i - step] + above[i]) / 2);
        }
        return;
    case kPaeth:
        for (std::size_t i = 0; i < first; ++i) {
            out[i] = static_cast<std::uint8_t>(row[i] - above[i]); // Paeth picks up at the edge
        }
        for (std::size_t i = first; i < size; ++i) {
            out[i] =
                static_cast<std::uint8_t>(row[i] - Paeth(row[i - step], above[i], above[i - step]));
        }
        return;
    default:
        return;
    }
}

/// The sum of the bytes read as signed: small where the filter predicted the row well.
std::uint64_t Cost(const std::uint8_t* filtered, std::size_t size) {
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < size; ++i) {
        cost += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(filtered[i])));
    }
    return cost;
}

/// The rows as a PNG's compressed data holds them: each row after the byte naming its filter.
std::vector<std::uint8_t> FilteredRows(const Picture& picture, bool adaptive) {
    const std::size_t size = picture.RowBytes();
    std::vector<std::uint8_t> filtered((size + 1) * picture.height);
    const std::vector<std::uint8_t> zeros(size);
    std::vector<std::uint8_t> trial(size * kFilterCount);
    for (std::size_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.pixels.data() + y * size;
        const std::uint8_t* above = y == 0 ? zeros.data() : row - size;
        std::uint8_t* out = filtered.data() + y * (size + 1);
        if (!adaptive) {
            out[0] = kNone;
            std::copy_n(row, size, out + 1);
            continue;
        }
        std::uint64_t best = UINT64_MAX;
        for (std::uint8_t filter = kNone; filter < kFilterCount; ++filter) {
            std::uint8_t* candidate = trial.data() + filter * size;
            Filter(static_cast<PngFilter>(filter), row, above, size, picture.channels, candidate);
            const std::uint64_t cost = Cost(candidate, size);
            if (cost < best) {
                best = cost;
                out[0] = filter;
            }
        }
        std::copy_n(trial.data() + out[0] * size, size, out + 1);
    }
    return filtered;
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (const unsigned shift : {24U, 16U, 8U, 0U}) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type,
                 std::span<const std::uint8_t> data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data.
    AppendBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt));
}

bool IsValid(const Picture& picture) {
    return picture.width > 0 && picture.height > 0 && picture.channels >= 1 &&
           picture.channels <= 4 && picture.pixels.size() == picture.RowBytes() * picture.height;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Picture& picture, const PngCompression& compression) {
    if (!IsValid(picture)) {
        return {};
    }
    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(std::clamp(compression.level, 0, 12)));
    if (!compressor) {
        return {};
    }
    std::vector<std::uint8_t> filtered = FilteredRows(picture, compression.adaptiveFilters);
    std::vector<std::uint8_t> deflated(
        libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    deflated.resize(libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(),
                                             deflated.data(), deflated.size()));
    // Given back before the PNG is made beside the deflated rows: a conversion's memory is
    // estimated with at most three copies of the picture at once.
    std::vector<std::uint8_t>().swap(filtered);
    if (deflated.empty()) {
        return {};
    }

    constexpr std::array<std::uint8_t, 4> kColourTypes = {0, 4, 2, 6}; // grey, +alpha, RGB, RGBA
    std::vector<std::uint8_t> header;
    AppendBigEndian(header, picture.width);
    AppendBigEndian(header, picture.height);
    // 8 bits a channel; deflate, adaptive filtering, no interlacing: the only methods PNG has.
    header.insert(header.end(), {8, kColourTypes[picture.channels - 1U], 0, 0, 0});

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(deflated.size() + deflated.size() / kMostIdatBytes * 12 + 64);
    AppendChunk(png, "IHDR", header);
    const std::span<const std::uint8_t> data(deflated);
    for (std::size_t at = 0; at < data.size(); at += kMostIdatBytes) {
        AppendChunk(png, "IDAT", data.subspan(at, std::min(kMostIdatBytes, data.size() - at)));
    }
    AppendChunk(png, "IEND", {});
    return png;
}

} // namespace tallowick
