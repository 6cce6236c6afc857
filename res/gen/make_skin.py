#!/usr/bin/python3
"""Draws the Lumbrel skin: every picture, icon and bitmap strip of the skin folder,
skin.ini, and the icons that the programs' resource scripts embed.

Everything is drawn from the shapes below (Pillow and the Lato and DejaVu fonts of
Debian), so the output is the same on every run.

    make_skin.py --list                  names of the skin files, one a line
    make_skin.py --list-gen              names of the resource files
    make_skin.py --out DIR --gen DIR [--sheet FILE.png]
"""
import argparse
import contextlib
import math
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN_INI = os.path.join(HERE, '..', 'skin.ini')
FONT_WORDMARK = '/usr/share/fonts/truetype/lato/Lato-Black.ttf'
FONT_GLYPH = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
FONT_SHEET = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
PRODUCT = 'Lumbrel'

# ---------------------------------------------------------------------------
# Palette
# ---------------------------------------------------------------------------
BLUE = (52, 120, 214)
BLUE_D = (32, 82, 160)
BLUE_L = (122, 174, 238)
BLUE_XL = (206, 225, 250)
NAVY = (34, 56, 92)
SLATE = (96, 112, 136)
PAPER = (250, 252, 255)
PAPER_LINE = (120, 146, 186)
FOLDER_BACK = (66, 134, 222)
FOLDER_FRONT = (118, 172, 240)
GREEN = (40, 160, 112)
RED = (220, 80, 80)
AMBER = (236, 164, 48)
WHITE = (255, 255, 255)

WHITE_KEY = (255, 255, 255)
BLACK_KEY = (0, 0, 0)
YELLOW_KEY = (255, 255, 0)      # 0x00FFFF as a COLORREF


def read_skin_colors():
    colors = {}
    with open(SKIN_INI, 'r', encoding='ascii') as f:
        for line in f:
            line = line.rstrip('\r\n')
            if line.startswith('#') or len(line) < 5:
                continue
            r, g, b = (int(v) for v in line[5:].split(','))
            colors[int(line[:4])] = (r & 255, g & 255, b & 255)
    return colors


SKIN = read_skin_colors()


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def rgba(c, alpha=255):
    return (c[0], c[1], c[2], alpha)


# ---------------------------------------------------------------------------
# Drawing in design units, supersampled
# ---------------------------------------------------------------------------
class Art:
    """An RGBA drawing addressed in design units (32 across by default),
    rendered SS times larger and reduced with a box filter."""

    def __init__(self, w, h, design=32.0, ss=8):
        self.w, self.h, self.ss = w, h, ss
        self.px_per_unit = w / design
        self.img = Image.new('RGBA', (w * ss, h * ss), (0, 0, 0, 0))
        self.ox, self.oy, self.sc = 0.0, 0.0, 1.0

    # Coordinates -----------------------------------------------------------
    def X(self, x):
        return (self.ox + x * self.sc) * self.px_per_unit * self.ss

    def Y(self, y):
        return (self.oy + y * self.sc) * self.px_per_unit * self.ss

    def S(self, d):
        return d * self.sc * self.px_per_unit * self.ss

    def snap(self, v):
        # bounding boxes land on whole output pixels, so straight edges stay crisp
        return round(v / self.ss) * self.ss

    def box(self, x0, y0, x1, y1, snap=True):
        b = [self.X(x0), self.Y(y0), self.X(x1), self.Y(y1)]
        if snap:
            b = [self.snap(v) for v in b]
        return [b[0], b[1], b[2] - 1, b[3] - 1]

    def pts(self, points):
        return [(self.X(x), self.Y(y)) for x, y in points]

    def px(self, n):
        """n output pixels in design units of the current transform."""
        return n / (self.px_per_unit * self.sc)

    def upx(self, units):
        """design units of the current transform in output pixels (at least one)."""
        return max(1.0, units * self.px_per_unit * self.sc)

    def line_px(self, n=1.0):
        return max(1, int(round(n * self.ss)))

    @contextlib.contextmanager
    def sub(self, x, y, scale):
        saved = (self.ox, self.oy, self.sc)
        self.ox, self.oy, self.sc = self.ox + x * self.sc, self.oy + y * self.sc, self.sc * scale
        try:
            yield self
        finally:
            self.ox, self.oy, self.sc = saved

    # Layers ----------------------------------------------------------------
    def layer(self):
        return Image.new('RGBA', self.img.size, (0, 0, 0, 0))

    def put(self, layer):
        self.img = Image.alpha_composite(self.img, layer)

    def _draw(self, fn, colour, alpha=255):
        lay = self.layer()
        fn(ImageDraw.Draw(lay), rgba(colour, alpha))
        self.put(lay)

    # Shapes ----------------------------------------------------------------
    def rect(self, x0, y0, x1, y1, fill=None, r=0, outline=None, width=1.0, alpha=255, snap=True):
        b = self.box(x0, y0, x1, y1, snap)
        rr = self.S(r)
        if fill is not None:
            self._draw(lambda d, c: d.rounded_rectangle(b, rr, fill=c), fill, alpha)
        if outline is not None:
            w = self.line_px(width)
            self._draw(lambda d, c: d.rounded_rectangle(b, rr, outline=c, width=w), outline, alpha)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0, alpha=255, snap=True):
        b = self.box(x0, y0, x1, y1, snap)
        if fill is not None:
            self._draw(lambda d, c: d.ellipse(b, fill=c), fill, alpha)
        if outline is not None:
            w = self.line_px(width)
            self._draw(lambda d, c: d.ellipse(b, outline=c, width=w), outline, alpha)

    def circle(self, cx, cy, r, fill=None, outline=None, width=1.0, alpha=255, snap=False):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, outline, width, alpha, snap)

    def poly(self, points, fill, alpha=255):
        p = self.pts(points)
        self._draw(lambda d, c: d.polygon(p, fill=c), fill, alpha)

    def chord(self, x0, y0, x1, y1, start, end, fill, alpha=255):
        b = self.box(x0, y0, x1, y1, snap=False)
        self._draw(lambda d, c: d.chord(b, start, end, fill=c), fill, alpha)

    def pie(self, x0, y0, x1, y1, start, end, fill, alpha=255):
        b = self.box(x0, y0, x1, y1, snap=False)
        self._draw(lambda d, c: d.pieslice(b, start, end, fill=c), fill, alpha)

    def stroke(self, points, colour, width, alpha=255, caps=True):
        """A polyline of the given width in design units, round joins and caps."""
        p = self.pts(points)
        w = max(1, int(round(self.S(width))))

        def fn(d, c):
            d.line(p, fill=c, width=w, joint='curve')
            if caps:
                r = w / 2.0
                for (x, y) in (p[0], p[-1]):
                    d.ellipse([x - r, y - r, x + r - 1, y + r - 1], fill=c)
        self._draw(fn, colour, alpha)

    def arc(self, cx, cy, r, start, end, colour, width, alpha=255):
        b = [self.X(cx - r), self.Y(cy - r), self.X(cx + r), self.Y(cy + r)]
        w = max(1, int(round(self.S(width))))
        self._draw(lambda d, c: d.arc(b, start, end, fill=c, width=w), colour, alpha)

    def vgrad(self, x0, y0, x1, y1, top, bottom, r=0, snap=True):
        b = self.box(x0, y0, x1, y1, snap)
        bw, bh = int(b[2] - b[0] + 1), int(b[3] - b[1] + 1)
        if bw <= 0 or bh <= 0:
            return
        grad = Image.new('RGBA', (1, bh))
        for y in range(bh):
            grad.putpixel((0, y), rgba(mix(top, bottom, y / max(1, bh - 1))))
        grad = grad.resize((bw, bh))
        mask = Image.new('L', (bw, bh), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, bw - 1, bh - 1], self.S(r), fill=255)
        lay = self.layer()
        lay.paste(grad, (int(b[0]), int(b[1])), mask)
        self.put(lay)

    def cut(self, fn):
        """Erases what fn draws (fn gets an ImageDraw on a mask and draws in 255)."""
        mask = Image.new('L', self.img.size, 0)
        fn(ImageDraw.Draw(mask))
        alpha = self.img.getchannel('A')
        alpha = Image.composite(Image.new('L', self.img.size, 0), alpha, mask)
        self.img.putalpha(alpha)

    def cut_circle(self, cx, cy, r):
        b = [self.X(cx - r), self.Y(cy - r), self.X(cx + r), self.Y(cy + r)]
        self.cut(lambda d: d.ellipse(b, fill=255))

    def cut_stroke(self, points, width):
        p = self.pts(points)
        w = max(1, int(round(self.S(width))))
        self.cut(lambda d: d.line(p, fill=255, width=w, joint='curve'))

    def text(self, x, y, s, font_path, size, colour, anchor='la', alpha=255):
        font = ImageFont.truetype(font_path, max(1, int(round(self.S(size)))))
        self._draw(lambda d, c: d.text((self.X(x), self.Y(y)), s, font=font, fill=c, anchor=anchor), colour, alpha)

    def finish(self):
        return self.img.convert('RGBa').reduce(self.ss).convert('RGBA')


