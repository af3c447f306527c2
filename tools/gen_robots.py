#!/usr/bin/python3
"""Robot skins: body, arm, cable, hand, dead body, shop portrait, siren overlays.

Top-down view, the robot's front (visor, arm, hook) at the image's bottom.
Writes SVG files under OUT/robots/<id>/ ; build_assets.sh renders them.

Layout of the parts (all 256x256 unless noted):
  body.png   hull centre at (128,124), about 200 px across the treads
  arm.png    hook launcher; shoulder at the image centre, muzzle (cable exit) at
             the bottom edge, the upper half meant to sit under the body
  cable.png  32x256, tiles seamlessly along y
  hand.png   open claw; wrist at the top centre, grabbing centre at (128,140)
  dead.png   the body burnt out, dimmed, with smoke
  preview.png 512x512 portrait
  siren_on.png / siren_off.png   256x128: the light bar, framing a 1.3 x 0.65 unit box
             centred 0.55 units behind the body centre (body = 3 units wide)
"""

import math
import random
import sys

import skin_table

from svglib import (Doc, arc_band, bolt, circle, darken, ellipse, group, hexagon,
                    lighten, line, mix, path, poly, polar, polyline, rect, star)

CX, CY = 128.0, 124.0      # hull centre
HR = 68.0                  # hull radius
HX, HY, HDR = 128.0, 140.0, 34.0   # head
# The police light bar sits 0.55 body-units (of 3 per 256 px) behind the centre;
# the siren overlays frame a 1.3 x 0.65 unit box around it.
SIREN_Y = 128.0 - 0.55 * 256 / 3
SIREN_BOX = (1.3 * 256 / 3, 0.65 * 256 / 3)


def S(id, **kw):
    base = dict(id=id, hull="#dfe5ec", trim="#ff8a1f", head=None, visor="#37e0ff",
                pod="#3b4350", metal="#9aa5b1", frame="round", marks=[], acc=[],
                hand="claw", cable="chain", visor_style="band", bg="#bfe6ff",
                chrome=False, gloss=False)
    base.update(kw)
    if base["head"] is None:
        base["head"] = base["hull"]
    return base


# Catalogue order: index = skin number.
SKINS = [
    S("basic", hull="#e6ebf0", trim="#ff8a1f", visor="#37e0ff", marks=["stripe", "rivets"],
      acc=["antenna"], bg="#cfe9ff"),
    S("cromablack", hull="#2a2d33", trim="#c9d3dd", head="#1c1e22", visor="#ff3b3b",
      pod="#15171a", metal="#5a616b", marks=["chroma"], gloss=True, bg="#b9bcc4"),
    S("cromablue", hull="#2f7de1", trim="#e8f4ff", head="#2a6cc4", visor="#a8fff4",
      pod="#1d3557", metal="#8fb3d9", marks=["chroma"], gloss=True, bg="#bcdcff"),
    S("cromapurple", hull="#8a4fd8", trim="#ffb0f0", head="#7440bd", visor="#ffe36b",
      pod="#3a2360", metal="#b89ad9", marks=["chroma"], gloss=True, bg="#e1ccff"),
    S("cromared", hull="#d8333a", trim="#ffd23f", head="#b8262d", visor="#fff3a0",
      pod="#4a1518", metal="#c98a8d", marks=["chroma"], gloss=True, bg="#ffd0cc"),
    S("nuke", hull="#7b8a3a", trim="#ffd400", head="#6b7832", visor="#b6ff3b",
      pod="#3a3f24", metal="#8d8f7a", marks=["hazard", "radiation"], acc=["bombs"],
      hand="bomb", bg="#e6f0b0"),
    S("nuke_deathmetal", hull="#1e1e22", trim="#c8c8c8", head="#111114", visor="#ff2020",
      pod="#0c0c0e", metal="#777777", marks=["skull"], acc=["spikes", "shoulder_spikes"],
      hand="spike", visor_style="slit", bg="#d4c4c4"),
    S("clockwork", hull="#c8963e", trim="#7a4a1c", head="#b58332", visor="#ffc34d",
      pod="#5a3b1e", metal="#b08a4a", marks=["gears", "rivets"], acc=["gauge", "pipes"],
      visor_style="goggles", cable="braid", hand="brass", bg="#f3dfb8"),
    S("clockwork_demon", hull="#6e1a1a", trim="#c8963e", head="#581313", visor="#ff7a00",
      pod="#2a0a0a", metal="#8a5a3a", marks=["rivets", "cracks_glow"], acc=["horns", "gauge"],
      visor_style="slit", cable="braid", hand="claw", bg="#f0c2b0"),
    S("circuit", hull="#e9eef3", trim="#bcc6d0", head="#f7f9fb", visor="#5ac8ff",
      pod="#aab4be", metal="#c6ced6", frame="humanoid", marks=["seams"], acc=["joints", "core"], chrome=True,
      visor_style="twin", bg="#d8e6f2"),
    S("circuit_megavolt", hull="#6d737b", trim="#3b4047", head="#5b6068", visor="#ff3030",
      pod="#2b2f34", metal="#8a9099", frame="humanoid", marks=["grill", "plates"],
      acc=["stacks"], visor_style="band", bg="#c9ccd1"),
    S("circuit_storm", hull="#1f4fa8", trim="#ffe14a", head="#1a428c", visor="#bff6ff",
      pod="#122a5a", metal="#6d8cc4", frame="humanoid", marks=["lightning"], acc=["storm"],
      cable="energy", visor_style="twin", bg="#b9c9f0"),
    S("police", hull="#24356b", trim="#ffffff", head="#1f2d5a", visor="#7fe0ff",
      pod="#161e38", metal="#8e98b0", marks=["police"], acc=["cap", "badge", "siren"],
      bg="#c7d3f2"),
    S("police_bulletproof", hull="#3c4148", trim="#1f2d5a", head="#2f3339", visor="#7fe0ff",
      pod="#1c1f23", metal="#6e757e", frame="heavy", marks=["plates", "police_band"],
      acc=["pauldrons", "badge", "siren", "helmet"], bg="#c6ccd4"),
    S("chicken2017", hull="#fbfbf4", trim="#e53030", head="#ffffff", visor="#202020",
      pod="#f2b632", metal="#d9c7a0", frame="chicken", marks=["feathers"],
      acc=["comb", "beak"], hand="foot", cable="rope", visor_style="chicken", bg="#fff2c4"),
    S("dezudoz", hull="#1f6f73", trim="#e2b84a", head="#1a5d60", visor="#5cfff0",
      pod="#12393b", metal="#b39546", marks=["honeycomb"], acc=["crystals"], hand="crystal",
      cable="energy_teal", bg="#bff0e8"),
    S("captain", hull="#f4f4f0", trim="#1f3a6b", head="#f4f4f0", visor="#49b8ff",
      pod="#1f3a6b", metal="#a58a5a", marks=["sailor"], acc=["captain_hat", "lifering"],
      hand="anchor", cable="rope", bg="#cbe8ff"),
    S("desert", hull="#cfb27a", trim="#8a6b3a", head="#c2a26a", visor="#ffb84a",
      pod="#6b5533", metal="#a08a64", marks=["camo"], acc=["goggles", "scarf"],
      bg="#f6e3bd"),
    S("seal", hull="#1a2a44", trim="#ffb400", head="#c08a3a", visor="#9fe8ff",
      pod="#0e1726", metal="#9aa5b1", marks=["wetsuit"], acc=["tanks"],
      visor_style="porthole", hand="claw", bg="#b8d8f0"),
    S("boss", hull="#5a2b8c", trim="#ffcc33", head="#4a2278", visor="#ff4fd8",
      pod="#2a143f", metal="#caa84a", frame="boss", marks=["rivets", "boss_trim"],
      acc=["cape", "crown"], visor_style="mono", bg="#e4ccff"),
    S("marine", hull="#3d5a3a", trim="#c8a040", head="#334d31", visor="#ff5030",
      pod="#1f2d1e", metal="#7f8a70", frame="heavy", marks=["plates", "rivets"],
      acc=["pauldrons", "grille", "backpack"], visor_style="twin", bg="#cfdcc4"),
    S("legendaryzorovu", hull="#2a1410", trim="#ff7a1a", head="#1f0d0a", visor="#ffdf4a",
      pod="#140806", metal="#6a4a3a", marks=["flames", "cracks_glow"], acc=["wings", "horns"],
      hand="flame", cable="flame", visor_style="slit", bg="#ffd0a0"),
]

IDS = [s["id"] for s in SKINS]
# The art follows the game's skin table row for row.
if IDS != skin_table.ids():
    raise SystemExit("gen_robots.py: the art's skins %s differ from the skin table's %s "
                     "(src/profile/skin_table.h); a new skin is appended to both"
                     % (IDS, skin_table.ids()))


# ================================================================ helpers

