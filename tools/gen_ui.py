#!/usr/bin/python3
"""Interface art: buttons, panels, result cards, digits, words, title, icon, house ad.

Text is set here, at tool time, in NanumGothic Bold (fonts-nanum); the game
only loads the PNGs. Writes SVG files under OUT/ui/.
"""

import sys

import gen_robots
from svglib import (Doc, arc_band, bolt, circle, darken, ellipse, group, lighten, line, path, poly,
                    polar, polyline, rect, star, text)

WHITE = "#ffffff"
INK = "#1a1f2a"


# ================================================================ text helpers

def big_text(d, x, y, s, size, fill, stroke=INK, sw=None, anchor="middle", inner=None, shadow=True, **kw):
    """Chunky text: shadow, thick dark outline, fill, thin light inner edge."""
    sw = sw or size * 0.16
    out = []
    if shadow:
        out.append(text(x, y + size * 0.07, s, size, fill="#000", anchor=anchor, stroke="#000",
                        stroke_width=sw, stroke_linejoin="round", opacity="0.35", **kw))
    out.append(text(x, y, s, size, fill=stroke, anchor=anchor, stroke=stroke, stroke_width=sw,
                    stroke_linejoin="round", **kw))
    if inner:
        out.append(text(x, y, s, size, fill=inner, anchor=anchor, stroke=inner, stroke_width=sw * 0.35,
                        stroke_linejoin="round", **kw))
    out.append(text(x, y, s, size, fill=fill, anchor=anchor, **kw))
    return "".join(out)


def gold_fill(d):
    return d.lin([(0, "#fffbe0"), (0.35, "#ffe066"), (0.6, "#ffb800"), (1, "#c87800")], 0, 0, 0, 1)


# ================================================================ round buttons

BTN_COLOURS = {
    "left": "#3a7bd5", "right": "#3a7bd5", "hook": "#ff7a1a", "flash": "#00b4d8",
    "prev": "#20a39e", "next": "#20a39e", "select": "#2bb24c", "pause": "#5c6b80",
    "home": "#3a7bd5", "restart": "#2bb24c", "continue": "#f0a500", "shop": "#8a4fd8",
    "pvp": "#e0403a", "pvc": "#2f7de1", "bgm": "#20a39e", "sfx": "#20a39e",
    "korean": "#f4f4f4", "english": "#f4f4f4", "close": "#e0403a", "fullscreen": "#20a39e",
}


def button_base(d, col):
    out = [circle(128, 134, 122, fill="#000", opacity="0.3", filter=d.blur(4)),
           circle(128, 128, 122, fill=INK),
           circle(128, 128, 114, fill=d.rad([(0, lighten(col, 0.35)), (0.7, col), (1, darken(col, 0.35))],
                                             0.5, 0.45, 0.6, 0.4, 0.3)),
           path(arc_band(128, 128, 104, 114, 20, 160), fill=darken(col, 0.3), opacity="0.6"),
           ellipse(128, 66, 76, 36, fill=WHITE, opacity="0.28")]
    return "".join(out)


def icon_shadowed(d, inner, dark=False):
    fill = INK if dark else WHITE
    return (group(inner, fill="#000", stroke="#000", opacity="0.3", transform="translate(0 6)") +
            group(inner, fill=fill, stroke=fill))


def icon(name, d):
    """Icon art as shapes that take their fill/stroke from the enclosing group."""
    if name in ("left", "right"):
        pts = [(58, 128), (122, 70), (122, 104), (196, 104), (196, 152), (122, 152), (122, 186)]
        if name == "right":
            pts = [(256 - x, y) for x, y in pts]
        return poly(pts, stroke_width=6, stroke_linejoin="round")
    if name in ("prev", "next"):
        pts = [(150, 62), (92, 128), (150, 194)]
        if name == "next":
            pts = [(256 - x, y) for x, y in pts]
        return polyline(pts, fill="none", stroke_width=34, stroke_linecap="round", stroke_linejoin="round")
    if name == "select":
        return polyline([(70, 132), (112, 174), (190, 88)], fill="none", stroke_width=30, stroke_linecap="round",
                        stroke_linejoin="round")
    if name == "close":
        return (line(82, 82, 174, 174, stroke_width=30, stroke_linecap="round") +
                line(174, 82, 82, 174, stroke_width=30, stroke_linecap="round"))
    if name == "pause":
        return rect(80, 70, 34, 116, 8, stroke_width=0) + rect(142, 70, 34, 116, 8, stroke_width=0)
    if name == "continue":
        return poly([(96, 66), (196, 128), (96, 190)], stroke_width=14, stroke_linejoin="round")
    if name == "home":
        return (poly([(128, 56), (206, 126), (184, 126), (184, 196), (146, 196), (146, 150), (110, 150), (110, 196),
                      (72, 196), (72, 126), (50, 126)], stroke_width=8, stroke_linejoin="round"))
    if name == "restart":
        return (path(arc_band(128, 132, 48, 74, -60, 220), stroke_width=0) +
                poly([(150, 40), (206, 76), (146, 106)], stroke_width=8, stroke_linejoin="round",
                     transform="rotate(12 170 76)"))
    if name == "hook":
        # the game's own claw, opened, in white
        prong = ("M%.1f,98 C%.1f,112 %.1f,176 %.1f,214 L%.1f,190 C%.1f,162 %.1f,126 %.1f,118 Z")
        shapes = [rect(116, 18, 24, 50, 5, stroke_width=0),
                  path("M100,62 L156,62 L162,100 Q128,124 94,100 Z", stroke_width=4, stroke_linejoin="round"),
                  path("M120,112 L136,112 L132,160 L128,168 L124,160 Z", stroke_width=3, stroke_linejoin="round")]
        for sx in (-1, 1):
            xs = [128 + sx * v for v in (20, 62, 66, 30, 36, 48, 40, 12)]
            shapes.append(path(prong % tuple(xs), stroke_width=4, stroke_linejoin="round"))
        return group(shapes, transform="translate(128 132) scale(0.82) translate(-128 -118)")
    if name == "flash":
        return (poly(bolt(140, 128, 150), stroke_width=6, stroke_linejoin="round") +
                line(50, 100, 86, 100, stroke_width=12, stroke_linecap="round") +
                line(40, 132, 80, 132, stroke_width=12, stroke_linecap="round") +
                line(54, 164, 84, 164, stroke_width=12, stroke_linecap="round"))
    if name == "shop":
        return (path("M70,100 L186,100 L174,200 L82,200 Z", stroke_width=8, stroke_linejoin="round") +
                path("M98,104 L98,86 Q98,56 128,56 Q158,56 158,86 L158,104", fill="none", stroke_width=14,
                     stroke_linecap="round"))
    if name == "bgm":
        return (ellipse(92, 180, 26, 20, transform="rotate(-20 92 180)", stroke_width=0) +
                ellipse(170, 164, 26, 20, transform="rotate(-20 170 164)", stroke_width=0) +
                rect(106, 62, 14, 118, 4, stroke_width=0) + rect(184, 46, 14, 118, 4, stroke_width=0) +
                poly([(106, 62), (198, 40), (198, 74), (106, 96)], stroke_width=0))
    if name == "sfx":
        return (poly([(54, 104), (88, 104), (132, 64), (132, 192), (88, 152), (54, 152)], stroke_width=8,
                     stroke_linejoin="round") +
                path(arc_band(132, 128, 26, 40, -50, 50), stroke_width=0) +
                path(arc_band(132, 128, 54, 68, -50, 50), stroke_width=0))
    if name == "pvp":
        return (robot_head_icon(84, 116, 36) + robot_head_icon(172, 116, 36) +
                text(128, 214, "VS", 60, fill=None, stroke_width=3))
    if name == "pvc":
        return (person_icon(84, 118, 36) + robot_head_icon(172, 116, 36) +
                text(128, 214, "VS", 60, fill=None, stroke_width=3))
    if name == "trophies":
        return cup_shapes(128, 128, 136)
    if name == "fullscreen":
        corner = "M%d,%d L%d,%d L%d,%d"
        return "".join(path(corner % (x + dx * 40, y, x, y, x, y + dy * 40), fill="none", stroke_width=18,
                            stroke_linecap="round", stroke_linejoin="round")
                       for x, y, dx, dy in ((62, 62, 1, 1), (194, 62, -1, 1), (62, 194, 1, -1), (194, 194, -1, -1)))
    if name == "korean":
        return text(128, 170, "한", 120, fill=None, stroke_width=3)
    if name == "english":
        return text(128, 166, "EN", 104, fill=None, stroke_width=3)
    raise KeyError(name)


