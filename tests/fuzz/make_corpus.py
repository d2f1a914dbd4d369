#!/usr/bin/env python3
"""Writes the seed corpus of the bitmap reader's fuzz target into corpus/.

Valid 24-bit bottom-up files of a few sizes (odd widths included), and one
file for each fault a bitmap reader must survive. Run it again after changing
it and commit the result; the build does not run it."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def bitmap(width, height, bits=24, compression=0, size_image=None, off_bits=54,
           info_size=40, pixel_rows=None):
    row = (abs(width) * 3 + 3) // 4 * 4 if width > 0 else 0
    rows = abs(height) if pixel_rows is None else pixel_rows
    pixels = bytearray()
    for y in range(rows):
        line = bytearray()
        for x in range(max(width, 0)):
            line += bytes(((x * 37) & 255, (y * 59) & 255, ((x + y) * 11) & 255))
        line += b"\xee" * (row - len(line))
        pixels += line
    if size_image is None:
        size_image = len(pixels)
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression,
                       size_image & 0xFFFFFFFF, 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, off_bits & 0xFFFFFFFF)
    return head + info + bytes(pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "good-1x1.bmp": bitmap(1, 1),
        "good-4x4.bmp": bitmap(4, 4),
        "good-5x3-odd-width.bmp": bitmap(5, 3),
        "good-31x7-odd-width.bmp": bitmap(31, 7),
        "good-16x16.bmp": bitmap(16, 16),
        "good-size-image-zero.bmp": bitmap(6, 5, size_image=0),
        "bad-signature.bmp": b"MB" + bitmap(4, 4)[2:],
        "bad-file-header-only.bmp": bitmap(4, 4)[:20],
        "bad-truncated-pixels.bmp": bitmap(8, 8)[:-5],
        "bad-offset-past-end.bmp": bitmap(4, 4, off_bits=4000),
        "bad-offset-near-4gib.bmp": bitmap(4, 4, off_bits=0xFFFFFFF0),
        "bad-size-image-short.bmp": bitmap(4, 4, size_image=20),
        "bad-size-image-huge.bmp": bitmap(4, 4, size_image=0xFFFFFFFF),
        "bad-huge-width.bmp": bitmap(100000, 2, pixel_rows=0),
        "bad-overflowing-row.bmp": bitmap(0x55555556, 1, pixel_rows=0),
        "bad-largest-dimensions.bmp": bitmap(0x7FFFFFFF, 0x7FFFFFFF, pixel_rows=0),
        "bad-zero-width.bmp": bitmap(0, 4),
        "bad-zero-height.bmp": bitmap(4, 0),
        "bad-negative-height.bmp": bitmap(4, -4),
        "bad-int32-min-height.bmp": bitmap(4, -0x80000000, pixel_rows=1),
        "bad-8-bits.bmp": bitmap(4, 4, bits=8),
        "bad-32-bits.bmp": bitmap(4, 4, bits=32),
        "bad-rle-compression.bmp": bitmap(4, 4, compression=1),
        "bad-bitfields-compression.bmp": bitmap(4, 4, compression=3),
        "bad-short-info-header.bmp": bitmap(4, 4, info_size=12),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