def hull_fill(d, s):
    c = s["hull"]
    if s["chrome"]:
        return d.lin([(0, "#ffffff"), (0.25, c), (0.48, darken(c, 0.28)), (0.52, lighten(c, 0.2)),
                      (0.8, c), (1, darken(c, 0.35))], 0, 0, 1, 1)
    return d.rad([(0, lighten(c, 0.38)), (0.55, c), (1, darken(c, 0.38))], 0.5, 0.5, 0.62, 0.36, 0.3)


def head_fill(d, s):
    c = s["head"]
    if s["chrome"]:
        return d.rad([(0, "#ffffff"), (0.4, c), (0.85, darken(c, 0.25)), (1, darken(c, 0.45))],
                     0.5, 0.5, 0.6, 0.35, 0.28)
    return d.rad([(0, lighten(c, 0.45)), (0.5, c), (1, darken(c, 0.42))], 0.5, 0.5, 0.6, 0.36, 0.28)


def metal_fill(d, c, horizontal=True):
    if horizontal:
        return d.lin([(0, darken(c, 0.45)), (0.3, lighten(c, 0.35)), (0.55, c), (1, darken(c, 0.5))], 0, 0, 1, 0)
    return d.lin([(0, darken(c, 0.45)), (0.3, lighten(c, 0.35)), (0.55, c), (1, darken(c, 0.5))], 0, 0, 0, 1)


def outline(s):
    return darken(s["pod"], 0.35)


def hull_shape(s):
    """Path of the hull outline for the frame type."""
    f = s["frame"]
    if f == "humanoid":
        # wide shoulders, narrow waist toward the back
        return ("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f "
                "C%.1f,%.1f %.1f,%.1f %.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" % (
                    40, 128, 40, 92, 80, 72, 128, 70,
                    176, 72, 216, 92, 216, 128,
                    216, 160, 180, 178, 128, 180,
                    76, 178, 40, 160, 40, 128))
    r = {"round": HR, "heavy": 74.0, "boss": 82.0, "chicken": 70.0}[f]
    return ("M%.1f,%.1f A%.1f,%.1f 0 1 1 %.1f,%.1f A%.1f,%.1f 0 1 1 %.1f,%.1f Z"
            % (CX - r, CY, r, r, CX + r, CY, r, r, CX - r, CY))


def hull_r(s):
    return {"round": HR, "heavy": 74.0, "boss": 82.0, "chicken": 70.0, "humanoid": 70.0}[s["frame"]]


# ================================================================ parts of the body

def shadow(d, s, scale=1.0):
    return ellipse(CX, CY + 10, 100 * scale, 88 * scale, fill="#000", opacity="0.28", filter=d.blur(7))


def pods(d, s):
    f = s["frame"]
    out = []
    if f == "humanoid":
        # two small tracked feet peeking out at the sides, under the shoulders
        for sx in (-1, 1):
            x = CX + sx * 70
            out.append(rect(x - 17, CY - 44, 34, 96, 14, fill=metal_fill(d, s["pod"]), stroke=outline(s),
                            stroke_width=3))
        return "".join(out)
    if f == "chicken":
        # orange chicken legs/feet at the sides and wings over them
        for sx in (-1, 1):
            x = CX + sx * 62
            toes = []
            for a in (70, 90, 110):
                p = polar(x, CY + 52, 30, a)
                toes.append(line(x, CY + 52, p[0], p[1], stroke=s["pod"], stroke_width=8, stroke_linecap="round"))
            out.append("".join(toes))
        return "".join(out)
    w, h = {"round": (32, 100), "heavy": (40, 112), "boss": (40, 118)}[f]
    off = {"round": 76, "heavy": 84, "boss": 90}[f]
    for sx in (-1, 1):
        x = CX + sx * off
        fill = metal_fill(d, s["pod"])
        out.append(rect(x - w / 2, CY - h / 2, w, h, 13, fill=fill, stroke=outline(s), stroke_width=3))
        # tread ridges
        for k in range(9):
            y = CY - h / 2 + 9 + k * (h - 18) / 8.0
            out.append(line(x - w / 2 + 4, y, x + w / 2 - 4, y, stroke=darken(s["pod"], 0.5),
                            stroke_width=3, stroke_linecap="round", opacity="0.8"))
        out.append(rect(x - w / 2 + 3, CY - h / 2 + 3, 6, h - 6, 3, fill="#fff", opacity="0.12"))
    return "".join(out)