def robot_head_icon(cx, cy, r):
    return (circle(cx, cy, r, stroke_width=0) +
            rect(cx - r * 0.7, cy + r * 0.05, r * 1.4, r * 0.4, r * 0.2, fill="#1a1f2a", stroke_width=0) +
            line(cx, cy - r, cx, cy - r * 1.45, stroke_width=6) + circle(cx, cy - r * 1.5, 7, stroke_width=0))


def person_icon(cx, cy, r):
    return (circle(cx, cy - r * 0.35, r * 0.62, stroke_width=0) +
            path("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" % (cx - r * 1.05, cy + r * 1.1, cx, cy - r * 0.2,
                                                       cx + r * 1.05, cy + r * 1.1), stroke_width=0))


def round_button(name, col=None):
    d = Doc(256, 256)
    col = col or BTN_COLOURS[name]
    d.add(button_base(d, col))
    dark = name in ("korean", "english")
    d.add(icon_shadowed(d, icon(name, d), dark=dark))
    return d


def wide_button(name):
    """Title-screen mode button, 672x204 (the scene draws it 560x170 and sets
    its label right of the middle): an icon disc at the left, room for text."""
    w, h = 672, 204
    d = Doc(w, h)
    col = BTN_COLOURS[name]
    d.add(rect(6, 14, w - 12, h - 18, (h - 18) / 2, fill="#000", opacity="0.3", filter=d.blur(4)))
    d.add(rect(6, 6, w - 12, h - 18, (h - 18) / 2, fill=INK))
    d.add(rect(16, 14, w - 32, h - 34, (h - 34) / 2, fill=d.lin([(0, lighten(col, 0.3)), (0.55, col),
                                                                   (1, darken(col, 0.3))], 0, 0, 0, 1)))
    d.add(rect(46, 22, w - 92, 50, 25, fill=WHITE, opacity="0.25"))
    d.add(circle(100, 96, 74, fill=darken(col, 0.35), opacity="0.55"))
    d.add(group(icon_shadowed(d, icon(name, d)), transform="translate(100 96) scale(0.56) translate(-128 -128)"))
    return d


def pill_button(name, w=320, h=160):
    d = Doc(w, h)
    col = BTN_COLOURS[name]
    d.add(rect(6, 12, w - 12, h - 16, (h - 16) / 2, fill="#000", opacity="0.3", filter=d.blur(4)))
    d.add(rect(6, 6, w - 12, h - 16, (h - 16) / 2, fill=INK))
    d.add(rect(14, 12, w - 28, h - 30, (h - 30) / 2, fill=d.lin([(0, lighten(col, 0.3)), (0.55, col),
                                                                   (1, darken(col, 0.3))], 0, 0, 0, 1)))
    d.add(rect(36, 18, w - 72, 36, 18, fill=WHITE, opacity="0.25"))
    d.add(group(icon_shadowed(d, icon(name, d)), transform="translate(%d %d) scale(0.72) translate(-128 -128)"
                % (w / 2, (h - 4) / 2)))
    return d


WIDE = ("pvp", "pvc", "shop")
PILL = ("select",)


def off_mark():
    d = Doc(256, 256)
    d.add(circle(128, 128, 100, fill="none", stroke=INK, stroke_width=30, opacity="0.6"))
    d.add(line(62, 194, 194, 62, stroke=INK, stroke_width=34, stroke_linecap="round", opacity="0.6"))
    d.add(circle(128, 128, 100, fill="none", stroke="#ff3a3a", stroke_width=20))
    d.add(line(62, 194, 194, 62, stroke="#ff3a3a", stroke_width=22, stroke_linecap="round"))
    return d


