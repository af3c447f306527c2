#!/usr/bin/python3
"""Prints assets/manifest.txt: every asset with its pixel size or its length."""

import os
import sys

from assetinfo import ogg_info, png_size, wav_info


def main(root):
    print("# Every asset file; pictures: width x height in pixels; sounds: length in seconds.")
    print("# Made by tools/build_assets.sh; see assets/LICENSES.md.")
    for dirpath, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root)
            if rel in ("manifest.txt", "LICENSES.md"):
                continue
            size = os.path.getsize(full)
            if name.endswith(".png"):
                w, h = png_size(full)
                print("%-48s %5dx%-5d %8d bytes" % (rel, w, h, size))
            elif name.endswith(".wav"):
                sec, rate, ch, bits = wav_info(full)
                print("%-48s %8.3f s  %d Hz %d-bit %s %8d bytes" % (rel, sec, rate, bits, "mono" if ch == 1 else "stereo", size))
            elif name.endswith(".ogg"):
                sec, rate, ch, n = ogg_info(full)
                print("%-48s %8.3f s  %d Hz ogg %s (%d samples) %8d bytes" % (rel, sec, rate, "mono" if ch == 1 else "stereo", n, size))
            else:
                print("%-48s %8d bytes" % (rel, size))


if __name__ == "__main__":
    main(sys.argv[1])
