#!/usr/bin/env python3
"""Draws the skin bitmap (410 x 321, 24 bpp) and the icon (32 x 32, 16 colours).

Run from the project root: python3 res/tools/make_pictures.py
Writes res/skin.bmp and res/app.ico; both are committed, so builds never need Python.
"""
import math
import struct

W, H = 410, 321


def clamp(v):
    return max(0, min(255, int(round(v))))


def skin_pixel(x, y):
    # Night-blue gradient, darker towards the bottom right.
    t = y / (H - 1)
    s = x / (W - 1)
    r = 14 + 18 * (1 - t) + 6 * (1 - s)
    g = 34 + 40 * (1 - t) + 10 * (1 - s)
    b = 66 + 70 * (1 - t) + 16 * (1 - s)
    # A camera lens: concentric rings, centre lower left, fading outwards.
    cx, cy = 96, 250
    d = math.hypot(x - cx, y - cy)
    if d < 150:
        ring = 0.5 + 0.5 * math.cos(d / 9.0)
        fade = (1 - d / 150) ** 2
        r += 10 * ring * fade
        g += 26 * ring * fade
        b += 40 * ring * fade
        if d < 30:
            glow = (1 - d / 30) ** 1.5
            r += 40 * glow
            g += 80 * glow
            b += 110 * glow
    # Scan lines, as on a monitor wall.
    if y % 4 == 0:
        r, g, b = r * 0.92, g * 0.92, b * 0.92
    # A thin light rule under the title band and a panel behind the buttons.
    if 30 <= y <= 31 and 10 <= x <= W - 10:
        r, g, b = r + 60, g + 90, b + 120
    if 256 <= x <= 398 and 40 <= y <= 312:
        r, g, b = r * 0.8 + 6, g * 0.8 + 12, b * 0.8 + 22
        if x in (256, 398) or y in (40, 312):
            r, g, b = r + 40, g + 70, b + 100
    return clamp(r), clamp(g), clamp(b)


def write_skin(path):
    row = (W * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(H - 1, -1, -1):  # bottom-up
        line = bytearray()
        for x in range(W):
            r, g, b = skin_pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - W * 3)
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# The 16 standard colours, index order of the classic palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def icon_index(x, y):
    # A camera body with a lens, on transparent ground (None).
    if 3 <= x <= 28 and 9 <= y <= 25:
        if x in (3, 28) or y in (9, 25):
            return 8
        d = math.hypot(x - 14.5, y - 17)
        if d < 3:
            return 15
        if d < 5.5:
            return 14
        if d < 7.5:
            return 6
        if d < 8.5:
            return 0
        if 22 <= x <= 25 and 12 <= y <= 13:
            return 9
        return 4
    if 9 <= x <= 18 and 5 <= y <= 8:
        return 8
    return None


def write_icon(path):
    size = 32
    xor = bytearray()
    andmask = bytearray()
    for y in range(size - 1, -1, -1):
        nibbles = []
        bits = 0
        mrow = bytearray()
        for x in range(size):
            idx = icon_index(x, y)
            nibbles.append(0 if idx is None else idx)
            bits = (bits << 1) | (1 if idx is None else 0)
            if x % 8 == 7:
                mrow.append(bits)
                bits = 0
        for i in range(0, size, 2):
            xor.append((nibbles[i] << 4) | nibbles[i + 1])
        andmask += mrow  # 32 bits = 4 bytes, already 4-aligned
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(andmask), 0, 0, 16, 0)
    image = info + pal + bytes(xor) + bytes(andmask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


if __name__ == "__main__":
    write_skin("res/skin.bmp")
    write_icon("res/app.ico")
