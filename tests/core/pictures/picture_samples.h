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