# ---------------------------------------------------------------------------
# Glyphs, in a 32-unit box
# ---------------------------------------------------------------------------
def g_folder(a, open_=False, back=FOLDER_BACK, front=FOLDER_FRONT):
    a.rect(2, 5, 14, 11, fill=back, r=2)
    a.rect(2, 8, 30, 27, fill=back, r=2.5)
    if open_:
        a.rect(6, 10, 26, 22, fill=PAPER, r=1)
        a.poly([(7, 14), (31, 14), (27.5, 27), (2, 27)], fill=front)
    else:
        a.rect(2, 12, 30, 27, fill=front, r=2.5)
        a.rect(2, 12, 30, 12 + a.px(1), fill=mix(front, WHITE, 0.45), snap=False)


def g_doc(a, lines=True, colour=PAPER_LINE):
    pts = [(7, 3), (20, 3), (26, 9), (26, 29), (7, 29)]
    a.poly(pts, fill=colour)
    o = a.px(1)
    a.poly([(7 + o, 3 + o), (20 - o * 0.4, 3 + o), (26 - o, 9 + o * 0.4), (26 - o, 29 - o), (7 + o, 29 - o)], fill=PAPER)
    a.poly([(20, 3), (26, 9), (20, 9)], fill=mix(colour, WHITE, 0.35))
    if lines:
        for y in (14, 18, 22):
            a.rect(11, y, 22, y + a.px(1.2) + 0.6, fill=BLUE_L, snap=False)


def g_person(a, colour=BLUE, head=None):
    a.circle(16, 10, 6, fill=head or colour)
    a.chord(5, 18, 27, 42, 180, 360, fill=colour)


def g_people(a):
    # a second person behind the first, with a thin gap around the front one
    with a.sub(10, 1, 0.7):
        g_person(a, BLUE_L)
    fx, fy, fs = -1.5, 3.5, 0.84
    a.cut_circle(fx + 16 * fs, fy + 10 * fs, 6 * fs + 1.6)
    a.cut(lambda d: d.chord([a.X(fx + 5 * fs - 1.6), a.Y(fy + 18 * fs - 1.6),
                             a.X(fx + 27 * fs + 1.6), a.Y(fy + 42 * fs + 1.6)], 180, 360, fill=255))
    with a.sub(fx, fy, fs):
        g_person(a, BLUE)


def g_gear(a, cx=16, cy=16, r=13, colour=SLATE, hole=True, teeth=8):
    pts = []
    n = teeth * 4
    for i in range(n):
        ang = (i / n) * 2 * math.pi + math.pi / n
        rr = r if (i % 4) in (1, 2) else r * 0.74
        pts.append((cx + rr * math.cos(ang), cy + rr * math.sin(ang)))
    a.poly(pts, fill=colour)
    if hole:
        a.cut_circle(cx, cy, r * 0.32)


def g_trash(a, colour=SLATE):
    a.rect(12, 2, 20, 7, outline=colour, width=a.upx(1.5), r=1.5)
    a.rect(5, 5, 27, 9, fill=colour, r=1.5)
    a.poly([(7.5, 10), (24.5, 10), (23, 29), (9, 29)], fill=colour)
    for x in (12, 16, 20):
        a.rect(x - 0.75, 13, x + 0.75, 26, fill=mix(colour, WHITE, 0.45), snap=False)


def g_arrow(a, direction, colour=BLUE, x=16, y=16, size=1.0, shaft=5.0):
    # an arrow pointing up, rotated
    s = size
    body = [(-shaft / 2, 12), (shaft / 2, 12), (shaft / 2, -1), (8.5, -1), (0, -12), (-8.5, -1), (-shaft / 2, -1)]
    rot = {'up': 0, 'right': 90, 'down': 180, 'left': 270}[direction]
    c, si = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    pts = [(x + (px * c - py * si) * s, y + (px * si + py * c) * s) for px, py in body]
    a.poly(pts, fill=colour)


def g_tray(a, colour=SLATE):
    a.stroke([(4, 19), (4, 28), (28, 28), (28, 19)], colour, 3.2)


def g_envelope(a, colour=BLUE):
    a.rect(3, 7, 29, 26, fill=colour, r=2.5)
    a.rect(3 + a.px(1), 7 + a.px(1), 29 - a.px(1), 26 - a.px(1), fill=PAPER, r=2, snap=False)
    a.stroke([(5, 10), (16, 18.5), (27, 10)], colour, 2.4)


def g_megaphone(a, colour=AMBER, dark=None):
    dark = dark or mix(colour, NAVY, 0.35)
    a.rect(3, 12, 9, 21, fill=dark, r=1.5)
    a.poly([(8, 12), (22, 5), (22, 28), (8, 21)], fill=colour)
    a.rect(20, 4, 24, 29, fill=dark, r=2)
    a.poly([(9, 21), (13, 21), (15, 29), (11, 29)], fill=dark)
    a.arc(22, 16.5, 6.5, -40, 40, dark, 2.2)