def cool_face(col):
    """Dark round face laid over a button and filled radially while it cools down."""
    d = Doc(256, 256)
    d.add(circle(128, 128, 114, fill=d.rad([(0, darken(col, 0.75), 0.55), (1, darken(col, 0.85), 0.75)])))
    d.add(circle(128, 128, 108, fill="none", stroke=WHITE, stroke_width=4, opacity="0.25"))
    return d


# ================================================================ panels and cards

def panel(dark):
    d = Doc(512, 512)
    if dark:
        d.add(rect(8, 14, 496, 490, 48, fill="#000", opacity="0.35", filter=d.blur(5)))
        d.add(rect(8, 8, 496, 490, 48, fill="#121826", opacity="0.88", stroke="#6a7a98", stroke_width=6))
        d.add(rect(22, 22, 468, 462, 36, fill="none", stroke=WHITE, stroke_width=2, opacity="0.15"))
    else:
        d.add(rect(8, 14, 496, 490, 48, fill="#000", opacity="0.3", filter=d.blur(5)))
        d.add(rect(8, 8, 496, 490, 48, fill=d.lin([(0, "#ffffff"), (1, "#dde6f0")], 0, 0, 0, 1),
                   stroke="#3a4a66", stroke_width=8))
        d.add(rect(24, 24, 464, 458, 34, fill="none", stroke="#9fb4d0", stroke_width=3))
    return d


def card_frame(d, w, h, top, bottom):
    d.add(rect(10, 20, w - 20, h - 24, 60, fill="#000", opacity="0.4", filter=d.blur(8)))
    d.add(rect(10, 10, w - 20, h - 24, 60, fill=d.lin([(0, top), (1, bottom)], 0, 0, 0, 1), stroke="#ffd84a",
               stroke_width=12))
    d.add(rect(34, 34, w - 68, h - 72, 42, fill="none", stroke=WHITE, stroke_width=3, opacity="0.35"))


def slot(d, x, y, w, h):
    return rect(x, y, w, h, h / 2, fill="#000", opacity="0.35", stroke=WHITE, stroke_width=3, stroke_opacity="0.25")


def coin(d, cx, cy, r):
    return (circle(cx, cy, r, fill=gold_fill(d), stroke="#7a4a00", stroke_width=r * 0.12) +
            circle(cx, cy, r * 0.72, fill="none", stroke="#7a4a00", stroke_width=r * 0.06, opacity="0.6") +
            text(cx, cy + r * 0.36, "G", r * 1.0, fill="#a86a00"))


def trophy(d, cx, cy, s):
    f = gold_fill(d)
    return group([
        path("M%.1f,%.1f L%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" % (
            cx - 0.5 * s, cy - 0.5 * s, cx + 0.5 * s, cy - 0.5 * s, cx + 0.5 * s, cy + 0.2 * s, cx, cy + 0.25 * s,
            cx - 0.5 * s, cy + 0.2 * s, cx - 0.5 * s, cy - 0.5 * s), fill=f, stroke="#7a4a00", stroke_width=s * 0.05),
        path(arc_band(cx - 0.5 * s, cy - 0.2 * s, 0.16 * s, 0.24 * s, 90, 270), fill=f, stroke="#7a4a00",
             stroke_width=s * 0.03),
        path(arc_band(cx + 0.5 * s, cy - 0.2 * s, 0.16 * s, 0.24 * s, -90, 90), fill=f, stroke="#7a4a00",
             stroke_width=s * 0.03),
        rect(cx - 0.08 * s, cy + 0.22 * s, 0.16 * s, 0.2 * s, 0, fill=f, stroke="#7a4a00", stroke_width=s * 0.03),
        rect(cx - 0.3 * s, cy + 0.4 * s, 0.6 * s, 0.14 * s, s * 0.04, fill=f, stroke="#7a4a00", stroke_width=s * 0.04),
        poly(star(cx, cy - 0.15 * s, 0.2 * s, 0.09 * s, 5), fill=WHITE, opacity="0.8")])


def result_card_pvc():
    w, h = 900, 1180
    d = Doc(w, h)
    card_frame(d, w, h, "#2a3a66", "#141c36")
    d.add(ellipse(w / 2, 120, 360, 150, fill=d.rad([(0, "#ffd84a", 0.35), (1, "#ffd84a", 0)])))
    d.add(trophy(d, w / 2, 170, 220))
    for x, y, r in ((250, 120, 22), (710, 120, 22), (200, 230, 14), (760, 230, 14)):
        d.add(poly(star(x, y, r, r * 0.45, 5), fill="#ffd84a"))
    d.add(slot(d, 120, 420, w - 240, 170))
    d.add(poly(star(210, 505, 56, 24, 5), fill="#ffd84a", stroke="#7a4a00", stroke_width=4))
    d.add(slot(d, 120, 650, w - 240, 170))
    d.add(coin(d, 210, 735, 56))
    return d


def result_card_pvp():
    w, h = 900, 1180
    d = Doc(w, h)
    d.add(rect(10, 20, w - 20, h - 24, 60, fill="#000", opacity="0.4", filter=d.blur(8)))
    clip = d.clip(rect(10, 10, w - 20, h - 24, 60))
    d.add(group([rect(0, 0, w, h / 2, 0, fill=d.lin([(0, "#ff5a4a"), (1, "#a81e1e")], 0, 0, 0, 1)),
                 rect(0, h / 2, w, h / 2, 0, fill=d.lin([(0, "#1e5ab8"), (1, "#3a8cff")], 0, 0, 0, 1))],
                clip_path=clip))
    d.add(rect(10, 10, w - 20, h - 24, 60, fill="none", stroke="#ffd84a", stroke_width=12))
    d.add(rect(34, 34, w - 68, h - 72, 42, fill="none", stroke=WHITE, stroke_width=3, opacity="0.35"))
    # score slots, the top one turned to face the player at the top end
    d.add(slot(d, 200, 300, w - 400, 160))
    d.add(slot(d, 200, h - 24 - 300 - 160, w - 400, 160))
    d.add(rect(40, h / 2 - 16, w - 80, 20, 10, fill="#ffd84a", opacity="0.9"))
    d.add(circle(w / 2, h / 2 - 6, 100, fill=INK, stroke="#ffd84a", stroke_width=10))
    d.add(big_text(d, w / 2, h / 2 + 30, "VS", 100, fill=gold_fill(d), sw=10))
    return d


