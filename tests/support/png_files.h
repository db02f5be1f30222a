// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QtEndian>

namespace tallowick::testing_support {

/// The CRC-32 a PNG chunk ends with.
inline quint32 PngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

inline QByteArray BigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray typed = type + data;
    return BigEndian32(static_cast<quint32>(data.size())) + typed + BigEndian32(PngCrc(typed));
}

/// A PNG of `size` pixels in horizontal bands of `colours`, stored interlaced (Adam7). Qt's own
/// writer never interlaces, and Qt's decoder decodes such a file whole whatever size is asked of
/// it, so it stands for the files that cost a picture's full size to show at any size.
inline QByteArray InterlacedPng(QSize size, const std::vector<QColor>& colours) {
    struct Pass {
        int x, y, stepX, stepY;
    };
    constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                             {4, 0, 8, 8},
                                             {0, 4, 4, 8},
                                             {2, 0, 4, 4},
                                             {0, 2, 2, 4},
                                             {1, 0, 2, 2},
                                             {0, 1, 1, 2}}};
    const auto bands = static_cast<qint64>(colours.size());
    QByteArray raw;
    raw.reserve(qsizetype(size.width()) * size.height() * 3 + size.height() * 2);
    for (const Pass& pass : kAdam7) {
        const int width = (size.width() - pass.x + pass.stepX - 1) / pass.stepX;
        for (int y = pass.y; width > 0 && y < size.height(); y += pass.stepY) {
            const QColor colour = colours[std::size_t(qint64(y) * bands / size.height())];
            raw += '\0'; // the line is not filtered
            const char rgb[] = {char(colour.red()), char(colour.green()), char(colour.blue())};
            raw += QByteArray(rgb, 3).repeated(width);
        }
    }
    QByteArray header = BigEndian32(quint32(size.width())) + BigEndian32(quint32(size.height()));
    header += QByteArray("\x08\x02\x00\x00\x01", 5); // 8-bit RGB, deflated, Adam7
    constexpr int kMostCompression = 9;
    // qCompress puts the length of what it compressed before the zlib stream a PNG holds.
    const QByteArray compressed = qCompress(raw, kMostCompression).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", header) +
           PngChunk("IDAT", compressed) + PngChunk("IEND", {});
}

/// A small PNG, one that Qt's decoder scales as it decodes, whose header claims `size` pixels, as
/// a decompression bomb's does.
inline QByteArray PngClaiming(QSize size) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    // The header is the first chunk: its width and height follow the signature, length and type.
    constexpr qsizetype kWidthAt = 16;
    constexpr qsizetype kHeaderTypeAt = 12;
    constexpr qsizetype kHeaderTypeAndData = 17;
    qToBigEndian(quint32(size.width()), bytes.data() + kWidthAt);
    qToBigEndian(quint32(size.height()), bytes.data() + kWidthAt + 4);
    qToBigEndian(PngCrc(bytes.mid(kHeaderTypeAt, kHeaderTypeAndData)),
                 bytes.data() + kHeaderTypeAt + kHeaderTypeAndData);
    return bytes;
}

} // namespace tallowick::testing_support