def g_house(a, colour=BLUE):
    a.poly([(16, 3), (31, 16), (27.5, 16), (16, 6.5), (4.5, 16), (1, 16)], fill=BLUE_D)
    a.poly([(16, 7.5), (26, 16.5), (26, 29), (6, 29), (6, 16.5)], fill=colour)
    a.rect(13, 19, 19, 29, fill=PAPER, r=1)


def g_building(a, colour=BLUE):
    a.rect(5, 3, 21, 29, fill=colour, r=1.5)
    a.rect(21, 11, 28, 29, fill=BLUE_D, r=1)
    for row in range(5):
        for col in range(3):
            x, y = 8 + col * 4.5, 6 + row * 4.2
            a.rect(x, y, x + 2.6, y + 2.4, fill=BLUE_XL, snap=False)
    a.rect(11, 24, 15, 29, fill=PAPER, snap=False)


def g_globe(a, colour=BLUE):
    a.circle(16, 16, 13, fill=colour)
    w = 1.6
    lc = mix(colour, WHITE, 0.7)
    a.ellipse(9.5, 3, 22.5, 29, outline=lc, width=a.upx(w), snap=False)
    a.stroke([(16, 3.5), (16, 28.5)], lc, w, caps=False)
    a.stroke([(3.5, 16), (28.5, 16)], lc, w, caps=False)
    a.arc(16, 2, 16, 35, 145, lc, w)
    a.arc(16, 30, 16, 215, 325, lc, w)


def g_server(a, colour=SLATE):
    for i, y in enumerate((3, 12, 21)):
        a.rect(4, y, 28, y + 8, fill=colour if i != 1 else mix(colour, NAVY, 0.25), r=1.8)
        a.circle(8.5, y + 4, 1.5, fill=(90, 214, 150))
        a.rect(14, y + 3.2, 24, y + 4.8, fill=mix(colour, WHITE, 0.45), snap=False)


def g_monitor(a, colour=SLATE):
    a.rect(2, 4, 30, 23, fill=colour, r=2)
    a.rect(4.5, 6.5, 27.5, 20.5, fill=PAPER, r=0.5)
    for i, h in enumerate((6, 10, 4, 12)):
        x = 8 + i * 4.6
        a.rect(x, 19 - h, x + 3, 19, fill=(BLUE, GREEN, BLUE_L, BLUE)[i], snap=False)
    a.poly([(13, 23), (19, 23), (20, 27), (12, 27)], fill=colour)
    a.rect(9, 27, 23, 29.5, fill=colour, r=1)


def g_magnifier(a, colour=NAVY, lens=BLUE_XL):
    a.circle(13, 13, 9.5, fill=colour)
    a.circle(13, 13, 6.6, fill=lens)
    a.stroke([(20, 20), (28, 28)], colour, 5)


def g_check(a, colour=GREEN, width=4.2):
    a.stroke([(6, 17), (13, 24), (26, 9)], colour, width)


def g_cross(a, colour=RED, width=4.0, inset=8):
    a.stroke([(inset, inset), (32 - inset, 32 - inset)], colour, width)
    a.stroke([(32 - inset, inset), (inset, 32 - inset)], colour, width)


def g_badge(a, kind, colour, cx=24, cy=24, r=8):
    """A round badge at the lower right, cut free from what lies below it."""
    a.cut_circle(cx, cy, r + 1.6)
    a.circle(cx, cy, r, fill=colour)
    with a.sub(cx - r, cy - r, (2 * r) / 32.0):
        if kind == 'plus':
            a.stroke([(16, 8), (16, 24)], WHITE, 5, caps=False)
            a.stroke([(8, 16), (24, 16)], WHITE, 5, caps=False)
        elif kind == 'gear':
            g_gear(a, 16, 16, 12.5, WHITE, hole=False, teeth=7)
            a.circle(16, 16, 4.5, fill=colour)
        elif kind == 'clock':
            a.circle(16, 16, 11.5, fill=WHITE)
            a.stroke([(16, 9), (16, 16.5), (21, 19)], colour, 3.2)
        elif kind == 'share':
            for (x, y) in ((22, 9), (10, 16), (22, 23)):
                a.circle(x, y, 4, fill=WHITE)
            a.stroke([(22, 9), (10, 16), (22, 23)], WHITE, 2.4)
        elif kind == 'person':
            a.circle(16, 11, 5.2, fill=WHITE)
            a.chord(6.5, 18, 25.5, 38, 180, 360, fill=WHITE)
        elif kind == 'pencil':
            a.poly([(9, 20), (20, 9), (24, 13), (13, 24), (8, 25)], fill=WHITE)
        elif kind == 'check':
            g_check(a, WHITE, 5)
        elif kind == 'shield':
            a.poly([(16, 6), (25, 9.5), (24, 18), (16, 26), (8, 18), (7, 9.5)], fill=WHITE)


def g_clock(a, colour=BLUE):
    a.circle(16, 16, 13, fill=colour)
    a.circle(16, 16, 10.4, fill=PAPER)
    a.stroke([(16, 9), (16, 16.5), (21.5, 19.5)], colour, 2.6)


def g_cycle(a, colour=BLUE):
    a.arc(16, 16, 10.5, 200, 470, colour, 4)
    a.poly([(1.5, 12.5), (11, 12.5), (6.2, 20)], fill=colour)


def g_pencil(a, colour=AMBER):
    a.poly([(7, 21), (21, 7), (25, 11), (11, 25)], fill=colour)
    a.poly([(21, 7), (23, 5), (27, 9), (25, 11)], fill=RED)
    a.poly([(7, 21), (11, 25), (5, 27)], fill=NAVY)


def g_list(a, colour=BLUE):
    for y in (7, 15, 23):
        a.rect(4, y, 8, y + 4, fill=colour, r=1)
        a.rect(11, y + 0.8, 28, y + 3.2, fill=SLATE, r=1, snap=False)


def g_grid(a, colour=SLATE):
    for (x, y) in ((4, 4), (18, 4), (4, 18), (18, 18)):
        a.rect(x, y, x + 10, y + 10, fill=colour, r=1.5)


def g_cloud(a, colour=WHITE):
    a.circle(12, 19, 6.5, fill=colour)
    a.circle(19, 14.5, 8.5, fill=colour)
    a.circle(25, 20.5, 5.3, fill=colour)
    a.rect(8, 19, 27, 25.8, fill=colour, r=3, snap=False)


def g_shield(a, colour=BLUE):
    a.poly([(16, 2), (28, 6.5), (27, 17), (16, 30), (5, 17), (4, 6.5)], fill=colour)
    a.poly([(16, 2), (28, 6.5), (27, 17), (16, 30)], fill=BLUE_D)