def result_word(word, col, motif):
    """WIN: 768x384 (2:1); DRAW: 784x280 (2.8:1)."""
    if motif == "win":
        w, h = 768, 384
    else:
        w, h = 784, 280
    d = Doc(w, h)
    g = d.glow(6)
    cy = h / 2
    bh = 150 if motif == "win" else 130
    d.add(ellipse(w / 2, cy, w * 0.48, h * 0.47, fill=d.rad([(0, lighten(col, 0.5), 0.7), (1, col, 0)])))
    # ribbon
    d.add(poly([(20, cy - 50), (110, cy - 60), (110, cy + 70), (20, cy + 60), (60, cy + 5)], fill=darken(col, 0.35)))
    d.add(poly([(w - 20, cy - 50), (w - 110, cy - 60), (w - 110, cy + 70), (w - 20, cy + 60), (w - 60, cy + 5)],
               fill=darken(col, 0.35)))
    d.add(rect(90, cy - bh / 2, w - 180, bh, 30, fill=d.lin([(0, lighten(col, 0.2)), (1, darken(col, 0.25))],
                                                           0, 0, 0, 1), stroke=INK, stroke_width=8))
    for x in (150, w - 150):
        d.add(robot_badge(d, x, cy + 6, 40, col))
    size = 124 if motif == "win" else 100
    d.add(big_text(d, w / 2, cy + size * 0.36, word, size, fill=gold_fill(d), sw=18, inner="#fff6c0"))
    if motif == "win":
        stars = ((110, 60, 24), (w - 110, 60, 24), (w / 2, 44, 30), (250, 340, 16), (w - 250, 340, 16))
    else:
        stars = ((w / 2, 30, 20), (240, 250, 12), (w - 240, 250, 12))
    for x, y, r in stars:
        d.add(poly(star(x, y, r, r * 0.45, 5), fill="#ffe36b", filter=g))
    return d


def robot_badge(d, cx, cy, r, col):
    return group([
        circle(cx, cy, r + 6, fill=INK),
        circle(cx, cy, r, fill=d.rad([(0, "#ffffff"), (1, "#b8c4d0")], 0.5, 0.5, 0.6, 0.35, 0.3)),
        path(arc_band(cx, cy, r * 0.45, r * 0.8, 25, 155), fill=INK),
        path(arc_band(cx, cy, r * 0.52, r * 0.72, 35, 145), fill=lighten(col, 0.3)),
        line(cx, cy - r, cx, cy - r - 18, stroke=INK, stroke_width=6),
        circle(cx, cy - r - 20, 8, fill="#ffd84a", stroke=INK, stroke_width=3)])


def deco_bar():
    """White, tinted in code; 1024x35 (drawn 760x26)."""
    w, h = 1024, 35
    d = Doc(w, h)
    m = h / 2.0
    d.add(poly([(0, m), (40, 7), (w - 40, 7), (w, m), (w - 40, h - 7), (40, h - 7)], fill=WHITE))
    d.add(poly([(w / 2 - 44, m), (w / 2, 0), (w / 2 + 44, m), (w / 2, h)], fill=WHITE))
    for x in (200, w - 200):
        d.add(poly([(x - 24, m), (x, 2), (x + 24, m), (x, h - 2)], fill=WHITE))
    return d


def new_highscore(lang="en"):
    w, h = 512, 320
    d = Doc(w, h)
    g = d.glow(6)
    d.add(poly(star(w / 2, 140, 150, 110, 18), fill=d.rad([(0, "#fff6a0"), (1, "#ff9a1a")]), stroke="#7a3a00",
               stroke_width=6, stroke_linejoin="round", filter=g))
    if lang == "kr":
        # Hangul runs wider than the Latin caps: a notch smaller to stay inside the burst
        d.add(big_text(d, w / 2, 166, "신기록!", 76, fill="#ff3a3a", sw=13, inner=WHITE))
    else:
        d.add(big_text(d, w / 2, 168, "NEW!", 92, fill="#ff3a3a", sw=14, inner=WHITE))
    d.add(rect(40, 220, w - 80, 76, 38, fill=d.lin([(0, "#ff5a4a"), (1, "#b81e1e")], 0, 0, 0, 1), stroke=INK,
               stroke_width=6))
    d.add(big_text(d, w / 2, 274, "최고 점수" if lang == "kr" else "HIGH SCORE", 50, fill=WHITE, sw=8))
    return d


# ================================================================ digits and words

def digit(ch):
    w, h = 96, 128
    d = Doc(w, h)
    d.add(big_text(d, w / 2, 110, ch, 124, fill=gold_fill(d), sw=16, inner="#fff6c0"))
    return d


def plus():
    w, h = 96, 128
    d = Doc(w, h)
    shape = (rect(34, 30, 28, 76, 8, stroke_width=0) + rect(10, 54, 76, 28, 8, stroke_width=0))
    d.add(group(shape, fill="#000", stroke="#000", stroke_width=20, opacity="0.35", transform="translate(0 8)",
                stroke_linejoin="round"))
    d.add(group(shape, fill=INK, stroke=INK, stroke_width=18, stroke_linejoin="round"))
    d.add(group(shape, fill=gold_fill(d)))
    return d


def gold_word(word, w):
    h = 128
    d = Doc(w, h)
    d.add(big_text(d, w / 2, 100, word, 96, fill=gold_fill(d), sw=15, inner="#fff6c0"))
    return d