def marks(d, s, clip):
    c = s["trim"]
    r = hull_r(s)
    out = []
    for m in s["marks"]:
        if m == "stripe":
            out.append(rect(CX - 14, CY - r, 28, 2 * r, 0, fill=c))
            out.append(rect(CX - 22, CY - r, 4, 2 * r, 0, fill=c, opacity="0.8"))
            out.append(rect(CX + 18, CY - r, 4, 2 * r, 0, fill=c, opacity="0.8"))
        elif m == "chroma":
            out.append(path(arc_band(CX, CY, r - 16, r - 9, 200, 340), fill=c, opacity="0.9"))
            out.append(path(arc_band(CX, CY, r - 16, r - 9, 20, 160), fill=c, opacity="0.5"))
            out.append(poly([(CX - r, CY - 30), (CX - r + 30, CY - r), (CX - r + 52, CY - r),
                             (CX - r, CY + 2)], fill="#fff", opacity="0.18"))
            for a in (200, 340):
                p = polar(CX, CY, r - 12.5, a)
                out.append(circle(p[0], p[1], 5, fill=lighten(c, 0.3)))
        elif m == "hazard":
            band = []
            for k in range(-6, 7):
                x = CX + k * 20
                band.append(poly([(x, CY - 64), (x + 10, CY - 64), (x - 4, CY - 40), (x - 14, CY - 40)],
                                 fill="#1a1a1a"))
            out.append(rect(CX - r, CY - 64, 2 * r, 24, 0, fill=c))
            out.append("".join(band))
        elif m == "radiation":
            ry = CY - 12
            out.append(circle(CX, ry, 22, fill=c, stroke="#1a1a1a", stroke_width=3))
            for a in (-90, 30, 150):
                out.append(path(arc_band(CX, ry, 5, 19, a - 30, a + 30), fill="#1a1a1a"))
            out.append(circle(CX, ry, 3.5, fill="#1a1a1a"))
        elif m == "skull":
            sy = CY - 40
            out.append(ellipse(CX, sy, 26, 23, fill="#f2efe6"))
            out.append(rect(CX - 14, sy + 14, 28, 16, 5, fill="#f2efe6"))
            for sx in (-1, 1):
                out.append(ellipse(CX + sx * 10, sy + 1, 7, 8, fill="#111"))
            out.append(poly([(CX, sy + 10), (CX - 4, sy + 17), (CX + 4, sy + 17)], fill="#111"))
            for k in range(-2, 3):
                out.append(line(CX + k * 5, sy + 21, CX + k * 5, sy + 29, stroke="#111", stroke_width=2))
            # crossed bones behind the back
            for sgn in (-1, 1):
                out.append(line(CX - 44, sy - 30 * sgn + 8, CX + 44, sy + 30 * sgn + 8, stroke="#f2efe6",
                                stroke_width=7, stroke_linecap="round", opacity="0.8"))
        elif m == "gears":
            out.append(gear(CX - 34, CY - 34, 18, 10, darken(s["hull"], 0.25), darken(s["hull"], 0.5)))
            out.append(gear(CX + 30, CY - 44, 13, 8, darken(s["hull"], 0.2), darken(s["hull"], 0.5)))
            out.append(gear(CX + 44, CY - 14, 9, 7, darken(s["hull"], 0.3), darken(s["hull"], 0.5)))
        elif m == "cracks_glow":
            g = d.glow(2.5)
            pts1 = [(CX - 60, CY - 20), (CX - 40, CY - 26), (CX - 30, CY - 10), (CX - 12, CY - 18)]
            pts2 = [(CX + 58, CY - 30), (CX + 40, CY - 40), (CX + 28, CY - 28), (CX + 14, CY - 44)]
            pts3 = [(CX - 10, CY - r + 4), (CX - 2, CY - 52), (CX + 8, CY - 56)]
            for pts in (pts1, pts2, pts3):
                out.append(polyline(pts, fill="none", stroke=s["trim"], stroke_width=3, filter=g,
                                    stroke_linejoin="round"))
        elif m == "seams":
            out.append(path("M60,110 Q128,96 196,110", fill="none", stroke=darken(s["hull"], 0.3), stroke_width=2))
            out.append(path("M70,150 Q128,164 186,150", fill="none", stroke=darken(s["hull"], 0.3), stroke_width=2))
            out.append(line(CX, 72, CX, 104, stroke=darken(s["hull"], 0.3), stroke_width=2))
        elif m == "grill":
            for k in range(7):
                y = CY - 50 + k * 7
                out.append(rect(CX - 30, y, 60, 4, 2, fill=darken(s["hull"], 0.45)))
            out.append(rect(CX - 34, CY - 54, 68, 54, 6, fill="none", stroke=lighten(s["hull"], 0.5), stroke_width=4))
        elif m == "plates":
            dc = darken(s["hull"], 0.4)
            out.append(path("M%d,%d L%d,%d" % (CX - r, CY - 20, CX + r, CY - 20), stroke=dc, stroke_width=3))
            out.append(path("M%d,%d L%d,%d" % (CX - 40, CY - r, CX - 40, CY - 20), stroke=dc, stroke_width=3))
            out.append(path("M%d,%d L%d,%d" % (CX + 40, CY - r, CX + 40, CY - 20), stroke=dc, stroke_width=3))
            for x, y in ((CX - 52, CY - 30), (CX + 52, CY - 30), (CX - 28, CY - 52), (CX + 28, CY - 52),
                         (CX, CY - 34)):
                out.append(circle(x, y, 3.4, fill=lighten(s["hull"], 0.35), stroke=dc, stroke_width=1.2))
        elif m == "police":
            out.append(rect(CX - r, CY - 30, 2 * r, 18, 0, fill="#ffffff"))
            for k in range(-8, 9):
                out.append(rect(CX + k * 12 - 3, CY - 30, 6, 18, 0, fill="#1f2d5a" if k % 2 else "#ffffff"))
        elif m == "police_band":
            out.append(rect(CX - r, CY - 26, 2 * r, 14, 0, fill="#1f2d5a"))
            for k in range(-8, 9):
                out.append(rect(CX + k * 14 - 4, CY - 26, 8, 14, 0, fill="#ffffff" if k % 2 else "#1f2d5a"))
        elif m == "feathers":
            fc = darken(s["hull"], 0.12)
            for row in range(5):
                y = CY - 62 + row * 20
                for k in range(-4, 5):
                    x = CX + k * 18 + (9 if row % 2 else 0)
                    out.append(path("M%.1f,%.1f q9,14 18,0" % (x - 9, y), fill="none", stroke=fc, stroke_width=2.4))
        elif m == "honeycomb":
            g = d.glow(1.5)
            hx = []
            for row in range(-5, 6):
                for col in range(-5, 6):
                    x = CX + col * 24 + (12 if row % 2 else 0)
                    y = CY + row * 20.8
                    hx.append(poly(hexagon(x, y, 13, 30), fill="none", stroke=s["trim"], stroke_width=1.8))
            out.append(group(hx, opacity="0.75"))
            out.append(poly(hexagon(CX, CY - 34, 13, 30), fill=s["visor"], opacity="0.8", filter=g))
        elif m == "lightning":
            g = d.glow(2)
            out.append(poly(bolt(CX - 36, CY - 22, 56), fill=s["trim"], filter=g))
            out.append(poly(bolt(CX + 40, CY - 26, 46), fill=s["trim"], filter=g))
            out.append(poly(bolt(CX + 2, CY - 50, 30), fill=lighten(s["trim"], 0.4)))
        elif m == "camo":
            rnd = random.Random(17)
            cols = [darken(s["hull"], 0.25), "#9c7a46", lighten(s["hull"], 0.2), "#6b5533"]
            for k in range(22):
                x = CX + rnd.uniform(-r, r)
                y = CY + rnd.uniform(-r, r)
                rx = rnd.uniform(9, 20)
                ry = rnd.uniform(6, 14)
                out.append(ellipse(x, y, rx, ry, fill=cols[k % 4], transform="rotate(%d %.1f %.1f)" %
                                   (rnd.randint(0, 179), x, y)))
        elif m == "sailor":
            for k in range(-3, 4):
                out.append(rect(CX - r, CY - 60 + k * 0 + (k + 3) * 9, 2 * r, 4, 0, fill=s["trim"], opacity="0.9"))
        elif m == "wetsuit":
            out.append(path(arc_band(CX, CY, r - 12, r - 6, 0, 359.9), fill=s["trim"]))
            out.append(rect(CX - 4, CY - r, 8, 2 * r, 0, fill=s["trim"], opacity="0.85"))
        elif m == "boss_trim":
            out.append(path(arc_band(CX, CY, r - 14, r - 6, 0, 359.9), fill=s["trim"]))
            for a in range(0, 360, 30):
                p = polar(CX, CY, r - 10, a)
                out.append(circle(p[0], p[1], 4, fill=lighten(s["trim"], 0.4), stroke=darken(s["trim"], 0.4)))
        elif m == "flames":
            g = d.glow(2)
            for x0, sc in ((CX - 34, 1.0), (CX + 34, 1.0), (CX, 1.2)):
                out.append(path(flame_path(x0, CY - 8, 22 * sc, 54 * sc), fill=d.lin(
                    [(0, "#ffe14a"), (0.5, "#ff7a1a"), (1, "#c81e0a")], 0, 1, 0, 0), opacity="0.85", filter=g))
        elif m == "rivets":
            dc = darken(s["hull"], 0.45)
            for a in range(0, 360, 24):
                p = polar(CX, CY, r - 7, a)
                out.append(circle(p[0], p[1], 2.6, fill=lighten(s["hull"], 0.3), stroke=dc, stroke_width=1))
    return group(out, clip_path=clip)


