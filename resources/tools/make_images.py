#!/usr/bin/env python3
"""Writes ../image0.bmp (menu bitmap, 16x16) and ../thermo.ico (window icon,
32x32), both 4 bits per pixel over the standard 16-colour Windows palette.

The pictures are the character grids below, top row first:
  K black outline   R red column and bulb   G grey scale mark
  W white glass     . background (white in the bitmap, transparent in the icon)

Run:  python3 resources/tools/make_images.py
"""

import pathlib
import struct

# The 16 colours in palette order, as (red, green, blue).
PALETTE = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)
BLACK, GREY, RED, WHITE = 0, 8, 9, 15
COLOUR = {"K": BLACK, "R": RED, "G": GREY, "W": WHITE, ".": WHITE}

IMAGE0 = (
    "......KKK.......",
    ".....KWWWK......",
    ".....KWWWK.GGG..",
    ".....KWWWK......",
    ".....KWRWK.GG...",
    ".....KWRWK......",
    ".....KWRWK.GGG..",
    ".....KWRWK......",
    ".....KWRWK.GG...",
    ".....KRRRK......",
    "....KRRRRRK.....",
    "...KRRRRRRRK....",
    "...KRRRRRRRK....",
    "...KRRRRRRRK....",
    "....KRRRRRK.....",
    ".....KKKKK......",
)

ICON = (
    "................................",
    ".............KKKKKK.............",
    "............KWWWWWWK............",
    "............KWWWWWWK.GGGGG......",
    "............KWWWWWWK............",
    "............KWWWWWWK.GGG........",
    "............KWWWWWWK............",
    "............KWWWWWWK.GGGGG......",
    "............KWWWWWWK............",
    "............KWRRRRWK.GGG........",
    "............KWRRRRWK............",
    "............KWRRRRWK.GGGGG......",
    "............KWRRRRWK............",
    "............KWRRRRWK.GGG........",
    "............KWRRRRWK............",
    "............KWRRRRWK.GGGGG......",
    "............KWRRRRWK............",
    "............KWRRRRWK.GGG........",
    "............KWRRRRWK............",
    "............KWRRRRWK............",
    "...........KRRRRRRRRK...........",
    "..........KRRRRRRRRRRK..........",
    ".........KRRRRRRRRRRRRK.........",
    ".........KRRRRRRRRRRRRK.........",
    ".........KRRRRRRRRRRRRK.........",
    ".........KRRRRRRRRRRRRK.........",
    ".........KRRRRRRRRRRRRK.........",
    ".........KRRRRRRRRRRRRK.........",
    "..........KRRRRRRRRRRK..........",
    "...........KRRRRRRRRK...........",
    "............KKRRRRKK............",
    "..............KKKK..............",
)


def check_grid(grid, size):
    if len(grid) != size or any(len(row) != size for row in grid):
        raise SystemExit(f"grid is not {size}x{size}")
    if set("".join(grid)) - set(COLOUR):
        raise SystemExit("grid holds an unknown character")


def palette_bytes():
    return b"".join(struct.pack("<4B", b, g, r, 0) for r, g, b in PALETTE)


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size,
                       0, 0, 0, 0)


def pixel_rows(grid, colour_of):
    """4-bit rows, bottom row first as DIBs store them, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(grid):
        packed = bytearray()
        for x in range(0, len(row), 2):
            packed.append(colour_of(row[x]) << 4 | colour_of(row[x + 1]))
        out += packed + bytes(-len(packed) % 4)
    return bytes(out)


def mask_rows(grid):
    """1-bit AND mask, bottom row first; a set bit lets the background through."""
    out = bytearray()
    for row in reversed(grid):
        bits = 0
        for ch in row:
            bits = bits << 1 | (ch == ".")
        packed = bits.to_bytes(len(row) // 8, "big")
        out += packed + bytes(-len(packed) % 4)
    return bytes(out)


def bitmap_file(grid):
    pixels = pixel_rows(grid, COLOUR.__getitem__)
    offset = 14 + 40 + 16 * 4
    return (struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
            + info_header(len(grid), len(grid), len(pixels))
            + palette_bytes() + pixels)


def icon_file(grid):
    # Transparent pixels are black in the colour plane so that the AND/XOR
    # pair leaves the screen unchanged there.
    pixels = pixel_rows(grid, lambda ch: BLACK if ch == "." else COLOUR[ch])
    mask = mask_rows(grid)
    size = len(grid)
    # An icon's header counts the colour plane and the mask: twice the height.
    image = (info_header(size, 2 * size, len(pixels) + len(mask))
             + palette_bytes() + pixels + mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    check_grid(IMAGE0, 16)
    check_grid(ICON, 32)
    folder = pathlib.Path(__file__).resolve().parent.parent
    (folder / "image0.bmp").write_bytes(bitmap_file(IMAGE0))
    (folder / "thermo.ico").write_bytes(icon_file(ICON))


if __name__ == "__main__":
    main()