def title(lang):
    w, h = 1024, 512
    d = Doc(w, h)
    g = d.glow(10)
    d.add(ellipse(w / 2, h / 2, 500, 230, fill=d.rad([(0, "#7fd8ff", 0.45), (1, "#7fd8ff", 0)])))
    # hook chain swooping under the words
    chain = []
    for k in range(22):
        t = k / 21.0
        x = 110 + t * 800
        y = 430 - 60 * (1 - (2 * t - 1) ** 2)
        chain.append(ellipse(x, y, 16, 10, fill="none", stroke="#2a3440", stroke_width=9,
                             transform="rotate(%d %.1f %.1f)" % (-20 + 40 * t, x, y)))
        chain.append(ellipse(x, y, 16, 10, fill="none", stroke="#c8d2de", stroke_width=5,
                             transform="rotate(%d %.1f %.1f)" % (-20 + 40 * t, x, y)))
    d.add(group(chain))
    hand = gen_robots.hand_group(d, gen_robots.SKINS[0])
    d.add(group(hand, transform="translate(918 424) rotate(-100) scale(0.62) translate(-128 -20)"))
    fill = d.lin([(0, "#fff6c0"), (0.3, "#ffd84a"), (0.65, "#ff8a1a"), (1, "#e0401a")], 0, 0, 0, 1)
    if lang == "kr":
        d.add(big_text(d, w / 2, 250, "조르보", 220, fill=fill, sw=30, inner=WHITE, transform="rotate(-3 512 200)"))
        d.add(rect(w / 2 - 180, 290, 360, 130, 40, fill=d.lin([(0, "#ff5a4a"), (1, "#a81e1e")], 0, 0, 0, 1),
                   stroke=INK, stroke_width=10, transform="rotate(-3 512 350)"))
        d.add(big_text(d, w / 2, 392, "대결", 110, fill=WHITE, sw=16, transform="rotate(-3 512 350)"))
    else:
        d.add(big_text(d, w / 2, 250, "ZORBO", 230, fill=fill, sw=30, inner=WHITE, transform="rotate(-3 512 200)"))
        d.add(rect(w / 2 - 190, 290, 380, 130, 40, fill=d.lin([(0, "#ff5a4a"), (1, "#a81e1e")], 0, 0, 0, 1),
                   stroke=INK, stroke_width=10, transform="rotate(-3 512 350)"))
        d.add(big_text(d, w / 2, 392, "DUEL", 120, fill=WHITE, sw=16, transform="rotate(-3 512 350)"))
    for x, y, r in ((90, 90, 26), (930, 80, 30), (160, 300, 16), (870, 230, 18)):
        d.add(poly(star(x, y, r, r * 0.3, 4), fill=WHITE, filter=g))
    return d


def rate_window(question=None):
    w, h = 900, 640
    d = Doc(w, h)
    d.add(rect(10, 22, w - 20, h - 30, 56, fill="#000", opacity="0.4", filter=d.blur(8)))
    d.add(rect(10, 10, w - 20, h - 30, 56, fill=d.lin([(0, "#ffffff"), (1, "#dfe8f2")], 0, 0, 0, 1), stroke="#3a4a66",
               stroke_width=10))
    d.add(rect(10, 10, w - 20, 130, 56, fill=d.lin([(0, "#5aa0ff"), (1, "#2f6ad0")], 0, 0, 0, 1)))
    d.add(rect(10, 90, w - 20, 50, 0, fill="#2f6ad0"))
    d.add(rect(10, 10, w - 20, h - 30, 56, fill="none", stroke="#3a4a66", stroke_width=10))
    d.add(robot_badge(d, w / 2, 150, 70, "#5aa0ff"))
    # a heart on the robot's visor
    d.add(path("M450,176 C430,158 416,176 432,190 L450,206 L468,190 C484,176 470,158 450,176 Z", fill="#ff4a6a"))
    for k in range(5):
        x = w / 2 + (k - 2) * 130
        d.add(poly(star(x, 300, 56, 24, 5), fill=gold_fill(d), stroke="#7a4a00", stroke_width=6,
                   stroke_linejoin="round"))
    if question:
        d.add(text(w / 2, 430, question, 46, fill="#283450"))
    return d


def word_button(word, col, lang):
    w, h = 320, 128
    d = Doc(w, h)
    d.add(rect(6, 12, w - 12, h - 16, 52, fill="#000", opacity="0.35", filter=d.blur(4)))
    d.add(rect(6, 6, w - 12, h - 16, 52, fill=INK))
    d.add(rect(14, 12, w - 28, h - 30, 44, fill=d.lin([(0, lighten(col, 0.3)), (1, darken(col, 0.2))], 0, 0, 0, 1)))
    d.add(rect(30, 18, w - 60, 30, 15, fill=WHITE, opacity="0.25"))
    size = 64 if lang == "en" else 60
    d.add(big_text(d, w / 2, 80, word, size, fill=WHITE, sw=10))
    return d


def app_icon():
    d = Doc(256, 256)
    d.add(rect(0, 0, 256, 256, 56, fill=d.rad([(0, "#7fd8ff"), (0.7, "#2f7de1"), (1, "#163a7a")], 0.5, 0.4, 0.7)))
    d.add(circle(128, 150, 96, fill="#ffffff", opacity="0.12"))
    body = gen_robots.body_svg(gen_robots.SKINS[0])
    d.defs.extend(body.defs)
    d.add(group(body.body, transform="translate(128 136) scale(1.08) translate(-128 -124)"))
    d.add(rect(4, 4, 248, 248, 52, fill="none", stroke=WHITE, stroke_width=6, opacity="0.6"))
    return d


