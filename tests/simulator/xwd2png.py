#!/usr/bin/env python3
"""Converts an XWD window dump of a TrueColor visual (as xwd writes it) to PNG,
optionally cropped to a rectangle.

    xwd2png.py IN.xwd OUT.png [X Y WIDTH HEIGHT]
"""
import struct
import sys
import zlib


def read_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _cmap_entries, ncolors) = fields[:20]
    if bits_per_pixel not in (24, 32):
        raise ValueError("only 24 and 32 bits per pixel are read, not %d" % bits_per_pixel)
    start = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(pixel, mask):
        shift = (mask & -mask).bit_length() - 1
        value = (pixel & mask) >> shift
        top = mask >> shift
        return value * 255 // top if top else 0

    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
        row = bytearray()
        for x in range(width):
            pixel = int.from_bytes(line[x * step:(x + 1) * step], order)
            row += bytes((channel(pixel, red_mask), channel(pixel, green_mask),
                          channel(pixel, blue_mask)))
        rows.append(bytes(row))
    return width, height, rows


def png(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def convert(source, target, box=None):
    with open(source, "rb") as f:
        width, height, rows = read_xwd(f.read())
    if box:
        x, y, w, h = box
        w, h = min(w, width - x), min(h, height - y)
        rows = [r[3 * x:3 * (x + w)] for r in rows[y:y + h]]
        width, height = w, h
    with open(target, "wb") as f:
        f.write(png(width, height, rows))


if __name__ == "__main__":
    convert(sys.argv[1], sys.argv[2], tuple(int(a) for a in sys.argv[3:7]) or None)