def g_card(a, colour=BLUE):
    a.rect(2, 6, 30, 26, fill=colour, r=2.5)
    a.rect(2 + a.px(1), 6 + a.px(1), 30 - a.px(1), 26 - a.px(1), fill=PAPER, r=2, snap=False)
    a.circle(10.5, 13.5, 3.2, fill=colour)
    a.chord(5, 17, 16, 27, 180, 360, fill=colour)
    for y in (11, 15.5, 20):
        a.rect(18, y, 27, y + 2, fill=BLUE_L if y != 11 else SLATE, r=1, snap=False)


def g_power(a, colour=BLUE):
    a.arc(16, 17, 11, 300, 600, colour, 3.8)
    a.stroke([(16, 4), (16, 15)], colour, 3.8)


def g_question(a, colour=BLUE):
    a.circle(16, 16, 14, fill=colour)
    a.text(16, 16.8, '?', FONT_GLYPH, 21, WHITE, anchor='mm')


def g_play(a, colour=GREEN):
    a.poly([(9, 5), (27, 16), (9, 27)], fill=colour)


def g_chevron(a, direction, colour=NAVY, width=3.6):
    if direction == 'up':
        a.stroke([(8, 20), (16, 12), (24, 20)], colour, width)
    else:
        a.stroke([(8, 12), (16, 20), (24, 12)], colour, width)


def g_logo(a):
    """The product mark: a white cloud in a blue rounded square."""
    a.vgrad(1, 1, 31, 31, (92, 162, 240), (36, 94, 188), r=7)
    with a.sub(1.6, 2.2, 0.9):
        g_cloud(a, WHITE)


def g_copy(a, colour=BLUE):
    a.rect(9, 3, 27, 22, fill=colour, r=2)
    a.rect(9 + a.px(1), 3 + a.px(1), 27 - a.px(1), 22 - a.px(1), fill=PAPER, r=1.5, snap=False)
    a.rect(4, 10, 22, 29, fill=colour, r=2)
    a.rect(4 + a.px(1), 10 + a.px(1), 22 - a.px(1), 29 - a.px(1), fill=PAPER, r=1.5, snap=False)


# ---------------------------------------------------------------------------
# Icon compositions (32-unit box); one name per subject, reused at every size
# ---------------------------------------------------------------------------
def icon(name, a):
    if name == 'option':
        g_gear(a, colour=SLATE)
    elif name == 'login':
        g_power(a, BLUE)
    elif name == 'delete':
        g_trash(a, (200, 82, 82))
    elif name == 'download':
        g_tray(a, SLATE)
        g_arrow(a, 'down', BLUE, 16, 13, 0.92)
    elif name == 'upload':
        g_tray(a, SLATE)
        g_arrow(a, 'up', GREEN, 16, 13, 0.92)
    elif name == 'help':
        g_question(a, BLUE)
    elif name == 'make':
        g_folder(a)
        g_badge(a, 'plus', GREEN)
    elif name == 'manager':
        g_people(a)
        g_badge(a, 'gear', SLATE)
    elif name == 'home':
        g_house(a)
    elif name == 'mail':
        g_envelope(a, BLUE)
    elif name == 'notice':
        g_megaphone(a, AMBER)
    elif name == 'domain':
        g_globe(a, BLUE)
    elif name == 'file':
        g_doc(a)
    elif name == 'filelog':
        g_doc(a)
        g_badge(a, 'clock', BLUE)
    elif name == 'monitor':
        g_monitor(a)
    elif name == 'server':
        g_server(a)
    elif name == 'sharing':
        g_folder(a)
        g_badge(a, 'share', GREEN)
    elif name == 'userinfo':
        g_card(a)
    elif name == 'usermanager':
        g_people(a)
        g_badge(a, 'gear', SLATE)
    elif name == 'useroption':
        g_person(a, BLUE)
        g_badge(a, 'gear', SLATE)
    elif name == 'log':
        g_doc(a, lines=False)
        with a.sub(6, 9, 0.62):
            g_list(a, BLUE)
    elif name == 'list':
        g_list(a)
    elif name == 'user':
        g_person(a, BLUE)
    elif name == 'users':
        g_people(a)
    elif name == 'folder_open':
        g_folder(a, open_=True)
    elif name == 'folder':
        g_folder(a)
    elif name == 'root':
        g_building(a)
    elif name == 'backup0':
        g_cycle(a, (150, 162, 180))
    elif name == 'backup1':
        g_cycle(a, GREEN)
    elif name == 'up':
        g_arrow(a, 'up', BLUE, size=1.05)
    elif name == 'down':
        g_arrow(a, 'down', BLUE, size=1.05)
    elif name == 'copy':
        g_copy(a, BLUE)
    elif name == 'move':
        g_doc(a, lines=False)
        g_arrow(a, 'right', AMBER, 17, 19, 0.62, shaft=6)
    elif name == 'ownbay':
        g_folder(a, back=(40, 104, 196), front=(86, 150, 232))
        g_badge(a, 'person', BLUE_D)
    elif name == 'system':
        g_shield(a)
        g_gear(a, 16, 14.5, 7.5, WHITE, hole=False, teeth=7)
        a.circle(16, 14.5, 2.6, fill=BLUE_D)
    elif name == 'depart':
        g_building(a)
        g_badge(a, 'person', GREEN)
    elif name == 'personal':
        g_people(a)
    elif name == 'share':
        g_folder(a)
        g_badge(a, 'share', GREEN)
    elif name == 'ushare':
        g_folder(a)
        g_badge(a, 'person', GREEN)
    elif name == 'start':
        g_play(a, GREEN)
    elif name == 'trans':
        a.circle(16, 16, 13.5, fill=RED)
        a.rect(10.5, 10.5, 21.5, 21.5, fill=WHITE, r=1.5)
    elif name == 'complete':
        a.circle(16, 16, 13.5, fill=GREEN)
        g_check(a, WHITE, 4)
    elif name == 'change':
        g_folder(a)
        g_badge(a, 'pencil', AMBER)
    elif name == 'config':
        g_gear(a, colour=SLATE)
    elif name == 'apply':
        g_check(a, GREEN, 4.6)
    elif name == 'cancel':
        g_cross(a, RED, 4.4, 8)
    elif name == 'prev':
        g_arrow(a, 'left', BLUE, size=1.0)
    elif name == 'next':
        g_arrow(a, 'right', BLUE, size=1.0)
    elif name == 'up1':
        g_folder(a)
        g_arrow(a, 'up', WHITE, 16, 19.5, 0.52, shaft=6)
    elif name == 'search':
        g_magnifier(a)
    elif name == 'tree':
        a.rect(3, 3, 15, 11, fill=FOLDER_BACK, r=1.5)
        a.stroke([(8, 11), (8, 25), (15, 25)], SLATE, 2.2, caps=False)
        a.stroke([(8, 16), (15, 16)], SLATE, 2.2, caps=False)
        a.rect(16, 12, 29, 20, fill=FOLDER_FRONT, r=1.5)
        a.rect(16, 21, 29, 29, fill=FOLDER_FRONT, r=1.5)
    elif name == 'chev_up':
        g_chevron(a, 'up')
    elif name == 'chev_down':
        g_chevron(a, 'down')
    elif name == 'style':
        g_grid(a, SLATE)
    elif name == 'logo':
        g_logo(a)
    elif name == 'logo_transfer':
        g_logo_transfer(a)
    elif name == 'logo_update':
        g_logo(a)
        g_badge(a, 'check', GREEN, 25, 25, 7)
    elif name == 'logo_control':
        g_logo(a)
    else:
        raise KeyError(name)