def ad_card(lang="en"):
    w, h = 720, 1280
    d = Doc(w, h)
    d.add(rect(0, 0, w, h, 48, fill=d.lin([(0, "#1e2a4a"), (0.5, "#2a3a66"), (1, "#0e1424")], 0, 0, 0, 1)))
    # arena glimpse
    d.add(circle(w / 2, 720, 330, fill=d.rad([(0, "#4a5668"), (1, "#1d232d")]), stroke="#8fe8ff", stroke_width=8))
    d.add(circle(w / 2, 720, 250, fill="none", stroke="#8fe8ff", stroke_width=4, opacity="0.6"))
    d.add(circle(w / 2, 720, 80, fill="none", stroke="#ffd84a", stroke_width=6, opacity="0.8"))
    for sid, y, rot in (("cromared", 500, 180), ("cromablue", 940, 0)):
        s = gen_robots.SKINS[gen_robots.IDS.index(sid)]
        b = gen_robots.body_svg(s)
        d.defs.extend(b.defs)
        d.add(group(b.body, transform="translate(%d %d) rotate(%d) scale(1.25) translate(-128 -124)" % (w / 2, y, rot)))
    # a hook flying between them
    for k in range(6):
        d.add(ellipse(w / 2 + 4, 620 + k * 26, 8, 12, fill="none", stroke="#c8d2de", stroke_width=5))
    t = title(lang)
    d.defs.extend(t.defs)
    d.add(group(t.body, transform="translate(20 30) scale(0.66)"))
    line, button = ("친구와 함께 대결하세요!", "지금 플레이") if lang == "kr" else ("PLAY WITH A FRIEND!", "PLAY NOW")
    d.add(big_text(d, w / 2, 1130, line, 52, fill=WHITE, sw=8))
    d.add(rect(w / 2 - 200, 1160, 400, 90, 45, fill=d.lin([(0, "#6ae07a"), (1, "#2bb24c")], 0, 0, 0, 1), stroke=INK,
               stroke_width=8))
    d.add(big_text(d, w / 2, 1222, button, 52, fill=WHITE, sw=8))
    d.add(rect(4, 4, w - 8, h - 8, 44, fill="none", stroke="#ffd84a", stroke_width=8))
    return d


def main(out):
    ui = out + "/ui/"
    for name in BTN_COLOURS:
        if name in WIDE:
            wide_button(name).save(ui + "btn_%s.svg" % name)
        elif name in PILL:
            pill_button(name).save(ui + "btn_%s.svg" % name)
        else:
            round_button(name).save(ui + "btn_%s.svg" % name)
    off_mark().save(ui + "off_mark.svg")
    panel(False).save(ui + "panel.svg")
    panel(True).save(ui + "panel_dark.svg")
    cool_face("#ff7a1a").save(ui + "cool_hook.svg")
    cool_face("#00b4d8").save(ui + "cool_flash.svg")
    result_card_pvp().save(ui + "result_card_pvp.svg")
    result_card_pvc().save(ui + "result_card_pvc.svg")
    result_word("WIN", "#e0403a", "win").save(ui + "result_red_win.svg")
    result_word("WIN", "#2f7de1", "win").save(ui + "result_blue_win.svg")
    result_word("DRAW", "#e0403a", "draw").save(ui + "result_draw_red.svg")
    result_word("DRAW", "#2f7de1", "draw").save(ui + "result_draw_blue.svg")
    deco_bar().save(ui + "result_deco_bar.svg")
    new_highscore().save(ui + "new_highscore.svg")
    for i in range(10):
        digit(str(i)).save(ui + "digits/%d.svg" % i)
    plus().save(ui + "digits/plus.svg")
    gold_word("골드", 224).save(ui + "gold_kr.svg")
    gold_word("GOLD", 288).save(ui + "gold_en.svg")
    title("kr").save(ui + "title_kr.svg")
    title("en").save(ui + "title_en.svg")
    rate_window().save(ui + "rate_window.svg")
    word_button("예", "#2bb24c", "kr").save(ui + "yes_kr.svg")
    word_button("YES", "#2bb24c", "en").save(ui + "yes_en.svg")
    word_button("아니요", "#e0403a", "kr").save(ui + "no_kr.svg")
    word_button("NO", "#e0403a", "en").save(ui + "no_en.svg")
    app_icon().save(ui + "icon.svg")
    ad_card().save(ui + "ad_card.svg")
    # Korean twins, made last so the earlier pictures keep their SVG ids
    result_word("승리", "#e0403a", "win").save(ui + "result_red_win_kr.svg")
    result_word("승리", "#2f7de1", "win").save(ui + "result_blue_win_kr.svg")
    result_word("무승부", "#e0403a", "draw").save(ui + "result_draw_red_kr.svg")
    result_word("무승부", "#2f7de1", "draw").save(ui + "result_draw_blue_kr.svg")
    new_highscore("kr").save(ui + "new_highscore_kr.svg")
    # the rate prompt asks in words of its language
    rate_window("게임이 재미있나요? 평가해 주세요!").save(ui + "rate_window_kr.svg")
    rate_window("ENJOYING IT? PLEASE RATE US!").save(ui + "rate_window_en.svg")
    # the shop's pictures, after all the others for the same reason
    shop_main(ui)
    trophy_main(ui)
    # the house ad in Korean, last for the same reason
    ad_card("kr").save(ui + "ad_card_kr.svg")


# ================================================================ shop

def plain_pill(col, w, h, mark=None):
    """A pill without words (the game sets the label on top); `mark` puts a
    small icon at its left end."""
    d = Doc(w, h)
    r = (h - 16) / 2
    d.add(rect(6, 12, w - 12, h - 16, r, fill="#000", opacity="0.3", filter=d.blur(3)))
    d.add(rect(6, 6, w - 12, h - 16, r, fill=INK))
    d.add(rect(12, 11, w - 24, h - 27, (h - 27) / 2, fill=d.lin([(0, lighten(col, 0.3)), (0.55, col),
                                                                   (1, darken(col, 0.3))], 0, 0, 0, 1)))
    d.add(rect(30, 16, w - 60, (h - 27) * 0.3, (h - 27) * 0.15, fill=WHITE, opacity="0.22"))
    if mark:
        s = (h - 30) / 256.0
        d.add(group(icon_shadowed(d, mark(d)), transform="translate(%d %d) scale(%.3f) translate(-128 -128)"
                    % (h * 0.55, (h - 6) / 2, s)))
    return d


