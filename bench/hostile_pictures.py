#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a set of hostile and valid pictures with a ROM file for each, for trying conversions
and the checks of pictures kept as they are by hand, under /usr/bin/time -v or a kill battery.

    bench/hostile_pictures.py WORK_DIR [LARGE_COUNT]

WORK_DIR gets src/ (the pictures) and roms/ (an empty ROM file named after each). With
LARGE_COUNT, as many valid progressive JPEGs of 6500 x 6500 pixels are added besides (made by
ImageMagick's convert, which must be on the PATH).
"""
import os
import struct
import subprocess
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def small_png():
    return png(2, 2, b"\x00" + b"\x10\x20\x30" * 2 + b"\x00" + b"\x40\x50\x60" * 2)


def webp_canvas(side):
    vp8x = bytes([0, 0, 0, 0]) + (side - 1).to_bytes(3, "little") + (side - 1).to_bytes(3, "little")
    body = b"WEBP" + b"VP8X" + struct.pack("<I", len(vp8x)) + vp8x
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    work = sys.argv[1]
    large = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    src, roms = os.path.join(work, "src"), os.path.join(work, "roms")
    os.makedirs(src, exist_ok=True)
    os.makedirs(roms, exist_ok=True)
    files = {
        "Text Named Png.png": b"this is a text file, not a picture\n" * 3,
        "Png Bomb.png": png(100000, 100000, b""),
        "Text Chunks.png": png(2, 2, b"\x00" + b"\x10\x20\x30" * 2 + b"\x00" + b"\x40\x50\x60" * 2,
                               b"".join(chunk(b"tEXt", b"Comment\x00" + str(i).encode())
                                        for i in range(3000))),
        "Webp Canvas.webp": webp_canvas(100000),
        "Valid Small.png": small_png(),
    }
    for name, data in files.items():
        write(src, name, data)
    magick = [
        ("Cmyk Named Png.png", ["-size", "64x64", "plasma:", "-colorspace", "CMYK", "jpg:-"]),
        ("Cmyk Box.jpg", ["-size", "64x64", "plasma:", "-colorspace", "CMYK", "jpg:-"]),
        ("Valid Photo.jpg", ["-size", "64x64", "plasma:", "jpg:-"]),
    ]
    magick += [(f"Large {i}.jpg", ["-size", "6500x6500", "plasma:", "-interlace", "JPEG", "jpg:-"])
               for i in range(large)]
    for name, arguments in magick:
        write(src, name, subprocess.run(["convert", *arguments], check=True,
                                        stdout=subprocess.PIPE).stdout)
    with open(os.path.join(src, "Valid Photo.jpg"), "rb") as f:
        photo = f.read()
    write(src, "Cut Short.jpg", photo[: len(photo) // 2])
    frame = photo.find(b"\xff\xc0")
    if frame < 0:
        frame = photo.find(b"\xff\xc2")
    bomb = bytearray(photo)
    bomb[frame + 5: frame + 9] = struct.pack(">HH", 60000, 60000)
    write(src, "Jpeg Bomb.jpg", bytes(bomb))
    for name in os.listdir(src):
        open(os.path.join(roms, os.path.splitext(name)[0] + " (USA).sms"), "wb").close()


if __name__ == "__main__":
    main()