def g_logo_transfer(a):
    a.vgrad(1, 1, 31, 31, (92, 162, 240), (36, 94, 188), r=7)
    g_arrow(a, 'up', WHITE, 11, 16, 0.78, shaft=4.6)
    g_arrow(a, 'down', (200, 236, 255), 21, 16, 0.78, shaft=4.6)


def render_icon(name, size, ss=8):
    a = Art(size, size, ss=ss)
    icon(name, a)
    return a.finish()


def disabled(img):
    """A quiet grey form of a picture for its disabled state."""
    grey = img.convert('LA')
    out = Image.new('RGBA', img.size)
    src = grey.load()
    dst = out.load()
    for y in range(img.size[1]):
        for x in range(img.size[0]):
            l, al = src[x, y]
            v = int(150 + l * 0.33)
            dst[x, y] = (v, v + 2, v + 6 if v + 6 < 256 else 255, int(al * 0.85))
    return out


def on_matte(img, matte, key, threshold=24):
    """Flattens an RGBA picture for a key-colour file: pixels that show almost
    nothing become the key colour, the others are blended over the colours the
    picture will be drawn on (matte: a colour or an RGB image of the same size)."""
    if isinstance(matte, tuple):
        bg = Image.new('RGBA', img.size, rgba(matte))
    else:
        bg = matte.convert('RGBA')
    flat = Image.alpha_composite(bg, img).convert('RGB')
    px = flat.load()
    al = img.getchannel('A').load()
    for y in range(img.size[1]):
        for x in range(img.size[0]):
            if al[x, y] < threshold:
                px[x, y] = key
            elif px[x, y] == key:
                # the key colour inside a picture would turn see-through
                r, g, b = key
                px[x, y] = (r - 1 if r else 1, g - 1 if g else 1, b + 1 if b < 255 else 254)
    return flat


def matte_rows(w, h, top, bottom, y0, total):
    """The part of a vertical gradient (over total rows) that lies under rows y0..y0+h."""
    im = Image.new('RGB', (w, h))
    for y in range(h):
        t = (y0 + y) / max(1, total - 1)
        c = mix(top, bottom, min(1.0, max(0.0, t)))
        for x in range(w):
            im.putpixel((x, y), c)
    return im


# ---------------------------------------------------------------------------
# Backgrounds
# ---------------------------------------------------------------------------
def vgradient(w, h, top, bottom):
    im = Image.new('RGB', (1, h))
    for y in range(h):
        im.putpixel((0, y), mix(top, bottom, y / max(1, h - 1)))
    return im.resize((w, h))


def overlay(base, ss, draw_fn):
    """Draws anti-aliased shapes over an RGB picture: draw_fn(Art) in pixel units."""
    w, h = base.size
    a = Art(w, h, design=w, ss=ss)
    draw_fn(a)
    top = a.finish()
    return Image.alpha_composite(base.convert('RGBA'), top).convert('RGB')


def wordmark(a, x, y, size, colour, anchor='ls'):
    a.text(x, y, PRODUCT, FONT_WORDMARK, size, colour, anchor=anchor)


HEADER_TOP = (58, 126, 214)
HEADER_BOTTOM = (38, 96, 186)
BORDER = (150, 176, 212)


def rounded_border(a, w, h, colour, r=10):
    a.rect(0, 0, w, h, outline=colour, r=r, width=1)


def bg_toolbar():
    # The explorer's toolbar band: 70 rows, light at the top, a hairline at the foot.
    top, bottom = (253, 254, 255), (226, 236, 249)

    def band(w):
        im = vgradient(w, 70, top, bottom)
        d = ImageDraw.Draw(im)
        d.line([(0, 68), (w, 68)], fill=(196, 214, 238))
        d.line([(0, 69), (w, 69)], fill=(172, 196, 230))
        return im
    left = band(17)
    d = ImageDraw.Draw(left)
    d.line([(0, 0), (0, 69)], fill=(214, 228, 246))
    right = band(14)
    d = ImageDraw.Draw(right)
    d.line([(13, 0), (13, 69)], fill=(214, 228, 246))
    return left, band(8), right


def toolbar_matte(w, h):
    # colours under a toolbar picture: the band at rows 5..5+h
    return matte_rows(w, h, (253, 254, 255), (226, 236, 249), 5, 70)


def bg_login():
    w, h = 330, 400
    im = vgradient(w, h, (247, 250, 255), (229, 238, 250))
    head = vgradient(w, 120, (64, 134, 222), (36, 92, 180))
    im.paste(head, (0, 0))

    def deco(a):
        # soft waves across the header
        a.ellipse(-120, 70, 240, 190, fill=WHITE, alpha=22, snap=False)
        a.ellipse(120, 58, 520, 220, fill=WHITE, alpha=16, snap=False)
        a.ellipse(230, -80, 420, 90, fill=WHITE, alpha=14, snap=False)
        # the header's lower edge as a gentle curve into the page
        a.chord(-60, 100, 390, 170, 180, 360, fill=(247, 250, 255))
        # logo mark and product name
        with a.sub(w / 2 - 98, 30, 44 / 32.0):
            g_logo_plate(a)
        wordmark(a, w / 2 - 44, 68, 38, WHITE)
        # the card that holds the fields
        a.rect(22, 128, 308, 238, fill=(205, 219, 240), r=10)
        a.rect(23, 129, 307, 237, fill=WHITE, r=9)
        # a hairline above the options, soft waves at the foot
        a.rect(40, 248, 290, 249, fill=(208, 222, 242))
        a.ellipse(-80, 352, 260, 480, fill=BLUE, alpha=12, snap=False)
        a.ellipse(150, 366, 460, 470, fill=BLUE, alpha=16, snap=False)
    im = overlay(im, 4, deco)
    return im


def g_logo_plate(a):
    a.rect(0, 0, 32, 32, fill=WHITE, r=8, alpha=235)
    with a.sub(3.2, 4.2, 0.8):
        g_cloud(a, BLUE)


def login_button(bg):
    # 45 x 45 round button on the white card of the login picture
    a = Art(45, 45, design=45, ss=8)
    a.circle(22.5, 23.5, 20.5, fill=(20, 60, 130), alpha=40)
    a.vgrad(2, 1, 43, 42, (84, 156, 238), (34, 92, 184), r=20.5)
    a.circle(22.5, 21.5, 20.5, outline=WHITE, width=1, alpha=70)
    a.stroke([(13, 21.5), (30, 21.5)], WHITE, 4.2)
    a.stroke([(23.5, 13.5), (31.5, 21.5), (23.5, 29.5)], WHITE, 4.2)
    img = a.finish()
    matte = bg.crop((240, 150, 285, 195))
    return on_matte(img, matte, WHITE_KEY)


