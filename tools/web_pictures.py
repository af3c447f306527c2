#!/usr/bin/python3
"""Compact forms of the large pictures for the browser build.

usage: web_pictures.py ASSET_DIR
In ASSET_DIR (a copy of assets/ for the page), the arena floor becomes a
JPEG a little under the size it is drawn at on the 1080x1920 canvas (1642
px; the first visit's bytes are counted), laid on the arena's
background colour (the floor is the bottom layer and its corners show that
colour anyway): a quarter of the PNG's bytes. The game looks for name.jpg
when name.png is missing.
"""
import os
import sys

from PIL import Image

# (picture, side in pixels, the colour under it: ArenaLook::background)
OPAQUE = [("arena/floor.png", 1408, (14, 18, 30))]
# 65 looks the same as 72 on this dark floor and leaves the title room.
QUALITY = 65


def main(root):
    for rel, side, under in OPAQUE:
        src = os.path.join(root, rel)
        img = Image.open(src).convert("RGBA")
        back = Image.new("RGBA", img.size, under + (255,))
        back.alpha_composite(img)
        out = back.convert("RGB").resize((side, side), Image.LANCZOS)
        dst = src[: -len(".png")] + ".jpg"
        before = os.path.getsize(src)
        out.save(dst, "JPEG", quality=QUALITY, optimize=True)
        os.remove(src)
        print("web pictures: %s %d -> %s %d bytes" % (rel, before, os.path.basename(dst), os.path.getsize(dst)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