def gear(cx, cy, r, teeth, fill, stroke):
    pts = []
    n = teeth * 2
    for i in range(n * 2):
        a = i * 360.0 / (n * 2)
        rr = r if (i // 2) % 2 == 0 else r * 0.78
        pts.append(polar(cx, cy, rr, a))
    return group([poly(pts, fill=fill, stroke=stroke, stroke_width=1.5),
                  circle(cx, cy, r * 0.35, fill=stroke)])


def flame_path(cx, by, w, h):
    """A flame tongue, base at (cx, by), tip pointing up (toward the back)."""
    return ("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f "
            "C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" % (
                cx - w, by,
                cx - w * 1.1, by - h * 0.45, cx - w * 0.2, by - h * 0.55, cx, by - h,
                cx + w * 0.15, by - h * 0.6, cx + w * 1.1, by - h * 0.5, cx + w, by,
                cx + w * 0.6, by + w * 0.7, cx - w * 0.6, by + w * 0.7, cx - w, by))


def back_accessories(d, s):
    out = []
    acc = s["acc"]
    r = hull_r(s)
    if "wings" in acc:
        g = d.glow(4)
        for sx in (-1, 1):
            fill = d.lin([(0, "#fff2a0"), (0.35, "#ff9a1a"), (0.75, "#e0300a"), (1, "#7a0a00", 0.0)],
                         0.5, 1, 0.5 + 0.5 * sx, 0)
            pts = []
            base = (CX + sx * 40, CY - 10)
            out.append(path("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f "
                            "L%.1f,%.1f L%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" % (
                                base[0], base[1],
                                CX + sx * 70, CY - 60, CX + sx * 100, CY - 100, CX + sx * 126, CY - 118,
                                CX + sx * 112, CY - 80, CX + sx * 127, CY - 70,
                                CX + sx * 108, CY - 40, CX + sx * 124, CY - 22,
                                CX + sx * 100, CY - 4,
                                CX + sx * 90, CY + 30, CX + sx * 60, CY + 30, base[0], base[1] + 30),
                            fill=fill, filter=g, opacity="0.95"))
            # wing bones
            for k, (tx, ty) in enumerate(((126, -118), (127, -70), (124, -22))):
                out.append(line(base[0], base[1] + 6, CX + sx * (tx - 12), CY + ty + 10, stroke="#3a0d05",
                                stroke_width=4, stroke_linecap="round", opacity="0.7"))
    if "cape" in acc:
        out.append(path("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f "
                        "C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" % (
                            CX - 70, CY - 10, CX - 96, CY - 60, CX - 90, CY - 104, CX - 70, CY - 116,
                            CX - 35, CY - 102, CX, CY - 118, CX + 35, CY - 102, CX + 70, CY - 116,
                            CX + 90, CY - 104, CX + 96, CY - 60, CX + 70, CY - 10),
                        fill=d.lin([(0, "#b01e3a"), (1, "#5a0a1a")], 0, 1, 0, 0), stroke="#3a0510", stroke_width=3))
    if "tanks" in acc:
        for sx in (-1, 1):
            out.append(rect(CX + sx * 26 - 15, CY - r - 26, 30, 76, 14, fill=metal_fill(d, "#ffc21a"),
                            stroke="#6a4a00", stroke_width=3))
            out.append(rect(CX + sx * 26 - 6, CY - r - 34, 12, 12, 3, fill=metal_fill(d, "#9aa5b1"),
                            stroke="#333", stroke_width=2))
    if "lifering" in acc:
        lr = (CX, CY - r - 4)
        out.append(circle(lr[0], lr[1], 26, fill="none", stroke="#ff5a2a", stroke_width=14))
        for a in (45, 135, 225, 315):
            out.append(path(arc_band(lr[0], lr[1], 19, 33, a - 12, a + 12), fill="#ffffff"))
        out.append(circle(lr[0], lr[1], 26, fill="none", stroke="#c8b890", stroke_width=2, stroke_dasharray="5 4"))
    if "spikes" in acc:
        for a in range(0, 360, 24):
            p1 = polar(CX, CY, r - 4, a - 8)
            p2 = polar(CX, CY, r + 20, a)
            p3 = polar(CX, CY, r - 4, a + 8)
            out.append(poly([p1, p2, p3], fill=d.lin([(0, "#f0f0f0"), (1, "#6a6a6a")], 0, 0, 1, 1),
                            stroke="#222", stroke_width=1.5))
    if "backpack" in acc:
        out.append(rect(CX - 46, CY - r - 14, 92, 44, 10, fill=metal_fill(d, darken(s["hull"], 0.2)),
                        stroke=outline(s), stroke_width=3))
        for sx in (-1, 1):
            out.append(circle(CX + sx * 28, CY - r - 2, 11, fill="#222", stroke=s["trim"], stroke_width=3))
            out.append(circle(CX + sx * 28, CY - r - 2, 5, fill="#ff7a30", opacity="0.8"))
    return "".join(out)


def body_core(d, s, dead=False):
    """Everything of the body but the shadow."""
    out = []
    out.append(back_accessories(d, s))
    out.append(pods(d, s))
    hp = hull_shape(s)
    out.append(path(hp, fill=hull_fill(d, s), stroke=outline(s), stroke_width=4))
    clip = d.clip(path(hp))
    out.append(marks(d, s, clip))
    # hull rim light
    r = hull_r(s)
    if s["frame"] != "humanoid":
        out.append(path(arc_band(CX, CY, r - 5, r - 1.5, 190, 290), fill="#fff", opacity="0.35"))
    if s["gloss"]:
        out.append(ellipse(CX - 24, CY - 40, 30, 12, fill="#fff", opacity="0.22",
                           transform="rotate(-30 %.1f %.1f)" % (CX - 24, CY - 40)))
    out.append(shoulder_accessories(d, s))
    out.append(head(d, s))
    out.append(head_accessories(d, s))
    return "".join(out)


def shoulder_accessories(d, s):
    out = []
    acc = s["acc"]
    if "pauldrons" in acc:
        off = 80
        for sx in (-1, 1):
            x = CX + sx * off
            out.append(ellipse(x, CY - 4, 36, 50, fill=hull_fill(d, s), stroke=outline(s), stroke_width=4))
            out.append(path(arc_band(x, CY - 4, 28, 34, 0, 359.9), fill=s["trim"], opacity="0.9"))
            out.append(ellipse(x - sx * 6, CY - 20, 14, 18, fill="#fff", opacity="0.15"))
            for a in (-60, 0, 60):
                p = polar(x, CY - 4, 22, a + (0 if sx > 0 else 180))
                out.append(circle(p[0], p[1], 3.2, fill=lighten(s["trim"], 0.3), stroke=darken(s["trim"], 0.5)))
    if "shoulder_spikes" in acc:
        for sx in (-1, 1):
            x = CX + sx * 76
            out.append(circle(x, CY - 8, 20, fill=metal_fill(d, "#2a2a2e"), stroke="#000", stroke_width=2))
            for a in (-40, 0, 40):
                base = polar(x, CY - 8, 18, (0 if sx > 0 else 180) + a)
                tip = polar(x, CY - 8, 40, (0 if sx > 0 else 180) + a)
                p1 = polar(base[0], base[1], 7, (0 if sx > 0 else 180) + a + 90)
                p2 = polar(base[0], base[1], 7, (0 if sx > 0 else 180) + a - 90)
                out.append(poly([p1, tip, p2], fill=d.lin([(0, "#ffffff"), (1, "#707070")], 0, 0, 1, 1),
                                stroke="#111", stroke_width=1.5))
    if "stacks" in acc:
        for sx in (-1, 1):
            x = CX + sx * 62
            out.append(rect(x - 11, CY - 70, 22, 52, 6, fill=metal_fill(d, "#d8dde3"), stroke="#333", stroke_width=2.5))
            out.append(ellipse(x, CY - 70, 11, 6, fill="#1a1a1a", stroke="#aaa", stroke_width=2))
            out.append(circle(x, CY - 84, 9, fill="#555", opacity="0.35", filter=d.blur(3)))
    if "crystals" in acc:
        g = d.glow(3)
        for sx in (-1, 1):
            x = CX + sx * 58
            out.append(poly(hexagon(x, CY - 30, 14, 30), fill=metal_fill(d, s["trim"]), stroke=darken(s["trim"], 0.5),
                            stroke_width=2))
            out.append(poly([(x, CY - 50), (x + 8, CY - 34), (x, CY - 16), (x - 8, CY - 34)],
                            fill=s["visor"], filter=g, opacity="0.95"))
    if "bombs" in acc:
        for sx in (-1, 1):
            x, y = CX + sx * 44, CY - 44
            out.append(circle(x, y, 16, fill=d.rad([(0, "#6a6a6a"), (0.5, "#2a2a2a"), (1, "#0a0a0a")],
                                                   0.5, 0.5, 0.6, 0.35, 0.3), stroke="#000", stroke_width=2))
            out.append(rect(x - 5, y - 22, 10, 8, 2, fill="#777"))
            out.append(path("M%.1f,%.1f q6,-8 12,-4" % (x, y - 22), fill="none", stroke="#c8a060", stroke_width=2.5))
            out.append(circle(x + 12, y - 26, 4, fill="#ffd84a", filter=d.glow(2)))
    if "gauge" in acc:
        x, y = CX + 40, CY - 40
        out.append(circle(x, y, 15, fill="#f3e8c8", stroke="#6a4a1c", stroke_width=4))
        for a in range(-210, 31, 40):
            p1, p2 = polar(x, y, 9, a), polar(x, y, 12, a)
            out.append(line(p1[0], p1[1], p2[0], p2[1], stroke="#3a2a10", stroke_width=1.5))
        p = polar(x, y, 10, -40)
        out.append(line(x, y, p[0], p[1], stroke="#c81e1e", stroke_width=2.2, stroke_linecap="round"))
        out.append(circle(x, y, 2.2, fill="#3a2a10"))
    if "pipes" in acc:
        pc = "#b8733a"
        out.append(path("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f" % (CX - 60, CY + 10, CX - 70, CY - 40,
                                                                      CX - 30, CY - 66, CX - 8, CY - 62),
                        fill="none", stroke=darken(pc, 0.4), stroke_width=9, stroke_linecap="round"))
        out.append(path("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f" % (CX - 60, CY + 10, CX - 70, CY - 40,
                                                                      CX - 30, CY - 66, CX - 8, CY - 62),
                        fill="none", stroke=pc, stroke_width=5, stroke_linecap="round"))
        for t in ((CX - 62, CY - 20), (CX - 34, CY - 58)):
            out.append(rect(t[0] - 6, t[1] - 4, 12, 8, 2, fill="#7a4a1c"))
    if "grille" in acc:
        out.append(rect(CX - 22, CY + 38, 44, 14, 4, fill="#222"))
        for k in range(5):
            out.append(line(CX - 16 + k * 8, CY + 40, CX - 16 + k * 8, CY + 50, stroke="#777", stroke_width=2))
    if "joints" in acc:
        # ball joints at the shoulders and a neck ring: a chrome android from above
        for sx in (-1, 1):
            x = CX + sx * 74
            out.append(circle(x, CY + 2, 17, fill=d.rad([(0, "#ffffff"), (0.5, "#c6ced6"), (1, "#6a7480")],
                                                        0.5, 0.5, 0.6, 0.35, 0.3), stroke="#5a646e", stroke_width=2))
        out.append(circle(HX, HY, HDR + 6, fill="#3a4450", opacity="0.6"))
    if "core" in acc:
        g2 = d.glow(3)
        out.append(circle(CX, CY - 34, 11, fill="#1a2a3a", stroke="#9aa6b2", stroke_width=3))
        out.append(circle(CX, CY - 34, 6, fill=s["visor"], filter=g2))
    if "storm" in acc:
        g = d.glow(2.5)
        for sx in (-1, 1):
            x = CX + sx * 64
            out.append(circle(x, CY - 20, 14, fill=metal_fill(d, "#c6d6f0"), stroke="#0c1a3a", stroke_width=2.5))
            out.append(poly(bolt(x, CY - 20, 22), fill="#ffe14a", filter=g))
    if "badge" in acc:
        bx, by = CX - 44, CY + 34
        out.append(poly(star(bx, by, 12, 6, 5), fill=d.lin([(0, "#fff0a0"), (1, "#c89a1a")], 0, 0, 1, 1),
                        stroke="#7a5a00", stroke_width=1.5))
        out.append(circle(bx, by, 3.5, fill="#c89a1a"))
    if "scarf" in acc:
        out.append(path(arc_band(HX, HY, HDR - 2, HDR + 7, 0, 359.9), fill="#b8442a"))
        out.append(path("M%.1f,%.1f q-16,14 -30,8 l4,10 q16,4 34,-10 Z" % (HX - 24, HY + 20),
                        fill="#9a3520", stroke="#6a2010", stroke_width=1.5))
    if "antenna" in acc:
        out.append(line(CX + 34, CY - 46, CX + 50, CY - 92, stroke="#555", stroke_width=4, stroke_linecap="round"))
        out.append(circle(CX + 50, CY - 92, 7, fill=s["trim"], stroke=darken(s["trim"], 0.4), stroke_width=2))
    if "siren" in acc:
        out.append(siren(d, s, lit=False))
    return "".join(out)


def siren(d, s, lit):
    """Light bar on the robot's back: red left, blue right."""
    y = SIREN_Y
    out = [rect(CX - 34, y - 9, 68, 18, 8, fill="#2a2a2a", stroke="#111", stroke_width=2)]
    for sx, col in ((-1, "#ff2a2a"), (1, "#2a7bff")):
        x = CX + sx * 17
        if lit:
            out.append(ellipse(x, y, 30, 26, fill=d.rad([(0, col, 0.95), (0.35, col, 0.55), (1, col, 0)])))
            out.append(ellipse(x + sx * 16, y, 20, 8, fill=d.rad([(0, "#ffffff", 0.7), (0.4, col, 0.5), (1, col, 0)])))
            out.append(ellipse(x, y, 15, 10, fill=d.rad([(0, "#ffffff"), (0.45, lighten(col, 0.4)), (1, col)]),
                               stroke=darken(col, 0.2), stroke_width=1.5))
        else:
            out.append(ellipse(x, y, 15, 10, fill=d.rad([(0, lighten(col, 0.2)), (0.6, darken(col, 0.35)),
                                                         (1, darken(col, 0.6))], 0.5, 0.5, 0.6, 0.4, 0.35),
                               stroke="#111", stroke_width=1.5))
            out.append(ellipse(x - 4, y - 3, 5, 2.5, fill="#fff", opacity="0.45"))
    return "".join(out)


def head(d, s):
    out = []
    st = s["visor_style"]
    out.append(circle(HX, HY + 3, HDR + 2, fill="#000", opacity="0.3", filter=d.blur(3)))
    out.append(circle(HX, HY, HDR, fill=head_fill(d, s), stroke=outline(s), stroke_width=3.5))
    g = d.glow(2.2)
    v = s["visor"]
    if st == "band":
        out.append(path(arc_band(HX, HY, HDR - 15, HDR - 3, 25, 155), fill="#0c1016"))
        out.append(path(arc_band(HX, HY, HDR - 12, HDR - 6, 35, 145), fill=v, filter=g))
    elif st == "slit":
        for sx in (-1, 1):
            a0, a1 = (45, 80) if sx > 0 else (100, 135)
            out.append(path(arc_band(HX, HY, HDR - 15, HDR - 4, a0, a1), fill="#0c0606"))
            out.append(path(arc_band(HX, HY, HDR - 12, HDR - 7, a0 + 4, a1 - 4), fill=v, filter=g))
    elif st == "twin":
        for sx in (-1, 1):
            p = polar(HX, HY, HDR - 11, 90 - sx * 28)
            out.append(ellipse(p[0], p[1], 8, 6, fill="#0c1016"))
            out.append(ellipse(p[0], p[1], 5, 3.8, fill=v, filter=g))
    elif st == "mono":
        p = polar(HX, HY, HDR - 13, 90)
        out.append(circle(p[0], p[1], 11, fill="#0c1016"))
        out.append(circle(p[0], p[1], 7, fill=v, filter=g))
        out.append(circle(p[0] - 2, p[1] - 2, 2, fill="#fff"))
    elif st == "goggles":
        for sx in (-1, 1):
            p = polar(HX, HY, HDR - 13, 90 - sx * 30)
            out.append(circle(p[0], p[1], 11, fill="#7a4a1c", stroke="#3a2208", stroke_width=2))
            out.append(circle(p[0], p[1], 7, fill=v, filter=g))
            out.append(circle(p[0] - 2, p[1] - 2, 2, fill="#fff", opacity="0.8"))
        out.append(line(HX - 6, HY + 20, HX + 6, HY + 20, stroke="#3a2208", stroke_width=3))
    elif st == "porthole":
        # diving helmet: brass dome with a round front window and bolts
        p = polar(HX, HY, HDR - 16, 90)
        out.append(circle(p[0], p[1], 14, fill="#5a3a10"))
        out.append(circle(p[0], p[1], 11, fill=d.rad([(0, "#ffffff"), (0.3, v), (1, darken(v, 0.5))],
                                                     0.5, 0.5, 0.6, 0.35, 0.3)))
        for k in range(-1, 2):
            out.append(line(p[0] + k * 5, p[1] - 10, p[0] + k * 5, p[1] + 10, stroke="#5a3a10", stroke_width=1.5))
        for a in range(0, 360, 45):
            q = polar(HX, HY, HDR - 4, a)
            out.append(circle(q[0], q[1], 2.4, fill="#ffe0a0", stroke="#5a3a10", stroke_width=1))
        for sx in (-1, 1):
            q = polar(HX, HY, HDR - 14, 90 - sx * 70)
            out.append(circle(q[0], q[1], 6, fill="#5a3a10"))
            out.append(circle(q[0], q[1], 4, fill=darken(v, 0.3)))
    elif st == "chicken":
        for sx in (-1, 1):
            p = polar(HX, HY, HDR - 13, 90 - sx * 40)
            out.append(circle(p[0], p[1], 6, fill="#fff", stroke="#222", stroke_width=1.5))
            out.append(circle(p[0], p[1] + 1, 3.4, fill="#111"))
            out.append(circle(p[0] - 1, p[1] - 0.5, 1.2, fill="#fff"))
    # highlight on the dome
    out.append(ellipse(HX - 11, HY - 14, 12, 7, fill="#fff", opacity="0.35",
                       transform="rotate(-30 %.1f %.1f)" % (HX - 11, HY - 14)))
    return "".join(out)


def head_accessories(d, s):
    out = []
    acc = s["acc"]
    if "cap" in acc:
        out.append(path("M%.1f,%.1f A%.1f,%.1f 0 0 0 %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" % (
            HX - 30, HY + 8, 34, 22, HX + 30, HY + 8, HX, HY - 4, HX - 30, HY + 8),
            fill=d.lin([(0, "#3a3a44"), (1, "#0a0a10")], 0, 0, 0, 1), stroke="#000", stroke_width=2))
        out.append(circle(HX, HY - 6, 28, fill=d.rad([(0, "#3d5290"), (0.7, "#1f2d5a"), (1, "#141c38")],
                                                      0.5, 0.5, 0.6, 0.4, 0.3), stroke="#0a0f20", stroke_width=2.5))
        out.append(path(arc_band(HX, HY - 6, 22, 28, 20, 160), fill="#111"))
        out.append(poly(star(HX, HY + 15, 7, 3.4, 5), fill="#ffd23f", stroke="#7a5a00", stroke_width=1))
        out.append(ellipse(HX - 8, HY - 16, 10, 5, fill="#fff", opacity="0.18"))
    if "helmet" in acc:
        out.append(path(arc_band(HX, HY, HDR - 3, HDR + 4, 175, 365), fill="#1f2326", stroke="#000", stroke_width=1.5))
        out.append(rect(HX - 3, HY - HDR - 2, 6, HDR - 6, 2, fill="#1f2d5a"))
    if "captain_hat" in acc:
        out.append(path("M%.1f,%.1f A%.1f,%.1f 0 0 0 %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" % (
            HX - 32, HY + 6, 36, 24, HX + 32, HY + 6, HX, HY - 6, HX - 32, HY + 6),
            fill=d.lin([(0, "#2a2a2a"), (1, "#050505")], 0, 0, 0, 1), stroke="#000", stroke_width=2))
        out.append(ellipse(HX, HY - 8, 36, 31, fill=d.rad([(0, "#ffffff"), (0.75, "#eef0f2"), (1, "#b8bec6")],
                                                          0.5, 0.5, 0.6, 0.4, 0.3), stroke="#7a808a", stroke_width=2.5))
        out.append(path(arc_band(HX, HY - 8, 26, 31, 15, 165), fill="#1a1a1a"))
        # gold braid and anchor emblem
        out.append(path("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" % (HX - 24, HY + 22, HX, HY + 30, HX + 24, HY + 22),
                        fill="none", stroke="#e8b830", stroke_width=3))
        ax, ay = HX, HY + 12
        out.append(ellipse(ax, ay, 11, 9, fill="#e8b830", stroke="#8a6a10", stroke_width=1.2))
        out.append(line(ax, ay - 6, ax, ay + 6, stroke="#1f3a6b", stroke_width=2))
        out.append(line(ax - 4, ay - 3, ax + 4, ay - 3, stroke="#1f3a6b", stroke_width=1.6))
        out.append(path("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f" % (
            ax - 6, ay + 2, ax - 5, ay + 7, ax, ay + 7, ax + 5, ay + 7, ax + 6, ay + 2),
            fill="none", stroke="#1f3a6b", stroke_width=1.8))
    if "crown" in acc:
        cy = HY - 20
        pts = [(HX - 30, cy + 12), (HX - 34, cy - 18), (HX - 18, cy - 4), (HX - 9, cy - 26), (HX, cy - 8),
               (HX + 9, cy - 26), (HX + 18, cy - 4), (HX + 34, cy - 18), (HX + 30, cy + 12)]
        out.append(poly(pts, fill=d.lin([(0, "#fff3a0"), (0.45, "#ffcc33"), (1, "#b8860b")], 0, 0, 0, 1),
                        stroke="#6a4a00", stroke_width=2.5, stroke_linejoin="round"))
        out.append(rect(HX - 30, cy + 4, 60, 10, 3, fill="#d9a520", stroke="#6a4a00", stroke_width=2))
        for x, col in ((HX - 16, "#ff2a5a"), (HX, "#2ad0ff"), (HX + 16, "#3aff6a")):
            out.append(circle(x, cy + 9, 3.6, fill=col, stroke="#333", stroke_width=0.8))
        for x, y in ((HX - 34, cy - 18), (HX - 9, cy - 26), (HX + 9, cy - 26), (HX + 34, cy - 18)):
            out.append(circle(x, y, 3.6, fill="#fff3a0", stroke="#6a4a00", stroke_width=1.2))
    if "horns" in acc:
        hc = d.lin([(0, "#fff6e0"), (0.55, "#d8c8a8"), (1, "#6a5a48")], 0, 1, 0, 0)
        for sx in (-1, 1):
            b1 = polar(HX, HY, HDR - 2, 270 + sx * 28)
            b2 = polar(HX, HY, HDR - 2, 270 + sx * 62)
            tip = (HX + sx * 70, HY - 78)
            out.append(path("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" % (
                b1[0], b1[1], HX + sx * 34, HY - 70, tip[0], tip[1],
                HX + sx * 52, HY - 34, b2[0], b2[1]),
                fill=hc, stroke="#2a1a10", stroke_width=2.5, stroke_linejoin="round"))
            for t in (0.35, 0.6):
                p = (b1[0] + (tip[0] - b1[0]) * t, b1[1] + (tip[1] - b1[1]) * t + 6)
                out.append(circle(p[0], p[1], 1.5, fill="#6a5a48", opacity="0.6"))
    if "comb" in acc:
        for k, (y, rr) in enumerate(((HY - 28, 10), (HY - 16, 12), (HY - 3, 10))):
            out.append(circle(HX, y, rr, fill=d.rad([(0, "#ff6a5a"), (1, "#b81a1a")]), stroke="#7a0a0a",
                              stroke_width=2))
    if "beak" in acc:
        out.append(poly([(HX - 11, HY + 24), (HX + 11, HY + 24), (HX, HY + 46)],
                        fill=d.lin([(0, "#ffd84a"), (1, "#e08a10")], 0, 0, 0, 1), stroke="#8a4a00", stroke_width=2,
                        stroke_linejoin="round"))
        out.append(ellipse(HX, HY + 50, 6, 7, fill="#d81e1e", stroke="#7a0a0a", stroke_width=1.5))
    if "goggles" in acc:
        out.append(path(arc_band(HX, HY - 4, HDR - 4, HDR + 1, 185, 355), fill="#4a3a28"))
        for sx in (-1, 1):
            out.append(circle(HX + sx * 13, HY - 18, 10, fill="#5a4a38", stroke="#2a1e10", stroke_width=2))
            out.append(circle(HX + sx * 13, HY - 18, 6.5, fill=d.rad([(0, "#ffe6a0"), (1, "#b86a10")])))
    if "chicken" == s["frame"]:
        pass
    return "".join(out)


def chicken_extras(d, s):
    """Wings and tail feathers for the chicken costume, drawn under the hull."""
    out = []
    for sx in (-1, 1):
        x = CX + sx * 70
        out.append(path("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" % (
            CX + sx * 40, CY - 40, x + sx * 40, CY - 50, x + sx * 44, CY + 20, x + sx * 20, CY + 56,
            x + sx * 4, CY + 40, CX + sx * 44, CY + 30, CX + sx * 40, CY - 40),
            fill=d.lin([(0, "#ffffff"), (1, "#d8d4c4")], 0, 0, 1, 1), stroke="#a8a290", stroke_width=2.5))
        for k in range(3):
            out.append(path("M%.1f,%.1f q%.1f,%.1f %.1f,%.1f" % (x + sx * 6, CY - 10 + k * 18, sx * 18, 8, sx * 26, 26),
                            fill="none", stroke="#b8b2a0", stroke_width=2))
    for k, a in enumerate((-120, -100, -80, -60)):
        tip = polar(CX, CY, 118, a)
        base1 = polar(CX, CY, 50, a - 10)
        base2 = polar(CX, CY, 50, a + 10)
        col = ("#2a2a2a", "#e53030", "#2a2a2a", "#e53030")[k]
        out.append(path("M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" % (
            base1[0], base1[1], polar(CX, CY, 100, a - 14)[0], polar(CX, CY, 100, a - 14)[1], tip[0], tip[1],
            polar(CX, CY, 100, a + 14)[0], polar(CX, CY, 100, a + 14)[1], base2[0], base2[1]),
            fill=col, stroke="#111", stroke_width=1.5))
    return "".join(out)


def body_svg(s, dead=False):
    d = Doc(256, 256)
    core = ""
    if s["frame"] == "chicken":
        core += chicken_extras(d, s)
    core += body_core(d, s)
    if not dead:
        d.add(shadow(d, s), group(core))
        return d
    # dead: dimmed and desaturated, cracked, scorched, smoking
    sat, bri = 0.25, 0.5
    rows = []
    for i, w in enumerate((0.3, 0.59, 0.11)):
        pass
    m = []
    for ch in range(3):
        row = [bri * (1 - sat) * w for w in (0.3, 0.59, 0.11)]
        row[ch] += bri * sat
        m.append(" ".join("%.4f" % v for v in row) + " 0 0")
    m.append("0 0 0 1 0")
    filt = d.matrix(" ".join(m))
    rot = "rotate(-9 %.1f %.1f) translate(0 6)" % (CX, CY)
    rnd = random.Random(IDS.index(s["id"]) * 31 + 7)
    extra = []
    r = hull_r(s)
    clip = d.clip(path(hull_shape(s)))
    # scorch marks
    scorch = []
    for k in range(5):
        x, y = CX + rnd.uniform(-r * 0.7, r * 0.7), CY + rnd.uniform(-r * 0.7, r * 0.7)
        scorch.append(circle(x, y, rnd.uniform(12, 24), fill="#000", opacity="0.45", filter=d.blur(6)))
    extra.append(group(scorch, clip_path=clip))
    # cracks
    for k in range(4):
        a = rnd.uniform(0, 360)
        x, y = polar(CX, CY, r - 2, a)
        pts = [(x, y)]
        for j in range(4):
            a2 = a + 180 + rnd.uniform(-40, 40)
            x, y = polar(x, y, rnd.uniform(10, 18), a2)
            pts.append((x, y))
        extra.append(polyline(pts, fill="none", stroke="#0a0a0a", stroke_width=3, stroke_linejoin="round"))
        extra.append(polyline([(p[0] + 1.5, p[1] + 1.5) for p in pts], fill="none", stroke="#fff",
                              stroke_width=1, opacity="0.25"))
    # dead visor: dark with a cross
    extra.append(path(arc_band(HX, HY, HDR - 15, HDR - 3, 25, 155), fill="#111"))
    for sx in (-1, 1):
        p = polar(HX, HY, HDR - 10, 90 - sx * 28)
        extra.append(line(p[0] - 5, p[1] - 4, p[0] + 5, p[1] + 4, stroke="#d84a2a", stroke_width=2.5))
        extra.append(line(p[0] - 5, p[1] + 4, p[0] + 5, p[1] - 4, stroke="#d84a2a", stroke_width=2.5))
    # loose bolts and bits
    for k in range(5):
        x, y = CX + rnd.uniform(-110, 110), CY + rnd.uniform(-100, 110)
        if abs(x - CX) < 80 and abs(y - CY) < 80:
            continue
        extra.append(rect(x - 4, y - 3, 8, 6, 1.5, fill="#555", stroke="#222", stroke_width=1,
                          transform="rotate(%d %.1f %.1f)" % (rnd.randint(0, 90), x, y)))
    # a few dying embers
    g = d.glow(2)
    for k in range(4):
        x, y = CX + rnd.uniform(-r * 0.6, r * 0.6), CY + rnd.uniform(-r * 0.6, r * 0.6)
        extra.append(circle(x, y, 2.4, fill="#ff8a2a", filter=g))
    # smoke rising to the back
    smoke = []
    for k in range(9):
        x = CX + rnd.uniform(-50, 50)
        y = CY - 10 - k * 11 + rnd.uniform(-6, 6)
        rr = 14 + k * 2.2
        smoke.append(circle(x, y, rr, fill="#5a5a5a" if k % 2 else "#7a7a7a", opacity="%.2f" % (0.55 - k * 0.04)))
    d.add(shadow(d, s, 0.95),
          group([group(core, filter=filt)] + extra, transform=rot),
          group(smoke, filter=d.blur(5)))
    return d


# ================================================================ arm, cable, hand

def arm_group(d, s):
    """The hook launcher that sticks out of the robot's front.

    Fills the picture: a mount plate in the upper half (mostly under the body
    when drawn), a barrel down the middle and a muzzle ring at the bottom edge
    that is a little wider than the cable coming out of it. The image centre is
    the shoulder; the cable leaves from the middle of the bottom edge.
    """
    m = s["metal"]
    hc = s["hull"]
    out = []
    sleeve = d.lin([(0, darken(hc, 0.45)), (0.3, lighten(hc, 0.3)), (0.6, hc), (1, darken(hc, 0.5))], 0, 0, 1, 0)
    if s["chrome"]:
        sleeve = metal_fill(d, "#eef2f6")
    barrel = d.lin([(0, darken(m, 0.55)), (0.28, lighten(m, 0.45)), (0.55, m), (1, darken(m, 0.6))], 0, 0, 1, 0)
    out.append(rect(44, 16, 168, 236, 40, fill="#000", opacity="0.25", filter=d.blur(6), transform="translate(5 6)"))
    # mount plate
    out.append(rect(36, 8, 184, 128, 44, fill=sleeve, stroke=outline(s), stroke_width=6))
    for x, y in ((62, 34), (194, 34), (62, 110), (194, 110)):
        out.append(circle(x, y, 7, fill=lighten(m, 0.4), stroke=darken(m, 0.6), stroke_width=2))
    # barrel
    out.append(rect(70, 70, 116, 170, 22, fill=barrel, stroke=darken(m, 0.7), stroke_width=5))
    out.append(rect(84, 80, 14, 146, 7, fill="#fff", opacity="0.3"))
    for y in (120, 168):
        out.append(rect(64, y, 128, 16, 8, fill=s["trim"], stroke=darken(s["trim"], 0.55), stroke_width=3))
    # muzzle ring at the bottom edge
    out.append(rect(50, 206, 156, 46, 20, fill=d.lin([(0, darken(m, 0.6)), (0.3, lighten(m, 0.3)), (1, darken(m, 0.65))],
                                                     0, 0, 1, 0), stroke=darken(m, 0.75), stroke_width=5))
    out.append(rect(74, 226, 108, 22, 10, fill="#0c0f14"))
    out.append(circle(128, 96, 14, fill=s["visor"], filter=d.glow(3), opacity="0.9"))
    if "shoulder_spikes" in s["acc"] or "spikes" in s["acc"]:
        for sx in (-1, 1):
            for y in (150, 200):
                bx = 128 + sx * 58
                out.append(poly([(bx, y - 14), (bx + sx * 40, y), (bx, y + 14)],
                                fill=d.lin([(0, "#fff"), (1, "#666")], 0, 0, 1, 1), stroke="#111", stroke_width=2))
    if s["id"] == "legendaryzorovu":
        out.append(path(flame_path(128, 236, 40, 120), fill="#ff7a1a", opacity="0.45", filter=d.glow(5)))
    if s["id"] == "circuit_storm":
        out.append(poly(bolt(128, 190, 60), fill="#ffe14a", filter=d.glow(3)))
    if s["id"] == "chicken2017":
        for k in range(3):
            out.append(path("M%d,%d q26,18 52,0" % (102, 80 + k * 30), fill="none", stroke="#c8c2b0", stroke_width=4))
    if s["id"] in ("clockwork", "clockwork_demon"):
        out.append(path("M52,40 C20,90 30,170 58,220", fill="none", stroke="#7a4a1c", stroke_width=12,
                        stroke_linecap="round"))
        out.append(path("M52,40 C20,90 30,170 58,220", fill="none", stroke="#d8944a", stroke_width=6,
                        stroke_linecap="round"))
    return "".join(out)


def arm_svg(s):
    d = Doc(256, 256)
    d.add(arm_group(d, s))
    return d


def cable_group(d, s, length=256, x0=0):
    """A 32 px wide strip from y=0 to y=length, seamless with a 32 px period."""
    kind = s["cable"]
    m = s["metal"]
    out = []
    cx = x0 + 16
    if kind == "chain":
        for k in range(-1, length // 32 + 2):
            y = k * 32
            out.append(rect(cx - 4, y + 16 - 13, 8, 26, 4, fill=metal_fill(d, darken(m, 0.15)),
                            stroke=darken(m, 0.6), stroke_width=1.5))
            out.append(ellipse(cx, y, 10, 15, fill="none", stroke=darken(m, 0.6), stroke_width=7))
            out.append(ellipse(cx, y, 10, 15, fill="none", stroke=d.lin(
                [(0, darken(m, 0.3)), (0.35, lighten(m, 0.55)), (1, darken(m, 0.35))], 0, 0, 1, 0), stroke_width=4.5))
    elif kind in ("rope", "braid"):
        col = "#c8a066" if kind == "rope" else m
        out.append(rect(cx - 8, -2, 16, length + 4, 0, fill=darken(col, 0.35)))
        for k in range(-1, length // 16 + 2):
            y = k * 16
            out.append(path("M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" % (cx - 8, y, cx + 8, y + 10, cx + 8, y + 17,
                                                                           cx - 8, y + 7),
                            fill=d.lin([(0, darken(col, 0.2)), (0.5, lighten(col, 0.35)), (1, darken(col, 0.3))],
                                       0, 0, 1, 0), stroke=darken(col, 0.55), stroke_width=1))
    elif kind in ("energy", "energy_teal", "flame"):
        col = {"energy": "#8fd8ff", "energy_teal": "#5cfff0", "flame": "#ff8a1a"}[kind]
        core = {"energy": "#ffffff", "energy_teal": "#eaffff", "flame": "#fff2a0"}[kind]
        out.append(rect(cx - 10, -4, 20, length + 8, 10, fill=col, opacity="0.35", filter=d.blur(3)))
        # a rod of metal rings around a glowing core
        out.append(rect(cx - 3, -2, 6, length + 4, 0, fill=core))
        for k in range(-1, length // 32 + 2):
            y = k * 32
            out.append(path("M%.1f,%.1f q8,8 0,16 q-8,8 0,16" % (cx, y), fill="none", stroke=col, stroke_width=3,
                            opacity="0.9"))
            out.append(rect(cx - 9, y + 12, 18, 8, 3, fill=metal_fill(d, m), stroke=darken(m, 0.6), stroke_width=1.2))
    return "".join(out)


def cable_svg(s):
    d = Doc(32, 256)
    d.add(group(cable_group(d, s), clip_path=d.clip(rect(0, 0, 32, 256))))
    return d


def claw_prongs(d, s, col, stroke, spikes=False):
    out = []
    for sx in (-1, 1):
        out.append(path("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f L%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" % (
            128 + sx * 20, 98,
            128 + sx * 62, 112, 128 + sx * 66, 176, 128 + sx * 30, 214,
            128 + sx * 36, 190,
            128 + sx * 48, 162, 128 + sx * 40, 126, 128 + sx * 12, 118),
            fill=col, stroke=stroke, stroke_width=3, stroke_linejoin="round"))
        if spikes:
            for t in (0.3, 0.55):
                bx, by = 128 + sx * (58 - 10 * t), 120 + t * 80
                out.append(poly([(bx, by - 7), (bx + sx * 22, by), (bx, by + 7)], fill="#ddd", stroke="#111",
                                stroke_width=1.5))
    # middle short prong
    out.append(path("M120,112 L136,112 L132,160 L128,168 L124,160 Z", fill=col, stroke=stroke, stroke_width=2.5,
                    stroke_linejoin="round"))
    return "".join(out)


def hand_group(d, s):
    kind = s["hand"]
    m = s["metal"]
    out = []
    out.append(ellipse(132, 146, 60, 58, fill="#000", opacity="0.22", filter=d.blur(6)))
    # connector from the cable
    out.append(rect(118, 0, 20, 60, 5, fill=metal_fill(d, m), stroke=darken(m, 0.6), stroke_width=2))
    out.append(rect(112, 50, 32, 14, 5, fill=metal_fill(d, darken(m, 0.1)), stroke=darken(m, 0.6), stroke_width=2))
    pal = s["hull"] if not s["chrome"] else "#eef2f6"
    palm = d.rad([(0, lighten(pal, 0.4)), (0.6, pal), (1, darken(pal, 0.45))], 0.5, 0.5, 0.6, 0.35, 0.3)
    claw = d.lin([(0, darken(m, 0.4)), (0.35, lighten(m, 0.45)), (0.6, m), (1, darken(m, 0.5))], 0, 0, 1, 0)
    if kind == "bomb":
        out.append(claw_prongs(d, s, claw, darken(m, 0.6)))
        out.append(circle(128, 148, 40, fill=d.rad([(0, "#777"), (0.45, "#2a2a2a"), (1, "#050505")],
                                                   0.5, 0.5, 0.6, 0.35, 0.3), stroke="#000", stroke_width=3))
        out.append(rect(140, 100, 14, 12, 3, fill="#888", stroke="#333", stroke_width=1.5,
                        transform="rotate(35 147 106)"))
        out.append(path("M152,104 q14,-10 22,-2 q8,8 18,-2", fill="none", stroke="#c8a060", stroke_width=3))
        out.append(poly(star(192, 100, 12, 4, 6), fill="#ffe14a", filter=d.glow(2)))
        out.append(circle(192, 100, 4, fill="#fff"))
        out.append(path(arc_band(128, 148, 40, 46, 200, 340), fill="#ffd400", opacity="0.0"))
        out.append(ellipse(114, 132, 10, 6, fill="#fff", opacity="0.35", transform="rotate(-35 114 132)"))
        out.append(rect(104, 58, 48, 30, 8, fill=palm, stroke=outline(s), stroke_width=3))
        return "".join(out)
    if kind == "foot":
        col = d.lin([(0, "#ffd84a"), (1, "#e08a10")], 0, 0, 1, 1)
        out.append(rect(116, 50, 24, 60, 10, fill=col, stroke="#8a4a00", stroke_width=2.5))
        for a in (55, 90, 125):
            tip = polar(128, 108, 92, a)
            out.append(line(128, 108, tip[0], tip[1], stroke="#8a4a00", stroke_width=17, stroke_linecap="round"))
            out.append(line(128, 108, tip[0], tip[1], stroke="#f2b632", stroke_width=12, stroke_linecap="round"))
            cl = polar(tip[0], tip[1], 14, a)
            out.append(poly([polar(tip[0], tip[1], 6, a - 90), cl, polar(tip[0], tip[1], 6, a + 90)],
                            fill="#333", stroke="#111", stroke_width=1))
        out.append(circle(128, 108, 14, fill="#f2b632", stroke="#8a4a00", stroke_width=2.5))
        return "".join(out)
    if kind == "anchor":
        col = d.lin([(0, "#3a3a3a"), (0.4, "#a8aeb6"), (1, "#2a2a2a")], 0, 0, 1, 0)
        st = "#111"
        out.append(circle(128, 70, 12, fill="none", stroke="#2a2a2a", stroke_width=8))
        out.append(circle(128, 70, 12, fill="none", stroke="#a8aeb6", stroke_width=4))
        out.append(rect(120, 80, 16, 130, 5, fill=col, stroke=st, stroke_width=2))
        out.append(rect(92, 96, 72, 14, 6, fill=col, stroke=st, stroke_width=2))
        out.append(path("M76,156 Q78,222 128,224 Q178,222 180,156 L196,170 L178,140 L162,162 L170,162 "
                        "Q166,204 128,206 Q90,204 86,162 L94,162 L78,140 L60,170 Z",
                        fill=col, stroke=st, stroke_width=2.5, stroke_linejoin="round"))
        return "".join(out)
    if kind == "flame":
        g = d.glow(4)
        out.append(path(flame_path(128, 200, 60, 150), fill=d.lin([(0, "#ffe14a", 0.1), (0.5, "#ff7a1a", 0.6),
                                                                    (1, "#c81e0a", 0.9)], 0, 0, 0, 1),
                        filter=g, transform="rotate(180 128 160)"))
        out.append(claw_prongs(d, s, d.lin([(0, "#3a1a10"), (0.5, "#8a3a1a"), (1, "#1a0a05")], 0, 0, 1, 0),
                               "#ff7a1a", spikes=True))
    elif kind == "spike":
        out.append(claw_prongs(d, s, claw, darken(m, 0.7), spikes=True))
    elif kind == "brass":
        out.append(claw_prongs(d, s, d.lin([(0, "#6a4a1c"), (0.4, "#f0c872"), (1, "#6a4a1c")], 0, 0, 1, 0),
                               "#3a2208"))
    elif kind == "crystal":
        out.append(claw_prongs(d, s, d.lin([(0, "#6a5a20"), (0.4, "#f0d872"), (1, "#6a5a20")], 0, 0, 1, 0),
                               "#3a3008"))
    else:
        out.append(claw_prongs(d, s, claw, darken(m, 0.6)))
    # palm block over the prongs' roots
    out.append(path("M100,62 L156,62 L162,100 Q128,124 94,100 Z", fill=palm, stroke=outline(s), stroke_width=3,
                    stroke_linejoin="round"))
    out.append(rect(108, 76, 40, 6, 3, fill=s["trim"], opacity="0.95"))
    if kind == "crystal":
        out.append(poly(hexagon(128, 98, 12, 30), fill=s["visor"], filter=d.glow(3)))
    else:
        out.append(circle(128, 96, 7, fill=s["visor"], filter=d.glow(2)))
    if "spikes" in s["acc"]:
        for x in (108, 128, 148):
            out.append(poly([(x - 6, 64), (x, 44), (x + 6, 64)], fill="#ddd", stroke="#111", stroke_width=1.5))
    return "".join(out)


def hand_svg(s):
    d = Doc(256, 256)
    d.add(hand_group(d, s))
    return d


# ================================================================ portrait and sirens

def preview_svg(s):
    d = Doc(512, 512)
    bg = s["bg"]
    d.add(rect(0, 0, 512, 512, 56, fill=d.rad([(0, lighten(bg, 0.6)), (0.6, bg), (1, darken(bg, 0.25))],
                                              0.5, 0.45, 0.75)))
    # soft rays and floor disc
    rays = []
    for k in range(12):
        a = k * 30
        p1, p2 = polar(256, 256, 380, a - 6), polar(256, 256, 380, a + 6)
        rays.append(poly([(256, 256), p1, p2], fill="#fff"))
    d.add(group(rays, opacity="0.14", clip_path=d.clip(rect(0, 0, 512, 512, 56))))
    d.add(ellipse(256, 300, 200, 170, fill=d.rad([(0, "#ffffff", 0.55), (1, "#ffffff", 0)])))
    # robot in its in-game pose, with the game's proportions: body 3 units;
    # launcher 1.2 x 1.2 units centred 0.45 in front of the body centre (under
    # the body); cable 0.42 wide from the launcher's bottom edge; claw 1.5
    # units hanging from the cable's end
    u = 100.0                 # px per world unit in the portrait
    bx, by = 256.0, 186.0
    rest = 0.45               # cable shown short
    k = u * 3 / 256.0
    body = body_svg(s)
    d.defs.extend(body.defs)
    parts = Doc(0, 0)
    arm_inner = arm_group(parts, s)
    cab_inner = cable_group(parts, s)
    hand_inner = hand_group(parts, s)
    d.defs.extend(parts.defs)
    sy = by + 0.45 * u        # shoulder
    cy0 = sy + 0.6 * u        # cable start
    hy = cy0 + rest * u       # wrist
    d.add(group(group(cab_inner, transform="translate(%.1f %.1f) scale(%.4f %.4f)" % (
        bx - 0.21 * u, cy0 - 10, 0.42 * u / 32, 0.42 * u * 8 / 256)),
        clip_path=d.clip(rect(bx - 0.21 * u, cy0 - 10, 0.42 * u, rest * u + 20))))
    d.add(group(arm_inner, transform="translate(%.1f %.1f) scale(%.4f)" % (bx - 0.6 * u, sy - 0.6 * u, 1.2 * u / 256)))
    d.add(group(body.body, transform="translate(%.1f %.1f) scale(%.4f) translate(-128 -124)" % (bx, by, k)))
    d.add(group(hand_inner, transform="translate(%.1f %.1f) scale(%.4f)" % (bx - 0.75 * u, hy, 1.5 * u / 256)))
    # sparkles
    spark = []
    for x, y, r in ((78, 86, 12), (440, 120, 9), (420, 420, 11), (96, 410, 7)):
        spark.append(poly(star(x, y, r, r * 0.25, 4), fill="#fff"))
    d.add(group(spark, opacity="0.85"))
    d.add(rect(6, 6, 500, 500, 52, fill="none", stroke="#ffffff", stroke_width=8, opacity="0.55"))
    return d


def siren_svg(s, lit):
    """256x128, framing SIREN_BOX around the light bar of the body picture."""
    d = Doc(256, 128)
    k = 256 / SIREN_BOX[0]
    d.add(group(siren(d, s, lit), transform="translate(128 64) scale(%.4f) translate(-128 %.2f)" % (k, -SIREN_Y)))
    return d


# ================================================================ main

def main(out):
    for s in SKINS:
        base = "%s/robots/%s/" % (out, s["id"])
        body_svg(s).save(base + "body.svg")
        body_svg(s, dead=True).save(base + "dead.svg")
        arm_svg(s).save(base + "arm.svg")
        cable_svg(s).save(base + "cable.svg")
        hand_svg(s).save(base + "hand.svg")
        preview_svg(s).save(base + "preview.svg")
        if "siren" in s["acc"]:
            siren_svg(s, True).save(base + "siren_on.svg")
            siren_svg(s, False).save(base + "siren_off.svg")


if __name__ == "__main__":
    main(sys.argv[1])
