#!/usr/bin/python3
"""Arena, effects, buffs and minions. Writes SVG files under OUT/; build_assets.sh renders them."""

import math
import random
import sys

from svglib import (Doc, arc_band, bolt, circle, darken, ellipse, group, hexagon, lighten, line,
                    path, poly, polar, polyline, rect, star, text)


# ================================================================ effects

def respawn():
    d = Doc(256, 256)
    g = d.glow(6)
    d.add(circle(128, 128, 120, fill=d.rad([(0, "#bff8ff", 0), (0.55, "#7fe8ff", 0.0), (0.8, "#7fe8ff", 0.55),
                                            (0.9, "#ffffff", 0.9), (1, "#7fe8ff", 0)])))
    d.add(circle(128, 128, 96, fill="none", stroke="#ffffff", stroke_width=6, filter=g, opacity="0.9"))
    d.add(circle(128, 128, 70, fill="none", stroke="#9ff4ff", stroke_width=3, stroke_dasharray="14 10",
                 filter=g, opacity="0.8"))
    for a in range(0, 360, 45):
        p = polar(128, 128, 108, a)
        d.add(poly(star(p[0], p[1], 9, 2.5, 4), fill="#ffffff", filter=g))
    d.add(circle(128, 128, 60, fill=d.rad([(0, "#ffffff", 0.35), (1, "#7fe8ff", 0)])))
    return d


def struggle():
    d = Doc(256, 256)
    g = d.glow(3)
    rnd = random.Random(5)
    rays = []
    for k in range(14):
        a = rnd.uniform(0, 360)
        r1, r2 = rnd.uniform(14, 30), rnd.uniform(70, 118)
        p1, p2 = polar(128, 128, r1, a), polar(128, 128, r2, a)
        rays.append(line(p1[0], p1[1], p2[0], p2[1], stroke="#ffe36b" if k % 2 else "#ffffff",
                         stroke_width=rnd.uniform(3, 6), stroke_linecap="round"))
    d.add(group(rays, filter=g))
    for k in range(9):
        x, y = 128 + rnd.uniform(-90, 90), 128 + rnd.uniform(-90, 90)
        d.add(poly(star(x, y, rnd.uniform(10, 18), 3, 4, rnd.uniform(0, 90)), fill="#fff6c0", filter=g))
    d.add(circle(128, 128, 34, fill=d.rad([(0, "#ffffff", 0.95), (0.5, "#ffd84a", 0.6), (1, "#ff8a1a", 0)])))
    return d


def shield():
    d = Doc(256, 256)
    d.add(circle(128, 128, 122, fill=d.rad([(0, "#7fd8ff", 0.05), (0.7, "#7fd8ff", 0.16), (0.93, "#bff0ff", 0.55),
                                            (1, "#ffffff", 0.0)])))
    hexes = []
    for row in range(-6, 7):
        for col in range(-6, 7):
            x = 128 + col * 30 + (15 if row % 2 else 0)
            y = 128 + row * 26
            if math.hypot(x - 128, y - 128) < 112:
                hexes.append(poly(hexagon(x, y, 15, 30), fill="none", stroke="#dff8ff", stroke_width=1.6))
    d.add(group(hexes, opacity="0.35", clip_path=d.clip(circle(128, 128, 118))))
    d.add(circle(128, 128, 118, fill="none", stroke="#e8fbff", stroke_width=4, opacity="0.8", filter=d.glow(3)))
    d.add(ellipse(92, 80, 40, 20, fill="#ffffff", opacity="0.45", transform="rotate(-35 92 80)",
                  filter=d.blur(4)))
    d.add(ellipse(170, 190, 26, 8, fill="#ffffff", opacity="0.25", transform="rotate(-35 170 190)",
                  filter=d.blur(3)))
    return d


