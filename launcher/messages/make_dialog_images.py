#!/usr/bin/env python3
"""Draws the message dialog's three pictures and prints them as base64 GIF.

Output: one line per picture, "name base64", for dialog_images.cpp.
"""
import base64
import math
import struct


def gif(width, height, palette, pixels, transparent=None):
    """An uncompressed GIF (fixed-width LZW codes, a clear code before the table grows)."""
    bits = max(2, (len(palette) - 1).bit_length())
    palette = palette + [(0, 0, 0)] * ((1 << bits) - len(palette))
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0)
    out += b"".join(bytes(c) for c in palette)
    if transparent is not None:
        out += b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    out += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    clear, end, size = 1 << bits, (1 << bits) + 1, bits + 1
    codes, run = [clear], 0
    for p in pixels:
        codes.append(p)
        run += 1
        if run == (1 << bits) - 2:
            codes.append(clear)
            run = 0
    codes.append(end)
    acc = nbits = 0
    data = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += size
        while nbits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        data.append(acc & 0xFF)
    out += bytes([bits])
    for i in range(0, len(data), 255):
        chunk = data[i : i + 255]
        out += bytes([len(chunk)]) + chunk
    return out + b"\x00;"


def error_bar():
    return gif(5, 22, [(0xC8, 0x10, 0x10), (0, 0, 0)], [0] * (5 * 22))


def info_symbol():
    # Transparent, blue disc, white "i".
    pal = [(255, 255, 255), (0x1F, 0x5F, 0xB8), (255, 255, 254), (0x17, 0x47, 0x8A)]
    px = []
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - 15.5, y - 15.5)
            c = 0
            if d <= 15.0:
                c = 3 if d > 13.8 else 1
                if 14 <= x <= 17 and 6 <= y <= 9:
                    c = 2
                if 14 <= x <= 17 and 12 <= y <= 24:
                    c = 2
                if 12 <= x <= 19 and 23 <= y <= 25:
                    c = 2
            px.append(c)
    return gif(32, 32, pal, px, transparent=0)


def card_icon():
    # Transparent, a blue card with rounded corners, a gold contact chip and two text lines.
    pal = [(255, 255, 255), (0x1F, 0x4E, 0x96), (0xE0, 0xB0, 0x40), (0x9A, 0x74, 0x20),
           (0xD8, 0xE4, 0xF4), (0x12, 0x30, 0x60), (0, 0, 0), (0, 0, 0)]
    px = []
    left, top, right, bottom, r = 2, 8, 45, 39, 5
    for y in range(48):
        for x in range(48):
            c = 0
            if left <= x <= right and top <= y <= bottom:
                cx = min(max(x, left + r), right - r)
                cy = min(max(y, top + r), bottom - r)
                if math.hypot(x - cx, y - cy) <= r:
                    edge = math.hypot(x - cx, y - cy) > r - 1.2 or x in (left, right) or y in (top, bottom)
                    c = 5 if edge else 1
                    if 8 <= x <= 19 and 16 <= y <= 27:
                        c = 3 if x in (8, 19) or y in (16, 27) or x == 13 or y == 21 else 2
                    if 24 <= x <= 40 and y in (18, 19):
                        c = 4
                    if 24 <= x <= 35 and y in (24, 25):
                        c = 4
            px.append(c)
    return gif(48, 48, pal, px, transparent=0)


if __name__ == "__main__":
    for name, data in (("error", error_bar()), ("info", info_symbol()), ("icon", card_icon())):
        print(name, base64.b64encode(data).decode())