def play_mark(d):
    return poly([(86, 60), (200, 128), (86, 196)], stroke_width=10, stroke_linejoin="round")


def coin_icon():
    d = Doc(128, 128)
    d.add(circle(64, 68, 56, fill="#000", opacity="0.3", filter=d.blur(3)))
    d.add(coin(d, 64, 62, 54))
    return d


def shop_card():
    """Background of one skin card, 680x400 (the scene draws it at half size)."""
    w, h = 680, 400
    d = Doc(w, h)
    d.add(rect(8, 14, w - 16, h - 20, 40, fill="#000", opacity="0.4", filter=d.blur(5)))
    d.add(rect(8, 8, w - 16, h - 20, 40, fill=d.lin([(0, "#2c3a60"), (1, "#161d34")], 0, 0, 0, 1),
               stroke="#6a7fb0", stroke_width=6))
    d.add(rect(22, 22, w - 44, h - 48, 30, fill="none", stroke=WHITE, stroke_width=2, opacity="0.15"))
    d.add(rect(34, 96, 228, 228, 28, fill="#0c1222", opacity="0.6"))
    return d


def shop_bar(w, h):
    """Dark strip behind the shop's header and totals."""
    d = Doc(w, h)
    d.add(rect(4, 4, w - 8, h - 8, 36, fill="#0f1528", opacity="0.92", stroke="#ffd84a", stroke_width=5))
    d.add(rect(16, 16, w - 32, h - 32, 26, fill="none", stroke=WHITE, stroke_width=2, opacity="0.14"))
    return d


def shop_main(ui):
    plain_pill("#f0a500", 340, 140).save(ui + "btn_buy.svg")
    plain_pill("#5c6b80", 340, 140).save(ui + "bought.svg")
    plain_pill("#2bb24c", 480, 140, play_mark).save(ui + "btn_watch_ad.svg")
    plain_pill("#2f7de1", 480, 140).save(ui + "btn_wide.svg")
    coin_icon().save(ui + "coin.svg")
    shop_card().save(ui + "shop_card.svg")
    shop_bar(1040, 170).save(ui + "shop_header.svg")
    shop_bar(1040, 256).save(ui + "shop_footer.svg")


# ================================================================ trophies

# The five score trophies, lowest first: the metal of the badge and the cup,
# and what crowns it. Each shows as many stars as its rank.
TROPHIES = [
    ("bronze", ("#f6c08a", "#cd7f32", "#7a4410"), None),
    ("bronze_master", ("#f6c08a", "#cd7f32", "#7a4410"), "laurel"),
    ("gold", ("#fff6c0", "#ffc21a", "#9a6200"), "laurel"),
    ("platinum", ("#ffffff", "#a9d8ee", "#3f6f8a"), "gem"),
    ("master", ("#f3d2ff", "#b052f0", "#4a1470"), "crown"),
]
LOCKED = ("#8a909a", "#5a606a", "#2c3038")


def cup_shapes(cx, cy, s, **kw):
    """A cup as plain shapes (bowl, handles, stem, foot) about s tall, centred
    on (cx, cy); fill and stroke come from the caller or the enclosing group."""
    top, bowl_bottom = cy - 0.5 * s, cy + 0.12 * s
    w = 0.36 * s
    bowl = ("M%.1f,%.1f L%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z"
            % (cx - w, top, cx + w, top, cx + w, bowl_bottom, cx, bowl_bottom + 0.04 * s,
               cx - w, bowl_bottom, cx - w, top))
    return (path(bowl, stroke_linejoin="round", **kw) +
            path(arc_band(cx - w, cy - 0.26 * s, 0.1 * s, 0.17 * s, 90, 270), **kw) +
            path(arc_band(cx + w, cy - 0.26 * s, 0.1 * s, 0.17 * s, -90, 90), **kw) +
            rect(cx - 0.06 * s, bowl_bottom, 0.12 * s, 0.2 * s, 0, **kw) +
            rect(cx - 0.24 * s, cy + 0.3 * s, 0.48 * s, 0.14 * s, 0.04 * s, **kw))


def laurel(d, cx, cy, r, col, edge):
    """Two leafy branches up the badge's sides."""
    out = []
    for side in (-1, 1):
        for k in range(6):
            # from beside the stars at the foot up to the cup's rim (angles run clockwise from +x)
            a = 138 + k * 17 if side < 0 else 42 - k * 17
            x, y = polar(cx, cy, r, a)
            rot = a + side * 20
            out.append(ellipse(x, y, 9, 20, fill=col, stroke=edge, stroke_width=2.5,
                               transform="rotate(%.1f %.1f %.1f)" % (rot, x, y)))
    return "".join(out)


def padlock(d, cx, cy, s):
    return group([
        path(arc_band(cx, cy - 0.1 * s, 0.22 * s, 0.34 * s, 180, 360), fill="#c8ced8", stroke=INK,
             stroke_width=5),
        rect(cx - 0.46 * s, cy - 0.12 * s, 0.92 * s, 0.7 * s, 0.12 * s, fill=d.lin([(0, "#e8edf4"), (1, "#9aa4b4")]),
             stroke=INK, stroke_width=6),
        circle(cx, cy + 0.16 * s, 0.1 * s, fill=INK),
        rect(cx - 0.04 * s, cy + 0.18 * s, 0.08 * s, 0.22 * s, 0.03 * s, fill=INK)])