def flash():
    d = Doc(256, 256)
    g = d.glow(4)
    rays = []
    for k in range(16):
        a = k * 22.5
        L = 122 if k % 2 == 0 else 84
        p1, p2, p3 = polar(128, 128, 20, a - 7), polar(128, 128, L, a), polar(128, 128, 20, a + 7)
        rays.append(poly([p1, p2, p3], fill="#fff6c0" if k % 2 else "#ffffff"))
    d.add(group(rays, filter=g, opacity="0.9"))
    d.add(circle(128, 128, 60, fill=d.rad([(0, "#ffffff", 1), (0.45, "#fff2a0", 0.85), (1, "#7fd8ff", 0)])))
    d.add(circle(128, 128, 92, fill="none", stroke="#bff0ff", stroke_width=5, opacity="0.7", filter=g))
    return d


def aura(col, light):
    d = Doc(256, 256)
    g = d.glow(5)
    d.add(circle(128, 128, 124, fill=d.rad([(0, col, 0), (0.6, col, 0.0), (0.82, col, 0.45), (0.92, light, 0.7),
                                            (1, col, 0)])))
    d.add(circle(128, 128, 106, fill="none", stroke=light, stroke_width=5, filter=g, opacity="0.85"))
    d.add(circle(128, 128, 86, fill="none", stroke=col, stroke_width=3, stroke_dasharray="20 12",
                 opacity="0.7", filter=g))
    for a in range(0, 360, 60):
        p = polar(128, 128, 106, a)
        d.add(circle(p[0], p[1], 6, fill="#ffffff", filter=g))
    return d


def aim_pointer():
    """White so the code can tint it; points at the image's bottom."""
    d = Doc(128, 256)
    sh = d.blur(3)
    body = []
    for k in range(5):
        y = 24 + k * 30
        w = 7 + k * 2.2
        body.append(rect(64 - w, y, 2 * w, 16, 7, fill="#ffffff"))
    head = poly([(22, 176), (106, 176), (64, 248)], fill="#ffffff")
    d.add(group(body + [head], fill="#000", opacity="0.35", filter=sh, transform="translate(2 3)"))
    d.add(group(body + [head], stroke="#2a3440", stroke_width=4, stroke_linejoin="round"))
    d.add(poly([(40, 186), (88, 186), (64, 228)], fill="#e6eef6"))
    return d


def walk_dust():
    d = Doc(184, 128)
    bl = d.blur(4)
    for x, y, r, o in ((92, 72, 34, 0.55), (56, 70, 24, 0.45), (128, 68, 26, 0.45), (92, 46, 22, 0.4),
                       (30, 76, 16, 0.35), (154, 78, 16, 0.35), (74, 92, 16, 0.35), (112, 94, 15, 0.35)):
        d.add(circle(x, y, r, fill="#d8ccb8", opacity=str(o), filter=bl))
    return d


# ================================================================ arena

