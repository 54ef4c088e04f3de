#!/usr/bin/env python3
"""Draws the program's window icon: the logo badge, a white "K" on a disc in the default
accent colour, and writes it as assets/icon.png (256 px) and assets/icon.ico (16 to 256 px).

Only the Python standard library is used, so the icon can be redrawn on any machine:

    python3 scripts/make_icon.py
"""

import struct
import zlib
from pathlib import Path

ACCENT = (0x3B, 0x82, 0xF6)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per axis: 16 samples a pixel smooth the edges
ICO_SIZES = (16, 24, 32, 48, 64, 128, 256)

# The letter in unit coordinates (0..1 across the badge), as three convex strokes: the stem
# and the two arms meeting it.
STEM = [(0.33, 0.26), (0.44, 0.26), (0.44, 0.74), (0.33, 0.74)]
UPPER_ARM = [(0.40, 0.53), (0.40, 0.44), (0.58, 0.26), (0.72, 0.26)]
LOWER_ARM = [(0.47, 0.45), (0.55, 0.38), (0.73, 0.74), (0.60, 0.74)]
LETTER = (STEM, UPPER_ARM, LOWER_ARM)


def inside_convex(poly, x, y):
    sign = 0
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1)
        if cross != 0:
            if sign == 0:
                sign = 1 if cross > 0 else -1
            elif (cross > 0) != (sign > 0):
                return False
    return True


def render(size):
    """RGBA rows of the badge at `size` x `size` pixels."""
    rows = []
    radius = 0.5 - 0.5 / size  # keep the rim inside the square, as the logo does
    for py in range(size):
        row = bytearray()
        for px in range(size):
            disc = letter = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    if (x - 0.5) ** 2 + (y - 0.5) ** 2 <= radius * radius:
                        disc += 1
                        if any(inside_convex(p, x, y) for p in LETTER):
                            letter += 1
            total = SAMPLES * SAMPLES
            alpha = disc / total
            if disc:
                mix = letter / disc
                colour = [round(a * (1 - mix) + w * mix) for a, w in zip(ACCENT, WHITE)]
            else:
                colour = [0, 0, 0]
            row += bytes(colour) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows, size):
    """A 32-bit icon bitmap: BGRA bottom-up, then the (unused, all visible) AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_row * size)


def ico(images):
    entries = b""
    data = b""
    offset = 6 + 16 * len(images)
    for size, blob in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        data += blob
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + entries + data


def main():
    assets = Path(__file__).resolve().parent.parent / "assets"
    assets.mkdir(exist_ok=True)
    images = []
    for size in ICO_SIZES:
        rows = render(size)
        # Small sizes as bitmaps (read everywhere); the large one as PNG, as Windows expects.
        images.append((size, png(rows, size) if size >= 256 else dib(rows, size)))
        if size == 256:
            (assets / "icon.png").write_bytes(png(rows, size))
    (assets / "icon.ico").write_bytes(ico(images))
    print(f"wrote {assets / 'icon.png'} and {assets / 'icon.ico'}")


if __name__ == "__main__":
    main()
