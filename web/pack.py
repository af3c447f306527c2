#!/usr/bin/env python3
"""Lays out the browser page: the core data package, the rest of the assets as
single files, icons, the web app manifest and the service worker's file list.

usage: pack.py ROOT STAGE SITE
STAGE/all holds every asset as the game reads it; the compiled zorbo.js and
zorbo.wasm are taken from STAGE/../cmake.
"""
import fnmatch
import hashlib
import json
import os
import shutil
import subprocess
import sys


def core_patterns(root):
    with open(os.path.join(root, "web", "core-assets.txt"), encoding="utf-8") as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def in_core(rel, patterns):
    return any(rel == p or rel.startswith(p.rstrip("/") + "/") or fnmatch.fnmatch(rel, p) for p in patterns)


def files_under(top):
    out = []
    for folder, _, files in os.walk(top):
        for name in files:
            out.append(os.path.relpath(os.path.join(folder, name), top).replace(os.sep, "/"))
    return sorted(out)


def make_icons(src, site):
    from PIL import Image

    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    img = Image.open(src).convert("RGBA")
    names = []
    for size in (192, 512):
        name = "icons/icon-%d.png" % size
        img.resize((size, size), Image.LANCZOS).save(os.path.join(site, name), optimize=True)
        names.append((name, size))
    return names


def main(argv):
    root, stage, site = argv[1], argv[2], argv[3]
    cmake = os.path.join(os.path.dirname(stage), "cmake")
    patterns = core_patterns(root)
    everything = files_under(os.path.join(stage, "all"))
    core = [r for r in everything if in_core(r, patterns)]
    rest = [r for r in everything if not in_core(r, patterns)]

    core_dir = os.path.join(stage, "core")
    for rel in core:
        os.makedirs(os.path.dirname(os.path.join(core_dir, rel)), exist_ok=True)
        shutil.copy2(os.path.join(stage, "all", rel), os.path.join(core_dir, rel))
    packager = "/usr/share/emscripten/tools/file_packager.py"
    if not os.path.exists(packager):
        packager = os.path.join(os.path.dirname(shutil.which("emcc") or ""), "tools", "file_packager.py")
    subprocess.run([sys.executable, packager, os.path.join(site, "core.data"), "--preload",
                    core_dir + "@/assets", "--js-output=" + os.path.join(site, "core-data.js")],
                   check=True, stdout=subprocess.DEVNULL)

    listed = []
    for rel in rest:
        dst = os.path.join(site, "assets", rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(os.path.join(stage, "all", rel), dst)
        listed.append({"path": rel, "size": os.path.getsize(dst)})
    with open(os.path.join(site, "assets.json"), "w", encoding="utf-8") as f:
        json.dump(listed, f, separators=(",", ":"))

    for name in ("zorbo.js", "zorbo.wasm"):
        shutil.copy2(os.path.join(cmake, name), os.path.join(site, name))
    for name in ("index.html", "zorbo-page.js"):
        shutil.copy2(os.path.join(root, "web", name), os.path.join(site, name))

    icons = make_icons(os.path.join(stage, "all", "ui", "icon.png"), site)
    manifest = {
        "name": "Zorbo",
        "short_name": "Zorbo",
        "description": "A two-player arcade duel of grabbing robots.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": "#000000",
        "theme_color": "#000000",
        "icons": [{"src": n, "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": "any"} for n, s in icons],
    }
    with open(os.path.join(site, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)

    # The service worker caches every file of this build under a name made
    # from their contents, so a new build replaces the old cache whole.
    files = [f for f in files_under(site) if f != "sw.js"]
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode())
        with open(os.path.join(site, rel), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(os.path.join(root, "web", "sw.js"), encoding="utf-8") as f:
        sw = f.read()
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)
    print("web: %d files with the page, %d fetched later" % (len(core), len(rest)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