def floor():
    n = 2048
    c = n / 2.0
    d = Doc(n, n)
    R = 1010.0
    rnd = random.Random(3)
    # base disc: dark steel with a soft centre light
    d.add(circle(c, c, R, fill=d.rad([(0, "#4a5668"), (0.55, "#2c3442"), (0.9, "#1d232d"), (1, "#141920")])))
    clip = d.clip(circle(c, c, R - 4))
    # floor plates: hexagon tiles
    tiles = []
    hr = 64
    for row in range(-18, 19):
        for col in range(-10, 11):
            x = c + col * hr * 1.5 * 1.155 + 0
            y = c + row * hr * 1.0 + (hr * 0.5 if col % 2 else 0)
            if math.hypot(x - c, y - c) < R + hr:
                shade = rnd.uniform(-0.05, 0.06)
                tiles.append(poly(hexagon(x, y, hr * 0.66 * 1.155 - 3, 0),
                                  fill=lighten("#2e3746", shade) if shade > 0 else darken("#2e3746", -shade),
                                  stroke="#171c24", stroke_width=4))
    d.add(group(tiles, clip_path=clip, opacity="0.9"))
    # the two halves: red side at the top (player 1), blue side at the bottom (player 2)
    d.add(circle(c, c, R, fill=d.lin([(0, "#ff3048", 0.16), (0.42, "#ff3048", 0.05), (0.5, "#ffffff", 0),
                                      (0.58, "#2a8cff", 0.05), (1, "#2a8cff", 0.16)], 0, 0, 0, 1)))
    g = d.glow(8)
    # walking track of the robots (about 0.81 of the radius) with lane marks
    tr = R * 0.81
    d.add(circle(c, c, tr, fill="none", stroke="#0e1218", stroke_width=150, opacity="0.55"))
    d.add(circle(c, c, tr - 75, fill="none", stroke="#8fe8ff", stroke_width=5, opacity="0.7", filter=g))
    d.add(circle(c, c, tr + 75, fill="none", stroke="#8fe8ff", stroke_width=5, opacity="0.7", filter=g))
    ticks = []
    for k in range(72):
        a = k * 5
        p1, p2 = polar(c, c, tr - 22, a), polar(c, c, tr + 22, a)
        ticks.append(line(p1[0], p1[1], p2[0], p2[1], stroke="#c8d4e0", stroke_width=6 if k % 6 == 0 else 3,
                          opacity="0.45" if k % 6 == 0 else "0.22"))
    d.add(group(ticks))
    # home marks where each robot stands at the start
    for a, col in ((270, "#ff4a5a"), (90, "#4aa8ff")):
        p = polar(c, c, tr, a)
        # a flat pad, kept quiet so it never reads as a buff aura on the robot
        d.add(circle(p[0], p[1], 70, fill=col, opacity="0.10"))
        d.add(circle(p[0], p[1], 70, fill="none", stroke=col, stroke_width=4, opacity="0.35",
                     stroke_dasharray="18 14"))
        for sx in (-1, 1):
            q = polar(c, c, tr, a + sx * 6.5)
            d.add(poly([polar(q[0], q[1], 16, a + 90 * sx + 90), polar(q[0], q[1], 16, a - 90 * sx + 90),
                        polar(q[0], q[1], 22, a + 90 * sx)], fill=col, opacity="0.4"))
    # inner rings and radial spokes
    d.add(circle(c, c, 560, fill="none", stroke="#ffffff", stroke_width=4, opacity="0.18"))
    d.add(circle(c, c, 300, fill="none", stroke="#ffd84a", stroke_width=8, opacity="0.55", filter=g))
    spokes = []
    for k in range(24):
        a = k * 15 + 7.5
        p1, p2 = polar(c, c, 310, a), polar(c, c, 560, a)
        spokes.append(line(p1[0], p1[1], p2[0], p2[1], stroke="#ffffff", stroke_width=3, opacity="0.12"))
    d.add(group(spokes))
    # arcs of neon at the sides
    for a0, col in ((195, "#ff4a5a"), (285, "#ff4a5a"), (15, "#4aa8ff"), (105, "#4aa8ff")):
        d.add(path(arc_band(c, c, 600, 616, a0, a0 + 60), fill=col, opacity="0.85", filter=g))
    # centre emblem: a round plate with a Z bolt
    d.add(circle(c, c, 230, fill=d.rad([(0, "#3a4658"), (1, "#202733")]), stroke="#8a96a8", stroke_width=10))
    d.add(circle(c, c, 196, fill="none", stroke="#ffd84a", stroke_width=6, opacity="0.8"))
    for a in range(0, 360, 30):
        p = polar(c, c, 214, a)
        d.add(circle(p[0], p[1], 8, fill="#9aa6b8", stroke="#1a1f28", stroke_width=3))
    z = [(-90, -100), (90, -100), (90, -62), (-20, 62), (90, 62), (90, 100), (-90, 100), (-90, 62), (20, -62),
         (-90, -62)]
    d.add(poly([(c + x, c + y) for x, y in z], fill="#ffd84a", stroke="#6a4a00", stroke_width=8, filter=d.glow(6)))
    # scuffs for wear
    sc = []
    for k in range(40):
        a = rnd.uniform(0, 360)
        r = rnd.uniform(250, R - 40)
        x, y = polar(c, c, r, a)
        L = rnd.uniform(20, 70)
        t = rnd.uniform(0, 180)
        q = polar(x, y, L, t)
        sc.append(line(x, y, q[0], q[1], stroke="#ffffff", stroke_width=2, opacity="0.08"))
    d.add(group(sc))
    return d


