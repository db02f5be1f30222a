// SPDX-License-Identifier: MIT
// Pictures the pictures tests encode, decode and scale: smooth enough that a lossy encoder keeps
// them close, varied enough that every PNG filter and every channel is used.
#pragma once

#include "pictures/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <turbojpeg.h>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick::testing_support {

/// A picture of diagonal gradients, a different one in every channel, with alpha falling from
/// opaque at the top left where there is alpha.
inline Picture GradientPicture(std::uint32_t width, std::uint32_t height, std::uint8_t channels) {
    Picture picture{width, height, channels, {}};
    picture.pixels.reserve(std::size_t{width} * height * channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                const std::uint32_t value =
                    c == 3U || (channels == 2 && c == 1)
                        ? 255 - (x + y) * 255 / (width + height)
                        : (x * (c + 2) * 255 / width + y * 128 / height) / (c + 2);
                picture.pixels.push_back(static_cast<std::uint8_t>(value));
            }
        }
    }
    return picture;
}

/// A picture of pseudo-random pixels from `seed`: the worst case of every filter.
inline Picture NoisePicture(std::uint32_t width, std::uint32_t height, std::uint8_t channels,
                            std::uint32_t seed) {
    Picture picture{width, height, channels, {}};
    picture.pixels.resize(std::size_t{width} * height * channels);
    for (std::uint8_t& byte : picture.pixels) {
        seed = seed * 1664525U + 1013904223U;
        byte = static_cast<std::uint8_t>(seed >> 24U);
    }
    return picture;
}

/// The picture as a JPEG file of quality 95, made by libjpeg-turbo (the test links it).
inline std::vector<std::uint8_t> Jpeg(const Picture& picture) {
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool grey = picture.channels == 1;
    EXPECT_EQ(tjCompress2(handle.get(), picture.pixels.data(), static_cast<int>(picture.width), 0,
                          static_cast<int>(picture.height), grey ? TJPF_GRAY : TJPF_RGB, &out,
                          &size, grey ? TJSAMP_GRAY : TJSAMP_444, 95, 0),
              0);
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

/// The picture (RGB) as a CMYK JPEG the way Adobe's programs write one: YCCK with an Adobe
/// marker, its inks stored inverted (255 is no ink). `progressive` makes it progressive.
inline std::vector<std::uint8_t> AdobeCmykJpeg(const Picture& picture, bool progressive = false) {
    std::vector<std::uint8_t> inks;
    inks.reserve(std::size_t{picture.width} * picture.height * 4);
    for (std::size_t at = 0; at < picture.pixels.size(); at += 3) {
        const std::uint8_t* rgb = &picture.pixels[at];
        const unsigned most = std::max({rgb[0], rgb[1], rgb[2], std::uint8_t{1}});
        for (unsigned c = 0; c < 3; ++c) {
            inks.push_back(static_cast<std::uint8_t>(rgb[c] * 255U / most));
        }
        inks.push_back(static_cast<std::uint8_t>(most));
    }
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(handle.get(), inks.data(), static_cast<int>(picture.width), 0,
                          static_cast<int>(picture.height), TJPF_CMYK, &out, &size, TJSAMP_444, 95,
                          progressive ? TJFLAG_PROGRESSIVE : 0),
              0);
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

/// The CRC-32 of PNG chunks.
inline std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

inline void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (unsigned shift = 24; shift <= 24; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

/// A PNG chunk of the type and data, its checksum made right.
inline std::vector<std::uint8_t> PngChunk(std::string_view type,
                                          std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> chunk;
    AppendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    AppendBigEndian32(chunk, Crc32(std::span(chunk).subspan(4)));
    return chunk;
}

/// The PNG with `chunks` put right after its header chunk.
inline std::vector<std::uint8_t> PngWithChunks(std::vector<std::uint8_t> png,
                                               std::span<const std::uint8_t> chunks) {
    constexpr std::ptrdiff_t kAfterHeader = 8 + 25;
    png.insert(png.begin() + kAfterHeader, chunks.begin(), chunks.end());
    return png;
}

/// The PNG `png` of one pixel with its header claiming `side` × `side`.
inline std::vector<std::uint8_t> PngClaiming(const std::vector<std::uint8_t>& png,
                                             std::uint32_t side) {
    std::vector<std::uint8_t> header(png.begin() + 16, png.begin() + 29);
    for (std::size_t at : {0U, 4U}) {
        for (unsigned i = 0; i < 4; ++i) {
            header[at + i] = static_cast<std::uint8_t>(side >> (24U - 8U * i));
        }
    }
    std::vector<std::uint8_t> claiming(png.begin(), png.begin() + 8);
    const std::vector<std::uint8_t> chunk = PngChunk("IHDR", header);
    claiming.insert(claiming.end(), chunk.begin(), chunk.end());
    claiming.insert(claiming.end(), png.begin() + 33, png.end());
    return claiming;
}

/// `count` text chunks, as a PNG may hold before its pixels.
inline std::vector<std::uint8_t> TextChunks(std::size_t count) {
    std::vector<std::uint8_t> chunks;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string text = "Comment" + std::string(1, '\0') + std::to_string(i);
        const std::vector<std::uint8_t> chunk =
            PngChunk("tEXt", std::vector<std::uint8_t>(text.begin(), text.end()));
        chunks.insert(chunks.end(), chunk.begin(), chunk.end());
    }
    return chunks;
}

/// A WebP file of an extended header alone, claiming a canvas of `side` × `side`.
inline std::vector<std::uint8_t> WebPCanvasClaiming(std::uint32_t side) {
    std::vector<std::uint8_t> webp = {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P',
                                      'V', 'P', '8', 'X', 10, 0, 0, 0, 0,   0,   0,   0};
    for (int i = 0; i < 2; ++i) {
        for (unsigned shift = 0; shift < 24; shift += 8) {
            webp.push_back(static_cast<std::uint8_t>((side - 1) >> shift));
        }
    }
    return webp;
}

/// The largest difference between a channel of `a` and the same channel of `b`, which must be
/// of the same size.
inline int LargestDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
    }
    return largest;
}

} // namespace tallowick::testing_support