def trophy_badge(rank, metal, crown, locked):
    """256x256: a round badge of the trophy's metal with its cup, its crown and
    `rank` stars; locked, the same in dull grey with a padlock over it."""
    d = Doc(256, 256)
    light, mid, dark = LOCKED if locked else metal
    cx, cy = 128, 128
    d.add(circle(cx, cy + 6, 120, fill="#000", opacity="0.3", filter=d.blur(4)))
    d.add(circle(cx, cy, 120, fill=INK))
    d.add(circle(cx, cy, 112, fill=d.rad([(0, lighten(mid, 0.25)), (0.75, mid), (1, dark)], 0.5, 0.4, 0.6)))
    d.add(circle(cx, cy, 96, fill=d.rad([(0, "#2a3658"), (1, "#121a30")] if not locked else
                                        [(0, "#3a3e46"), (1, "#1e2126")])))
    if not locked:
        d.add(circle(cx, cy - 10, 80, fill=d.rad([(0, light, 0.55), (1, light, 0)])))
    if crown == "laurel":
        d.add(laurel(d, cx, cy + 4, 82, mid, dark))
    cup_fill = d.lin([(0, light), (0.45, mid), (1, dark)], 0, 0, 0, 1)
    d.add(group(cup_shapes(cx, cy + 4, 120), fill=cup_fill, stroke=dark, stroke_width=5))
    if crown == "gem":
        d.add(poly([(cx, cy - 46), (cx + 16, cy - 30), (cx, cy - 10), (cx - 16, cy - 30)],
                   fill="#8fe8ff" if not locked else light, stroke=dark, stroke_width=4, stroke_linejoin="round"))
    elif crown == "crown":
        d.add(poly([(cx - 34, cy - 62), (cx - 34, cy - 92), (cx - 17, cy - 74), (cx, cy - 100), (cx + 17, cy - 74),
                    (cx + 34, cy - 92), (cx + 34, cy - 62)], fill=d.lin([(0, "#fff6c0"), (1, "#ffb800")])
                   if not locked else light, stroke=INK, stroke_width=5, stroke_linejoin="round"))
    else:
        d.add(poly(star(cx, cy - 32, 18, 8, 5), fill=WHITE, opacity="0.85" if not locked else "0.35"))
    # the rank in stars along the foot of the ring
    for k in range(rank):
        a = 90 + (k - (rank - 1) / 2.0) * 17
        x, y = polar(cx, cy, 104, a)
        d.add(poly(star(x, y, 12, 5.5, 5), fill="#ffe36b" if not locked else "#9aa0aa", stroke=INK,
                   stroke_width=2.5, stroke_linejoin="round"))
    if locked:
        d.add(circle(cx, cy, 112, fill="#0a0d14", opacity="0.35"))
        d.add(padlock(d, cx + 62, cy + 50, 64))
    return d


def trophy_row(locked):
    """Background of one trophy's row in the room, 1000x200."""
    w, h = 1000, 200
    d = Doc(w, h)
    d.add(rect(6, 12, w - 12, h - 16, 36, fill="#000", opacity="0.4", filter=d.blur(5)))
    if locked:
        d.add(rect(6, 6, w - 12, h - 16, 36, fill=d.lin([(0, "#22283a"), (1, "#151a28")], 0, 0, 0, 1),
                   stroke="#4a5470", stroke_width=5))
    else:
        d.add(rect(6, 6, w - 12, h - 16, 36, fill=d.lin([(0, "#34447a"), (1, "#1a2344")], 0, 0, 0, 1),
                   stroke="#ffd84a", stroke_width=6))
        d.add(ellipse(110, (h - 10) / 2, 120, 90, fill=d.rad([(0, "#ffd84a", 0.3), (1, "#ffd84a", 0)])))
    d.add(rect(18, 18, w - 36, h - 40, 26, fill="none", stroke=WHITE, stroke_width=2, opacity="0.14"))
    return d


def reached_mark():
    """128x128: the check that marks a trophy reached."""
    d = Doc(128, 128)
    d.add(circle(64, 68, 54, fill="#000", opacity="0.3", filter=d.blur(3)))
    d.add(circle(64, 64, 54, fill=INK))
    d.add(circle(64, 64, 48, fill=d.rad([(0, "#6ae07a"), (1, "#1f8a3a")], 0.5, 0.4, 0.6)))
    d.add(polyline([(38, 66), (56, 84), (90, 46)], fill="none", stroke=WHITE, stroke_width=14, stroke_linecap="round",
                   stroke_linejoin="round"))
    return d


def new_trophy_band():
    """660x260: the result card's band behind a trophy reached there, a glow
    at its left where the trophy's picture sits."""
    w, h = 660, 260
    d = Doc(w, h)
    d.add(rect(4, 4, w - 8, h - 8, 60, fill="#000", opacity="0.35", stroke="#ffd84a", stroke_width=5,
               stroke_opacity="0.8"))
    d.add(circle(130, h / 2, 124, fill=d.rad([(0, "#ffd84a", 0.55), (0.6, "#ffb800", 0.18), (1, "#ffb800", 0)])))
    # a burst of thin rays out of the picture's rim
    for k in range(16):
        a = k * 22.5 + 11.25
        x1, y1 = polar(130, h / 2, 124, a)
        x2, y2 = polar(130, h / 2, 94, a + 5)
        x3, y3 = polar(130, h / 2, 94, a - 5)
        d.add(poly([(x1, y1), (x2, y2), (x3, y3)], fill="#ffe36b", opacity="0.5"))
    for x, y, r in ((250, 40, 12), (230, 222, 9), (40, 60, 10)):
        d.add(poly(star(x, y, r, r * 0.45, 5), fill="#ffe36b"))
    return d


def trophy_main(ui):
    round_button("trophies", "#e6a817").save(ui + "btn_trophies.svg")
    for i, (name, metal, crown) in enumerate(TROPHIES):
        trophy_badge(i + 1, metal, crown, False).save(ui + "trophies/%d.svg" % (i + 1))
        trophy_badge(i + 1, metal, crown, True).save(ui + "trophies/%d_locked.svg" % (i + 1))
    trophy_row(False).save(ui + "trophy_row.svg")
    trophy_row(True).save(ui + "trophy_row_locked.svg")
    shop_bar(1040, 560).save(ui + "records_panel.svg")
    reached_mark().save(ui + "trophy_reached.svg")
    new_trophy_band().save(ui + "new_trophy_band.svg")


if __name__ == "__main__":
    main(sys.argv[1])