def rim():
    n = 2048
    c = n / 2.0
    d = Doc(n, n)
    R = 1010.0
    g = d.glow(10)
    d.add(path(arc_band(c, c, R - 40, R + 12, 0, 359.99), fill=d.rad(
        [(0, "#000"), (0.94, "#5a6678"), (0.97, "#c8d2de"), (0.99, "#6a7688"), (1, "#2a3240")],
        0.5, 0.5, 0.5)))
    d.add(circle(c, c, R - 40, fill="none", stroke="#0e1218", stroke_width=8))
    d.add(circle(c, c, R - 14, fill="none", stroke="#1e2430", stroke_width=3, opacity="0.8"))
    # lights around the rim, red on the top half, blue on the bottom
    for k in range(48):
        a = k * 7.5 + 3.75
        p = polar(c, c, R - 14, a)
        col = "#ff4a5a" if 180 < a < 360 else "#4aa8ff"
        d.add(circle(p[0], p[1], 9, fill=col, filter=g))
        d.add(circle(p[0], p[1], 4, fill="#ffffff"))
    for k in range(16):
        a = k * 22.5
        d.add(path(arc_band(c, c, R - 38, R + 10, a - 1.2, a + 1.2), fill="#1a1f28"))
    return d


# ================================================================ buffs

def orb(col, light, dark):
    d = Doc(256, 256)
    d.add(circle(128, 128, 124, fill=d.rad([(0, light, 0.9), (0.55, col, 0.45), (1, col, 0)])))
    d.add(circle(128, 128, 78, fill=d.rad([(0, lighten(light, 0.6)), (0.45, col), (1, dark)], 0.5, 0.5, 0.6, 0.38,
                                          0.32), stroke=lighten(light, 0.5), stroke_width=5))
    d.add(circle(128, 128, 78, fill="none", stroke=dark, stroke_width=2, opacity="0.6"))
    return d


def blue_buff():
    d = orb("#2a8cff", "#8fd8ff", "#0a2a6a")
    g = d.glow(3)
    # snowflake over a clock face
    d.add(circle(128, 128, 50, fill="none", stroke="#ffffff", stroke_width=4, opacity="0.5"))
    for k in range(12):
        p1, p2 = polar(128, 128, 44, k * 30), polar(128, 128, 50, k * 30)
        d.add(line(p1[0], p1[1], p2[0], p2[1], stroke="#ffffff", stroke_width=3, opacity="0.6"))
    flake = []
    for k in range(6):
        a = k * 60 - 90
        tip = polar(128, 128, 40, a)
        flake.append(line(128, 128, tip[0], tip[1], stroke="#ffffff", stroke_width=7, stroke_linecap="round"))
        for t in (0.55, 0.8):
            b = polar(128, 128, 40 * t, a)
            for s in (-1, 1):
                q = polar(b[0], b[1], 12 * (1.2 - t), a + s * 45)
                flake.append(line(b[0], b[1], q[0], q[1], stroke="#ffffff", stroke_width=5, stroke_linecap="round"))
    d.add(group(flake, filter=g))
    # clock hands
    d.add(line(128, 128, 128, 100, stroke="#0a2a6a", stroke_width=5, stroke_linecap="round"))
    d.add(line(128, 128, 146, 128, stroke="#0a2a6a", stroke_width=5, stroke_linecap="round"))
    d.add(circle(128, 128, 6, fill="#0a2a6a"))
    d.add(ellipse(100, 92, 24, 12, fill="#ffffff", opacity="0.45", transform="rotate(-35 100 92)"))
    return d


