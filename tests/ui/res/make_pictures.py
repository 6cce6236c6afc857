#!/usr/bin/env python3
"""Writes the small pictures of the UI kit's tests: 24-bit BMPs on white (the transparent colour)."""
import math
import os
import struct


def bmp(path, w, h, pixel):
    rows = []
    for y in range(h):
        row = b''.join(bytes(reversed(pixel(x, y))) for x in range(w))
        rows.append(row + b'\0' * ((4 - len(row) % 4) % 4))
    data = b''.join(reversed(rows))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


WHITE = (255, 255, 255)


def disc(fill, rim, arrow_up):
    def pixel(x, y):
        dx, dy = x - 11.5, y - 11.5
        if math.hypot(dx, dy) > 10.5:
            return WHITE
        if arrow_up:
            dy = -dy
        if abs(dx) <= 1.6 and -6 <= dy <= 2:
            return WHITE
        if 1 <= dy <= 6 and abs(dx) <= (6 - dy) + 0.5:
            return WHITE
        return fill if math.hypot(dx, dy) < 9.5 else rim
    return pixel


def folder(x, y):
    if 3 <= x <= 10 and 4 <= y <= 6:
        return (214, 160, 40)
    if 2 <= x <= 21 and 6 <= y <= 19:
        if y == 6 or y == 19 or x == 2 or x == 21:
            return (176, 122, 20)
        return (245, 200, 80) if y > 9 else (232, 180, 60)
    return WHITE


def tick(x, y):
    # A green tick, 12 x 12.
    on = (x - 1 == y - 5 and 1 <= x <= 4) or (x + y == 14 and 4 <= x <= 10)
    on = on or (x - 1 == y - 6 and 1 <= x <= 4) or (x + y == 15 and 4 <= x <= 10)
    return (30, 150, 60) if on else WHITE


here = os.path.dirname(os.path.abspath(__file__))
bmp(os.path.join(here, 'face.bmp'), 24, 24, disc((40, 110, 200), (20, 70, 150), False))
bmp(os.path.join(here, 'upload.bmp'), 24, 24, disc((40, 160, 90), (20, 110, 60), True))
bmp(os.path.join(here, 'folder.bmp'), 24, 24, folder)
bmp(os.path.join(here, 'tick.bmp'), 12, 12, tick)
