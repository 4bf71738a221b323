#!/usr/bin/env python3
"""Writes the updater's sample skin: Skins.xml, Buttons.xml and the five full-window
pictures under skins/ (24-bit BMP). Every state has its own flat colours and every control
a two-pixel frame, so a picture cut at the wrong place or from the wrong state shows.

usage: make_skin.py [--check]   (--check: fail when the files on disk differ)
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 420, 220
TITLE_BAND = 46  # rows of the title band at the top

# key: (name, x, y, width, height, tooltip, checked, kind)
LAYOUT = [
    ("BAR", "Bar", 30, 140, 360, 24, None, None, "bar"),
    ("BUTTON_CLOSE", "Close", 386, 10, 24, 24, "Close", "FALSE", "close"),
    ("BUTTON_UPDATE", "Update", 290, 174, 100, 34, "Start the update", "FALSE", "button"),
    ("BUTTON_LOADING", "Status", 30, 176, 240, 30, "", "", "panel"),
    ("BUTTON_CURFWTXT", "CurrentText", 30, 58, 200, 30, "", "", "panel"),
    ("BUTTON_CURFW", "Current", 230, 58, 160, 30, "", "", "panel"),
    ("BUTTON_NEWFWTXT", "NewText", 30, 96, 200, 30, "", "", "panel"),
    ("BUTTON_NEWFW", "New", 230, 96, 160, 30, "", "", "panel"),
    ("BUTTON_COPYRIGHT", "Title", 20, 8, 340, 30, "", "", "panel"),
]

BACKGROUND = (0x1B, 0x1F, 0x27)
BAND = (0x24, 0x2A, 0x36)
BORDER = (0x3C, 0x46, 0x5A)

# Per state: (fill, frame) of each kind of control; "mark" is the close button's cross.
STATES = {
    "NORMAL": {"panel": ((0x26, 0x2D, 0x3A), (0x34, 0x3D, 0x4E)), "bar": ((0x26, 0x2D, 0x3A), (0x34, 0x3D, 0x4E)),
               "button": ((0x2D, 0x6C, 0xDF), (0x1F, 0x4F, 0xA8)), "close": ((0x8A, 0x2A, 0x2A), (0x6A, 0x20, 0x20)),
               "mark": (0xE0, 0xE0, 0xE0)},
    "OVER": {"panel": ((0x2E, 0x36, 0x45), (0x3E, 0x48, 0x5C)), "bar": ((0x2E, 0x36, 0x45), (0x3E, 0x48, 0x5C)),
             "button": ((0x4A, 0x8C, 0xFF), (0x2F, 0x66, 0xC8)), "close": ((0xC0, 0x3A, 0x3A), (0x90, 0x2C, 0x2C)),
             "mark": (0xFF, 0xFF, 0xFF)},
    "DOWN": {"panel": ((0x29, 0x31, 0x40), (0x38, 0x41, 0x54)), "bar": ((0x2E, 0xA0, 0x5A), (0x1F, 0x70, 0x3E)),
             "button": ((0x1C, 0x4A, 0xA0), (0x12, 0x33, 0x70)), "close": ((0x60, 0x1C, 0x1C), (0x48, 0x14, 0x14)),
             "mark": (0xC8, 0xC8, 0xC8)},
    "DISABLED": {"panel": ((0x22, 0x26, 0x2E), (0x2C, 0x31, 0x3B)), "bar": ((0x22, 0x26, 0x2E), (0x2C, 0x31, 0x3B)),
                 "button": ((0x50, 0x55, 0x5E), (0x3E, 0x42, 0x4A)), "close": ((0x50, 0x44, 0x44), (0x40, 0x36, 0x36)),
                 "mark": (0x90, 0x90, 0x90)},
}
PICTURES = [("BASE", "base.bmp"), ("DISABLED", "disabled.bmp"), ("NORMAL", "normal.bmp"), ("OVER", "over.bmp"),
            ("DOWN", "down.bmp")]


def base_picture():
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    for y in range(TITLE_BAND):
        pixels[y] = [BAND] * WIDTH
    for x in range(WIDTH):
        pixels[0][x] = pixels[HEIGHT - 1][x] = BORDER
    for y in range(HEIGHT):
        pixels[y][0] = pixels[y][WIDTH - 1] = BORDER
    return pixels


def state_picture(state):
    pixels = base_picture()
    palette = STATES[state]
    for _key, _name, x, y, w, h, _tip, _flag, kind in LAYOUT:
        fill, frame = palette[kind]
        for row in range(y, y + h):
            for col in range(x, x + w):
                edge = row < y + 2 or row >= y + h - 2 or col < x + 2 or col >= x + w - 2
                pixels[row][col] = frame if edge else fill
        if kind == "close":  # a cross, two pixels wide, inside the frame
            for i in range(6, w - 6):
                for d in (0, 1):
                    pixels[y + i][x + min(i + d, w - 7)] = palette["mark"]
                    pixels[y + i][x + w - 1 - min(i + d, w - 7)] = palette["mark"]
    return pixels


def bmp(pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in reversed(pixels):  # bottom-up
        data = b"".join(struct.pack("BBB", b, g, r) for r, g, b in row)
        rows.append(data + b"\0" * (stride - len(data)))
    image = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    return header + info + image


def xml(root, entries):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', f"<{root}>", "  <MAIN>"]
    lines += [f"    <{key}>{value}</{key}>" for key, value in entries]
    lines += ["  </MAIN>", f"</{root}>", ""]
    return "\r\n".join(lines).encode("utf-8")


def layout_value(name, x, y, w, h, tip, flag):
    fields = [name, str(x), str(y), str(w), str(h)]
    if tip is not None:
        fields += [tip, flag]
    return ",".join(fields)


def files():
    yield "Skins.xml", xml("SKIN", PICTURES)
    yield "Buttons.xml", xml("LAYOUT", [(key, layout_value(*rest[:7])) for key, *rest in LAYOUT])
    yield os.path.join("skins", "base.bmp"), bmp(base_picture())
    for state, name in PICTURES[1:]:
        yield os.path.join("skins", name), bmp(state_picture(state))


def main():
    check = sys.argv[1:] == ["--check"]
    stale = []
    for name, data in files():
        path = os.path.join(HERE, name)
        if check:
            with open(path, "rb") as f:
                if f.read() != data:
                    stale.append(name)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date (run make_skin.py):", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
