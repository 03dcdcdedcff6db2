#!/usr/bin/env python3
"""Draws the program's icons (a rounded dark tile with the Tawindo "T") as PNG files.

Run it again after changing the drawing; the PNG files are kept in the repository.
"""
import struct
import zlib
from pathlib import Path

BACKGROUND = (11, 18, 32)
MARK = (45, 212, 191)


def coverage(size, x, y):
    """Share of the pixel inside the rounded tile and whether it is in the mark."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    radius = 0.22
    cx, cy = min(max(u, radius), 1 - radius), min(max(v, radius), 1 - radius)
    inside = (u - cx) ** 2 + (v - cy) ** 2 <= radius**2
    bar = 0.24 <= u <= 0.76 and 0.22 <= v <= 0.36
    stem = 0.43 <= u <= 0.57 and 0.22 <= v <= 0.80
    return inside, bar or stem


def draw(size):
    rows = []
    samples = 4
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            tile = mark = 0
            for sy in range(samples):
                for sx in range(samples):
                    inside, in_mark = coverage(size * samples, x * samples + sx, y * samples + sy)
                    tile += inside
                    mark += inside and in_mark
            total = samples * samples
            alpha = tile / total
            share = mark / tile if tile else 0
            colour = [round(b + (m - b) * share) for b, m in zip(BACKGROUND, MARK)]
            row += bytes(colour + [round(alpha * 255)])
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = Path(__file__).parent / "png"
    out.mkdir(exist_ok=True)
    pictures = {size: draw(size) for size in (32, 128, 256)}
    for size, png in pictures.items():
        (out / f"{size}x{size}.png").write_bytes(png)
    # The Windows executable's icon: an .ico whose entries are the PNG pictures (a width or
    # height of 256 is written as 0).
    entries = sorted(pictures.items())
    offset = 6 + 16 * len(entries)
    directory = b""
    for size, png in entries:
        side = size % 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    ico = struct.pack("<HHH", 0, 1, len(entries)) + directory + b"".join(png for _, png in entries)
    (Path(__file__).parent / "tawindo.ico").write_bytes(ico)
