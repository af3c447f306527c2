#!/usr/bin/env python3
"""Cuts the game's fonts down to the characters it can show, for the browser.

The character set is read from the game's own sources: every character of
every source file under src/ (the strings table, the skin catalogue and every
other text the game draws live there), plus printable ASCII for numbers and
names. Nothing is listed by hand, so a new or renamed text is picked up by the
next build.

usage: web_fonts.py SRC_DIR OUT_DIR FONT.ttf...
Writes OUT_DIR/<font name> for each font and OUT_DIR/glyphs.txt.
"""
import logging
import os
import sys


def game_characters(src_dir):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for folder, _, files in os.walk(src_dir):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                chars.update(f.read())
    # Drawn text has no control characters; a space, a no-break space and an
    # ellipsis stand in for what may be cut short.
    chars = {c for c in chars if c.isprintable()}
    chars.update("\u00a0\u2026")
    return "".join(sorted(chars))


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    src_dir, out_dir, fonts = argv[1], argv[2], argv[3:]
    try:
        from fontTools import subset
    except ImportError:
        sys.stderr.write("web_fonts: needs fontTools (Debian: python3-fonttools)\n")
        return 1
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    text = game_characters(src_dir)
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "glyphs.txt"), "w", encoding="utf-8") as f:
        f.write(text)
    for font in fonts:
        out = os.path.join(out_dir, os.path.basename(font))
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        loaded = subset.load_font(font, options)
        s = subset.Subsetter(options)
        s.populate(text=text)
        s.subset(loaded)
        subset.save_font(loaded, out, options)
        print("web_fonts: %s: %d characters, %d -> %d bytes"
              % (os.path.basename(font), len(text), os.path.getsize(font), os.path.getsize(out)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