def red_buff():
    d = orb("#ff3a2a", "#ffb08a", "#6a0a05")
    g = d.glow(3)
    fl = ("M128,60 C150,88 176,100 170,140 C166,170 146,188 128,188 C108,188 86,172 86,142 "
          "C86,118 100,108 104,90 C114,104 114,116 120,122 C124,100 120,80 128,60 Z")
    d.add(path(fl, fill=d.lin([(0, "#fff6a0"), (0.5, "#ffb02a"), (1, "#ff5a1a")], 0, 0, 0, 1), stroke="#ffffff",
               stroke_width=4, filter=g))
    d.add(path("M128,120 C140,134 150,144 146,160 C142,174 134,178 128,178 C118,178 110,170 110,158 "
               "C110,146 120,138 128,120 Z", fill="#fffbe0"))
    # speed streaks
    for k, y in enumerate((110, 138, 166)):
        d.add(line(54, y, 84 - k * 4, y, stroke="#ffffff", stroke_width=5, stroke_linecap="round", opacity="0.8"))
    d.add(ellipse(100, 92, 24, 12, fill="#ffffff", opacity="0.4", transform="rotate(-35 100 92)"))
    return d


# ================================================================ minions

def minion(tier):
    d = Doc(256, 256)
    c = 128
    d.add(ellipse(c, c + 10, 70 + tier * 12, 62 + tier * 10, fill="#000", opacity="0.25", filter=d.blur(6)))
    if tier == 0:
        # a little beetle bot: round shell, six legs, two feelers
        for s in (-1, 1):
            for k, y in enumerate((-22, 0, 22)):
                d.add(path("M%d,%d q%d,%d %d,%d" % (c + s * 30, c + y, s * 22, -6, s * 34, 10 + k * 4),
                           fill="none", stroke="#2a3a1a", stroke_width=6, stroke_linecap="round"))
        for s in (-1, 1):
            d.add(path("M%d,%d q%d,%d %d,%d" % (c + s * 10, c + 34, s * 6, 20, s * 22, 34), fill="none",
                       stroke="#2a3a1a", stroke_width=4, stroke_linecap="round"))
            d.add(circle(c + s * 22, c + 70, 6, fill="#b8ff4a", filter=d.glow(2)))
        d.add(ellipse(c, c, 44, 50, fill=d.rad([(0, "#d8ff8a"), (0.55, "#6ac82a"), (1, "#2a5a10")], 0.5, 0.5, 0.6,
                                               0.35, 0.3), stroke="#1a3a08", stroke_width=4))
        d.add(line(c, c - 48, c, c + 20, stroke="#1a3a08", stroke_width=3))
        for s in (-1, 1):
            d.add(circle(c + s * 14, c + 30, 8, fill="#1a1a1a"))
            d.add(circle(c + s * 14, c + 30, 4, fill="#ffffff"))
        d.add(ellipse(c - 16, c - 22, 12, 7, fill="#ffffff", opacity="0.45", transform="rotate(-30 %d %d)" % (c - 16, c - 22)))
        return d
    if tier == 1:
        # a quad-rotor drone
        for a in (45, 135, 225, 315):
            p = polar(c, c, 70, a)
            d.add(line(c, c, p[0], p[1], stroke="#3a3a3a", stroke_width=12, stroke_linecap="round"))
        for a in (45, 135, 225, 315):
            p = polar(c, c, 70, a)
            d.add(circle(p[0], p[1], 34, fill="#c8d4e0", opacity="0.25", stroke="#ffffff", stroke_width=2))
            d.add(ellipse(p[0], p[1], 32, 5, fill="#2a2a2a", opacity="0.7", transform="rotate(%d %.1f %.1f)" % (a + 20, p[0], p[1])))
            d.add(circle(p[0], p[1], 9, fill="#ff8a1a", stroke="#5a2a00", stroke_width=2))
        d.add(rect(c - 40, c - 40, 80, 80, 24, fill=d.rad([(0, "#ffd08a"), (0.55, "#ff8a1a"), (1, "#8a3a00")], 0.5,
                                                           0.5, 0.6, 0.35, 0.3), stroke="#4a1a00", stroke_width=4))
        d.add(rect(c - 22, c + 14, 44, 14, 6, fill="#111"))
        d.add(rect(c - 16, c + 17, 32, 8, 4, fill="#4affd8", filter=d.glow(2)))
        d.add(circle(c, c - 10, 12, fill="#222", stroke="#ffffff", stroke_width=2))
        d.add(circle(c, c - 10, 6, fill="#ff3a2a", filter=d.glow(2)))
        return d
    # tier 2: a golden guardian drone with fins, jewels and a halo
    g = d.glow(4)
    d.add(circle(c, c, 110, fill="none", stroke="#ffe36b", stroke_width=5, opacity="0.7", filter=g,
                 stroke_dasharray="18 10"))
    for k in range(8):
        a = k * 45 + 22.5
        p1, p2, p3 = polar(c, c, 50, a - 14), polar(c, c, 100, a), polar(c, c, 50, a + 14)
        d.add(poly([p1, p2, p3], fill=d.lin([(0, "#fff3a0"), (1, "#b8860b")], 0, 0, 1, 1), stroke="#5a3a00",
                   stroke_width=3, stroke_linejoin="round"))
    d.add(circle(c, c, 60, fill=d.rad([(0, "#e8b8ff"), (0.5, "#8a3ad8"), (1, "#3a0a6a")], 0.5, 0.5, 0.6, 0.35, 0.3),
                 stroke="#ffd84a", stroke_width=6))
    d.add(path(arc_band(c, c, 44, 50, 0, 359.9), fill="#ffd84a", opacity="0.8"))
    for k in range(6):
        p = polar(c, c, 47, k * 60)
        d.add(circle(p[0], p[1], 5, fill=("#ff3a5a", "#3ad8ff", "#4aff6a")[k % 3], stroke="#3a2a00", stroke_width=1.2))
    d.add(circle(c, c + 12, 18, fill="#1a0a2a", stroke="#ffd84a", stroke_width=3))
    d.add(circle(c, c + 12, 10, fill="#ff4fd8", filter=g))
    d.add(circle(c - 3, c + 9, 3, fill="#ffffff"))
    d.add(ellipse(c - 20, c - 26, 16, 8, fill="#ffffff", opacity="0.45", transform="rotate(-30 %d %d)" % (c - 20, c - 26)))
    return d


def main(out):
    respawn().save(out + "/fx/respawn.svg")
    struggle().save(out + "/fx/struggle.svg")
    shield().save(out + "/fx/shield.svg")
    flash().save(out + "/fx/flash.svg")
    aura("#2a8cff", "#9fe0ff").save(out + "/fx/blue_aura.svg")
    aura("#ff3a2a", "#ffb08a").save(out + "/fx/red_aura.svg")
    aim_pointer().save(out + "/fx/aim_pointer.svg")
    walk_dust().save(out + "/fx/walk_dust.svg")
    floor().save(out + "/arena/floor.svg")
    rim().save(out + "/arena/rim.svg")
    blue_buff().save(out + "/buffs/blue.svg")
    red_buff().save(out + "/buffs/red.svg")
    for t in range(3):
        minion(t).save(out + "/minions/minion%d.svg" % t)


if __name__ == "__main__":
    main(sys.argv[1])