def bg_insert():
    w, h = 440, 372
    face = (248, 251, 255)          # the captions' brush
    im = Image.new('RGB', (w, h), face)

    def deco(a):
        a.rect(0, 0, w, 4, fill=BLUE)
        a.rect(0, 4, w, 5, fill=BLUE_L)
        a.ellipse(300, 300, 620, 520, fill=BLUE, alpha=14, snap=False)
        a.ellipse(360, 330, 560, 470, fill=BLUE, alpha=16, snap=False)
    return overlay(im, 4, deco)


def bg_start():
    w, h = 421, 83
    im = vgradient(w, h, (255, 255, 255), (232, 241, 252))

    def deco(a):
        a.ellipse(250, -60, 520, 120, fill=BLUE, alpha=16, snap=False)
        a.ellipse(320, 20, 480, 150, fill=BLUE, alpha=20, snap=False)
        with a.sub(16, 12, 34 / 32.0):
            g_logo(a)
        wordmark(a, 60, 40, 28, NAVY)
        a.rect(0, h - 4, w, h, fill=BLUE)
        a.rect(0, h - 5, w, h - 4, fill=BLUE_L)
        a.rect(0, 0, w, h, outline=BORDER, width=1)
    return overlay(im, 4, deco)


TRANSFER_W, TRANSFER_H, TRANSFER_HEAD = 716, 470, 48


def bg_transfer():
    w, h, hh = TRANSFER_W, TRANSFER_H, TRANSFER_HEAD
    im = Image.new('RGB', (w, h), WHITE)
    im.paste(vgradient(w, hh, HEADER_TOP, HEADER_BOTTOM), (0, 0))

    def deco(a):
        a.ellipse(420, -90, 760, 70, fill=WHITE, alpha=14, snap=False)
        a.ellipse(520, 10, 900, 160, fill=WHITE, alpha=10, snap=False)
        with a.sub(14, 10, 28 / 32.0):
            g_logo_transfer_plate(a)
        a.rect(0, hh, w, hh + 1, fill=(120, 164, 224))
        a.rect(0, hh + 1, w, hh + 2, fill=(226, 236, 250))
        rounded_border(a, w, h, (96, 140, 204))
    return overlay(im, 3, deco)


def g_logo_transfer_plate(a):
    a.rect(0, 0, 32, 32, fill=WHITE, r=8, alpha=235)
    g_arrow(a, 'up', BLUE, 11, 16, 0.78, shaft=4.6)
    g_arrow(a, 'down', GREEN, 21, 16, 0.78, shaft=4.6)


def title_button(bg, x, kind):
    # 27 x 27 title-bar button over the transfer window's header, yellow key
    a = Art(27, 27, design=27, ss=8)
    a.rect(3.5, 3.5, 23.5, 23.5, fill=WHITE, r=5, alpha=40, snap=False)
    if kind == 'min':
        a.stroke([(9, 17), (18, 17)], WHITE, 2.4)
    elif kind == 'tray':
        a.stroke([(9, 11), (13.5, 15.5), (18, 11)], WHITE, 2.4)
        a.stroke([(9, 19), (18, 19)], WHITE, 2.4)
    else:
        a.stroke([(9.5, 9.5), (17.5, 17.5)], WHITE, 2.4)
        a.stroke([(17.5, 9.5), (9.5, 17.5)], WHITE, 2.4)
    img = a.finish()
    return on_matte(img, bg.crop((x, 11, x + 27, 38)), YELLOW_KEY, threshold=8)


def dialog_background(w, h, head, face, glyph):
    im = Image.new('RGB', (w, h), face)
    im.paste(vgradient(w, head, HEADER_TOP, HEADER_BOTTOM), (0, 0))

    def deco(a):
        a.ellipse(w - 260, -70, w + 60, head + 30, fill=WHITE, alpha=14, snap=False)
        with a.sub(14, (head - 24) / 2.0, 24 / 32.0):
            a.rect(0, 0, 32, 32, fill=WHITE, r=8, alpha=235)
            with a.sub(5, 5, 22 / 32.0):
                icon(glyph, a)
        a.rect(0, head, w, head + 1, fill=(120, 164, 224))
        rounded_border(a, w, h, (96, 140, 204))
    return overlay(im, 3, deco)


def chart_panel():
    w, h = 270, 170
    im = vgradient(w, h, (255, 255, 255), (243, 248, 254))

    def deco(a):
        a.circle(135, 88, 62, outline=(226, 236, 250), width=1)
        a.circle(135, 88, 44, outline=(234, 242, 252), width=1)
        a.rect(0, 0, w, h, outline=(214, 226, 242), r=6, width=1)
    return overlay(im, 4, deco)


def blink():
    # the stand-in for a picture the skin does not name: the explorer's own face colour
    return Image.new('RGB', (8, 8), (248, 251, 255))


# ---------------------------------------------------------------------------
# File formats
# ---------------------------------------------------------------------------
def save_bmp(img, path):
    img.convert('RGB').save(path, 'BMP')


