"""Small helpers for writing SVG art by hand: colours, gradients, shapes.

Every generator builds plain SVG text; rsvg-convert turns it into PNG later.
Nothing here is random unless a seeded random.Random is passed in, so the
output is the same on every run.
"""

import itertools
import math
import os

# ids are unique across every document of a run, so parts of one picture can
# be pasted into another without clashes
_IDS = itertools.count(1)

FONT = "NanumGothic"


# ---------------------------------------------------------------- colours

def rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in c)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexc(tuple(a[i] + (b[i] - a[i]) * t for i in range(3)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def grey(c):
    r, g, b = rgb(c)
    v = 0.3 * r + 0.59 * g + 0.11 * b
    return hexc((v, v, v))


# ---------------------------------------------------------------- document

class Doc:
    """One SVG picture: a defs section that helpers add to, and a body."""

    def __init__(self, w, h, view=None):
        self.w, self.h = w, h
        self.view = view or (0, 0, w, h)
        self.defs = []
        self.body = []

    def uid(self, prefix="i"):
        return "%s%d" % (prefix, next(_IDS))

    def add(self, *parts):
        for p in parts:
            if p:
                self.body.append(p)
        return self

    # gradients -------------------------------------------------------
    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, units=None):
        gid = self.uid("g")
        u = ' gradientUnits="%s"' % units if units else ""
        s = "".join(self._stop(st) for st in stops)
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>'
                         % (gid, x1, y1, x2, y2, u, s))
        return "url(#%s)" % gid

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
        gid = self.uid("g")
        f = ""
        if fx is not None:
            f = ' fx="%s" fy="%s"' % (fx, fy)
        u = ' gradientUnits="%s"' % units if units else ""
        s = "".join(self._stop(st) for st in stops)
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>'
                         % (gid, cx, cy, r, f, u, s))
        return "url(#%s)" % gid

    @staticmethod
    def _stop(st):
        off, col = st[0], st[1]
        op = st[2] if len(st) > 2 else 1
        return '<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (off, col, op)

    # filters ---------------------------------------------------------
    def blur(self, sd):
        fid = self.uid("f")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                         '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, sd))
        return "url(#%s)" % fid

    def glow(self, sd):
        """Blurred copy under the sharp original."""
        fid = self.uid("f")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                         '<feGaussianBlur in="SourceGraphic" stdDeviation="%s" result="b"/>'
                         '<feMerge><feMergeNode in="b"/><feMergeNode in="b"/>'
                         '<feMergeNode in="SourceGraphic"/></feMerge></filter>' % (fid, sd))
        return "url(#%s)" % fid

    def matrix(self, values):
        fid = self.uid("f")
        self.defs.append('<filter id="%s" x="0" y="0" width="100%%" height="100%%">'
                         '<feColorMatrix type="matrix" values="%s"/></filter>' % (fid, values))
        return "url(#%s)" % fid

    def clip(self, inner):
        cid = self.uid("c")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, inner))
        return "url(#%s)" % cid

    def text(self):
        vb = " ".join(str(v) for v in self.view)
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">'
                '<defs>%s</defs>%s</svg>\n'
                % (self.w, self.h, vb, "".join(self.defs), "".join(self.body)))

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(self.text())


# ---------------------------------------------------------------- shapes

def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append('%s="%s"' % (k.rstrip("_").replace("_", "-"), v))
    return " ".join(out)


def circle(cx, cy, r, **kw):
    return '<circle cx="%.2f" cy="%.2f" r="%.2f" %s/>' % (cx, cy, r, attrs(**kw))


def ellipse(cx, cy, rx, ry, **kw):
    return '<ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f" %s/>' % (cx, cy, rx, ry, attrs(**kw))


def rect(x, y, w, h, rx=0, **kw):
    return '<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" %s/>' % (x, y, w, h, rx, attrs(**kw))


def path(d, **kw):
    return '<path d="%s" %s/>' % (d, attrs(**kw))


def line(x1, y1, x2, y2, **kw):
    return '<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" %s/>' % (x1, y1, x2, y2, attrs(**kw))


def poly(pts, **kw):
    return '<polygon points="%s" %s/>' % (" ".join("%.2f,%.2f" % p for p in pts), attrs(**kw))


def polyline(pts, **kw):
    return '<polyline points="%s" %s/>' % (" ".join("%.2f,%.2f" % p for p in pts), attrs(**kw))


def group(inner, **kw):
    if isinstance(inner, (list, tuple)):
        inner = "".join(p for p in inner if p)
    return "<g %s>%s</g>" % (attrs(**kw), inner)


def text(x, y, s, size, fill="#fff", anchor="middle", weight="bold", **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    f = ' fill="%s"' % fill if fill else ""
    return ('<text x="%.2f" y="%.2f" font-family="%s" font-size="%s" font-weight="%s" '
            'text-anchor="%s"%s %s>%s</text>' % (x, y, FONT, size, weight, anchor, f, attrs(**kw), s))


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def star(cx, cy, r1, r2, n, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        pts.append(polar(cx, cy, r, rot + i * 180.0 / n))
    return pts


def arc_band(cx, cy, r1, r2, a0, a1):
    """Closed band between radii r1 < r2 from angle a0 to a1 (degrees, y down)."""
    p0 = polar(cx, cy, r2, a0)
    p1 = polar(cx, cy, r2, a1)
    p2 = polar(cx, cy, r1, a1)
    p3 = polar(cx, cy, r1, a0)
    large = 1 if abs(a1 - a0) > 180 else 0
    return ("M%.2f,%.2f A%.2f,%.2f 0 %d 1 %.2f,%.2f L%.2f,%.2f A%.2f,%.2f 0 %d 0 %.2f,%.2f Z"
            % (p0[0], p0[1], r2, r2, large, p1[0], p1[1], p2[0], p2[1], r1, r1, large, p3[0], p3[1]))


def hexagon(cx, cy, r, rot=0):
    return [polar(cx, cy, r, rot + 60 * i) for i in range(6)]


def bolt(cx, cy, s):
    """A lightning bolt, pointing down, about s tall."""
    pts = [(0.10, -0.5), (-0.22, 0.05), (0.0, 0.05), (-0.12, 0.5), (0.24, -0.1), (0.02, -0.1), (0.16, -0.5)]
    return [(cx + x * s, cy + y * s) for x, y in pts]