def save_gif(img, path, keep=()):
    """An exact palette when the picture has at most 256 colours; otherwise the
    colours in keep stay exact and the rest are quantised."""
    rgb = img.convert('RGB')
    colours = rgb.getcolors(256)
    if colours is not None:
        pal = [c for _, c in sorted(colours, key=lambda e: e[1])]
    else:
        keep = list(dict.fromkeys(keep))
        q = rgb.quantize(colors=256 - len(keep), method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        qp = q.getpalette()[:3 * (256 - len(keep))]
        pal = keep + [tuple(qp[i:i + 3]) for i in range(0, len(qp), 3)]
    pal = list(dict.fromkeys(pal))[:256]
    # Our own nearest-colour mapping: exact colours stay exact.
    data = list(rgb.getdata())
    index = {}
    for c in set(data):
        best, dist = 0, None
        for i, p in enumerate(pal):
            d = (c[0] - p[0]) ** 2 + (c[1] - p[1]) ** 2 + (c[2] - p[2]) ** 2
            if dist is None or d < dist:
                best, dist = i, d
                if d == 0:
                    break
        index[c] = best
    flat = []
    for c in pal:
        flat.extend(c)
    flat.extend([0] * (768 - len(flat)))
    p = Image.new('P', rgb.size)
    p.putpalette(flat)
    p.putdata([index[c] for c in data])
    p.save(path, 'GIF', optimize=False)


def save_ico(images, path):
    """ICO with 32-bit DIB entries (colour plus alpha, and the AND mask)."""
    entries = []
    for img in images:
        w, h = img.size
        img = img.convert('RGBA')
        px = img.load()
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, al = px[x, y]
                xor += bytes((b, g, r, al))
        stride = ((w + 31) // 32) * 4
        andm = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(stride)
            for x in range(w):
                if px[x, y][3] == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            andm += row
        header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
        entries.append((w, h, header + bytes(xor) + bytes(andm)))
    out = struct.pack('<HHH', 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for w, h, data in entries:
        out += struct.pack('<BBBBHHII', w & 255, h & 255, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in entries:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


# ---------------------------------------------------------------------------
# The inventory: file name -> how it is made
# ---------------------------------------------------------------------------
TOOLBAR = ['option', 'login', 'delete', 'download', 'help', 'make', 'upload', 'manager', 'home', 'mail', 'notice']
OPTION_LIST = ['domain', 'file', 'filelog', 'monitor', 'notice', 'server', 'sharing', 'userinfo',
               'usermanager', 'useroption', 'log', 'mail', 'list']
TREE_LIST = [('b_notice.bmp', 'notice'), ('b_user.bmp', 'user'), ('b_users.bmp', 'users'),
             ('b_open.bmp', 'folder_open'), ('b_close.bmp', 'folder'), ('b_root.bmp', 'root'),
             ('b_sharing.bmp', 'sharing'), ('b_backup0.bmp', 'backup0'), ('b_backup1.bmp', 'backup1')]
TRANSFER_STRIP = ['up', 'down', 'copy', 'move']
SKIN_ICONS = [('i_ownbay.ico', 'ownbay'), ('i_system.ico', 'system'), ('i_depart.ico', 'depart'),
              ('i_personal.ico', 'personal'), ('i_user.ico', 'user'), ('i_share.ico', 'share'),
              ('i_ushare.ico', 'ushare'), ('i_notice.ico', 'notice')]
ACTION_BUTTONS = [('t_start.bmp', 'start'), ('t_trans.bmp', 'trans'), ('t_delete.bmp', 'delete'),
                  ('t_complete.bmp', 'complete'), ('t_change.bmp', 'change'), ('t_config.bmp', 'config'),
                  ('t_apply.bmp', 'apply'), ('t_cancel.bmp', 'cancel')]
PANE_BUTTONS = [('_prev.bmp', 'prev'), ('_next.bmp', 'next'), ('_up1.bmp', 'up1'), ('_search.bmp', 'search'),
                ('_folder.bmp', 'tree'), ('_up3.bmp', 'chev_up'), ('_down3.bmp', 'chev_down'),
                ('_style.bmp', 'style')]
TITLE_BUTTONS = [('t_but01.bmp', 624, 'min'), ('t_but02.bmp', 652, 'tray'), ('t_but04.bmp', 679, 'close')]
RESOURCE_ICONS = [('lumbrel.ico', 'logo'), ('control.ico', 'logo_control'), ('transfer.ico', 'logo_transfer'),
                  ('update.ico', 'logo_update')]
ICO_SIZES = (16, 32, 48)


def skin_files():
    names = ['skin.ini', 'bg1.bmp', 'bg2.bmp', 'bg3.bmp', 'bg_blink.gif', 'bg_login.gif', 'bg_button.gif',
             'bg_insert.gif', 'bg_start.gif', 'bg_transfer.gif', 'bg_option.gif', 'bg_confirm.gif',
             'graph0.gif', 'graph1.gif']
    names += ['m_%s%d.bmp' % (n, i) for n in TOOLBAR for i in (0, 1)]
    names += [f for f, _ in ACTION_BUTTONS] + [f for f, _, _ in TITLE_BUTTONS] + [f for f, _ in PANE_BUTTONS]
    names += ['o_%s.bmp' % n for n in OPTION_LIST] + [f for f, _ in TREE_LIST] + ['b_transfer.bmp']
    names += [f for f, _ in SKIN_ICONS]
    return names


def gen_files():
    return [f for f, _ in RESOURCE_ICONS] + ['SkinFiles.inc']


def pane_matte(w, h):
    # pane bars are 25 rows of the 2241 -> 2242 gradient; buttons span rows 2..22
    y0 = 2 + (20 - h) // 2
    return matte_rows(w, h, SKIN[2241], SKIN[2242], y0, 25)


BUTTON_MATTE = (238, 241, 246)   # between the buttons' grey and blue gradients
LIST_MATTE = (255, 255, 255)     # trees and lists are white


def build(out, gen):
    made = {}       # name -> picture, for the contact sheet and the size table

    def keep(name, img):
        made[name] = img
        return img

    os.makedirs(out, exist_ok=True)
    os.makedirs(gen, exist_ok=True)

    with open(SKIN_INI, 'r', encoding='ascii') as f:
        text = f.read()
    with open(os.path.join(out, 'skin.ini'), 'wb') as f:
        f.write(text.replace('\r\n', '\n').replace('\n', '\r\n').encode('ascii'))

    left, mid, right = bg_toolbar()
    save_bmp(keep('bg1.bmp', left), os.path.join(out, 'bg1.bmp'))
    save_bmp(keep('bg2.bmp', mid), os.path.join(out, 'bg2.bmp'))
    save_bmp(keep('bg3.bmp', right), os.path.join(out, 'bg3.bmp'))

    save_gif(keep('bg_blink.gif', blink()), os.path.join(out, 'bg_blink.gif'))
    login = bg_login()
    save_gif(keep('bg_login.gif', login), os.path.join(out, 'bg_login.gif'), keep=[WHITE, (247, 250, 255)])
    save_gif(keep('bg_button.gif', login_button(login)), os.path.join(out, 'bg_button.gif'), keep=[WHITE])
    save_gif(keep('bg_insert.gif', bg_insert()), os.path.join(out, 'bg_insert.gif'), keep=[(248, 251, 255)])
    save_gif(keep('bg_start.gif', bg_start()), os.path.join(out, 'bg_start.gif'))
    transfer = bg_transfer()
    save_gif(keep('bg_transfer.gif', transfer), os.path.join(out, 'bg_transfer.gif'), keep=[WHITE])
    grey = (241, 241, 241)          # the choice controls' brush of both dialogs
    save_gif(keep('bg_option.gif', dialog_background(537, 413, 40, grey, 'config')),
             os.path.join(out, 'bg_option.gif'), keep=[grey])
    save_gif(keep('bg_confirm.gif', dialog_background(490, 326, 40, grey, 'copy')),
             os.path.join(out, 'bg_confirm.gif'), keep=[grey])
    panel = chart_panel()
    save_gif(keep('graph0.gif', panel), os.path.join(out, 'graph0.gif'))
    save_gif(keep('graph1.gif', panel), os.path.join(out, 'graph1.gif'))

    for n in TOOLBAR:
        img = render_icon(n, 32)
        m = toolbar_matte(32, 32)
        save_bmp(keep('m_%s0.bmp' % n, on_matte(img, m, WHITE_KEY)), os.path.join(out, 'm_%s0.bmp' % n))
        save_bmp(keep('m_%s1.bmp' % n, on_matte(disabled(img), m, WHITE_KEY)), os.path.join(out, 'm_%s1.bmp' % n))

    for f, n in ACTION_BUTTONS:
        save_bmp(keep(f, on_matte(render_icon(n, 16), BUTTON_MATTE, WHITE_KEY)), os.path.join(out, f))
    for f, x, kind in TITLE_BUTTONS:
        save_bmp(keep(f, title_button(transfer, x, kind)), os.path.join(out, f))
    for f, n in PANE_BUTTONS:
        save_bmp(keep(f, on_matte(render_icon(n, 16), pane_matte(16, 16), WHITE_KEY)), os.path.join(out, f))

    for n in OPTION_LIST:
        f = 'o_%s.bmp' % n
        save_bmp(keep(f, on_matte(render_icon(n, 32), LIST_MATTE, BLACK_KEY)), os.path.join(out, f))
    for f, n in TREE_LIST:
        save_bmp(keep(f, on_matte(render_icon(n, 16), LIST_MATTE, BLACK_KEY)), os.path.join(out, f))
    strip = Image.new('RGB', (16 * len(TRANSFER_STRIP), 16))
    for i, n in enumerate(TRANSFER_STRIP):
        strip.paste(on_matte(render_icon(n, 16), LIST_MATTE, BLACK_KEY), (16 * i, 0))
    save_bmp(keep('b_transfer.bmp', strip), os.path.join(out, 'b_transfer.bmp'))

    for f, n in SKIN_ICONS:
        imgs = [render_icon(n, s) for s in ICO_SIZES]
        keep(f, imgs[-1])
        made[f + ' forms'] = imgs
        save_ico(imgs, os.path.join(out, f))
    for f, n in RESOURCE_ICONS:
        imgs = [render_icon(n, s) for s in ICO_SIZES]
        keep(f, imgs[-1])
        made[f + ' forms'] = imgs
        save_ico(imgs, os.path.join(gen, f))

    # The size table the tests check the installed files against.
    lines = ['// Made by make_skin.py: every picture of the skin folder and its size in pixels.\n']
    for name in skin_files():
        if name == 'skin.ini':
            continue
        w, h = made[name].size
        lines.append('{L"%s", %d, %d},\n' % (name, w, h))
    with open(os.path.join(gen, 'SkinFiles.inc'), 'w', encoding='ascii', newline='\n') as f:
        f.writelines(lines)
    return made


# ---------------------------------------------------------------------------
# Contact sheet
# ---------------------------------------------------------------------------
def key_of(name):
    if name in ('t_but01.bmp', 't_but02.bmp', 't_but04.bmp'):
        return YELLOW_KEY
    if name.startswith('o_') or name.startswith('b_'):
        return BLACK_KEY
    if name.startswith(('m_', 't_', '_')) or name == 'bg_button.gif':
        return WHITE_KEY
    return None


def checker(w, h):
    im = Image.new('RGB', (w, h), (236, 236, 236))
    d = ImageDraw.Draw(im)
    for y in range(0, h, 4):
        for x in range(0, w, 4):
            if (x // 4 + y // 4) % 2:
                d.rectangle([x, y, x + 3, y + 3], fill=(214, 214, 214))
    return im


def shown(name, img, zoom):
    """The picture as a window shows it: key colour see-through (checker), icons over the checker."""
    if isinstance(img, list):
        # every form of an icon, side by side
        forms = [shown(name, im, 1) for im in img]
        out = Image.new('RGB', (sum(f.size[0] for f in forms) + 4 * (len(forms) - 1), max(f.size[1] for f in forms)),
                        (255, 255, 255))
        x = 0
        for f in forms:
            out.paste(f, (x, out.size[1] - f.size[1]))
            x += f.size[0] + 4
        return out
    w, h = img.size
    base = checker(w, h)
    if img.mode == 'RGBA':
        base = Image.alpha_composite(base.convert('RGBA'), img).convert('RGB')
    else:
        key = key_of(name)
        src = img.convert('RGB')
        if key is None:
            base = src
        else:
            mask = Image.new('L', (w, h), 255)
            sp, mp = src.load(), mask.load()
            for y in range(h):
                for x in range(w):
                    if sp[x, y] == key:
                        mp[x, y] = 0
            base.paste(src, (0, 0), mask)
    if zoom != 1:
        base = base.resize((w * zoom, h * zoom), Image.Resampling.NEAREST)
    return base


def contact_sheet(made, path):
    font = ImageFont.truetype(FONT_SHEET, 11)
    head = ImageFont.truetype(FONT_SHEET, 14)
    groups = [
        ('Backgrounds', ['bg_login.gif', 'bg_insert.gif', 'bg_transfer.gif', 'bg_option.gif', 'bg_confirm.gif',
                         'bg_start.gif', 'graph0.gif', 'bg_blink.gif', 'bg1.bmp', 'bg2.bmp', 'bg3.bmp',
                         'bg_button.gif'], 1),
        ('Explorer toolbar (normal, disabled)', ['m_%s%d.bmp' % (n, i) for n in TOOLBAR for i in (0, 1)], 2),
        ('Transfer and dialog buttons, title-bar buttons, pane buttons',
         [f for f, _ in ACTION_BUTTONS] + [f for f, _, _ in TITLE_BUTTONS] + [f for f, _ in PANE_BUTTONS], 3),
        ('Option list (32 x 32)', ['o_%s.bmp' % n for n in OPTION_LIST], 2),
        ('Tree list (16 x 16), transfer strip', [f for f, _ in TREE_LIST] + ['b_transfer.bmp'], 3),
        ('Skin icons and resource icons (16, 32 and 48 pixel forms)',
         [f + ' forms' for f, _ in SKIN_ICONS] + [f + ' forms' for f, _ in RESOURCE_ICONS], 1),
    ]
    width = 1500
    pad = 14
    rows = []
    for title, names, zoom in groups:
        x, y, line_h = pad, 0, 0
        placed = []
        for n in names:
            im = shown(n, made[n], zoom)
            tw = max(im.size[0], int(font.getlength(n)))
            if x + tw + pad > width:
                x, y = pad, y + line_h + pad
                line_h = 0
            placed.append((n, im, x, y))
            x += tw + pad
            line_h = max(line_h, im.size[1] + 16)
        rows.append((title, placed, y + line_h))
    total = sum(h + 40 for _, _, h in rows) + pad
    sheet = Image.new('RGB', (width, total), (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    y0 = pad
    for title, placed, h in rows:
        d.text((pad, y0), title, font=head, fill=NAVY)
        y0 += 24
        for n, im, x, y in placed:
            sheet.paste(im, (x, y0 + y))
            d.text((x, y0 + y + im.size[1] + 2), n.replace(' forms', ''), font=font, fill=SLATE)
        y0 += h + 16
    sheet.save(path, 'PNG')


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--list', action='store_true')
    ap.add_argument('--list-gen', action='store_true')
    ap.add_argument('--out')
    ap.add_argument('--gen')
    ap.add_argument('--sheet')
    args = ap.parse_args()
    if args.list:
        print('\n'.join(skin_files()))
        return 0
    if args.list_gen:
        print('\n'.join(gen_files()))
        return 0
    if not args.out or not args.gen:
        ap.error('--out and --gen are needed')
    made = build(args.out, args.gen)
    if args.sheet:
        contact_sheet(made, args.sheet)
    return 0


if __name__ == '__main__':
    sys.exit(main())
