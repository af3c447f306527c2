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


def same_pixels(a, b):
    from PIL import Image

    with Image.open(a) as x, Image.open(b) as y:
        return x.size == y.size and x.convert("RGBA").tobytes() == y.convert("RGBA").tobytes()


def recompress_pngs(top, rels):
    """The title's pictures come with the page: each PNG deflated again by
    zopflipng, about 6% fewer bytes, kept only if every pixel (alpha too)
    reads back the same."""
    zopfli = shutil.which("zopflipng")
    if not zopfli:
        print("web: no zopflipng (Debian: zopfli; scripts/web-install-deps.sh installs it)", file=sys.stderr)
        return False
    jobs = []
    for rel in rels:
        src = os.path.join(top, rel)
        jobs.append((src, src + ".z", subprocess.Popen([zopfli, "-y", src, src + ".z"], stdout=subprocess.DEVNULL)))
        if len(jobs) % 4 == 0:
            jobs[-4][2].wait()
    for src, out, proc in jobs:
        if proc.wait() != 0 or not os.path.exists(out):
            print("web: zopflipng failed on " + src, file=sys.stderr)
            return False
        if os.path.getsize(out) < os.path.getsize(src) and same_pixels(src, out):
            os.replace(out, src)
        else:
            os.remove(out)
    return True


def make_icons(src, site):
    """The icon at two sizes, and a maskable one: the icon inside the middle
    four fifths (the part every mask keeps) of a square of its own dark edge."""
    from PIL import Image

    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    img = Image.open(src).convert("RGBA")
    names = []
    for size in (32, 192, 512):
        name = "icons/icon-%d.png" % size
        # A palette of 256 colours: a fifth of the bytes, the same look at
        # these sizes (the page's own icon comes with the first visit).
        small = img.resize((size, size), Image.LANCZOS).quantize(256, method=Image.Quantize.FASTOCTREE)
        small.save(os.path.join(site, name), optimize=True)
        names.append((name, size, "any"))
    size = 512
    inner = int(size * 0.8)
    edge = img.getpixel((img.width // 2, img.height // 20))[:3]
    mask = Image.new("RGBA", (size, size), edge + (255,))
    small = img.resize((inner, inner), Image.LANCZOS)
    mask.alpha_composite(small, ((size - inner) // 2, (size - inner) // 2))
    name = "icons/icon-maskable-512.png"
    mask.convert("RGB").quantize(256, method=Image.Quantize.FASTOCTREE).save(os.path.join(site, name), optimize=True)
    names.append((name, size, "maskable"))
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
    if not recompress_pngs(core_dir, [r for r in core if r.endswith(".png")]):
        return 1
    packager = "/usr/share/emscripten/tools/file_packager.py"
    if not os.path.exists(packager):
        packager = os.path.join(os.path.dirname(shutil.which("emcc") or ""), "tools", "file_packager.py")
    subprocess.run([sys.executable, packager, os.path.join(site, "core.data"), "--preload",
                    core_dir + "@/assets", "--js-output=" + os.path.join(site, "core-data.js")],
                   check=True, stdout=subprocess.DEVNULL)

    # What the title may show next (the other language's title, the plain
    # face) comes first, then the rest smallest first: more scenes ready sooner.
    first = ("ui/title_", "fonts/")
    rest.sort(key=lambda r: (not r.startswith(first), os.path.getsize(os.path.join(stage, "all", r))))
    listed = []
    for rel in rest:
        dst = os.path.join(site, "assets", rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(os.path.join(stage, "all", rel), dst)
        listed.append({"path": rel, "size": os.path.getsize(dst)})

    for name in ("zorbo.js", "zorbo.wasm"):
        shutil.copy2(os.path.join(cmake, name), os.path.join(site, name))
    shutil.copy2(os.path.join(root, "web", "index.html"), os.path.join(site, "index.html"))
    # The page counts the bytes the title needs as they arrive.
    title = {n: os.path.getsize(os.path.join(site, n)) for n in ("zorbo.wasm", "core.data")}
    with open(os.path.join(root, "web", "zorbo-page.js"), encoding="utf-8") as f:
        page = f.read().replace("@TITLE_BYTES@", json.dumps(title))
    with open(os.path.join(site, "zorbo-page.js"), "w", encoding="utf-8") as f:
        f.write(page)

    icons = make_icons(os.path.join(stage, "all", "ui", "icon.png"), site)
    manifest = {
        "id": "./",
        "name": "Zorbo",
        "short_name": "Zorbo",
        "description": "A two-player arcade duel of grabbing robots.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": "#000000",
        "theme_color": "#000000",
        "icons": [{"src": n, "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": p} for n, s, p in icons
                  if s >= 192],
    }
    with open(os.path.join(site, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)

    # Brotli copies of the large files for the server, at the best setting
    # (seconds each: done once here, not per request).
    big = [n for n in ("zorbo.wasm", "zorbo.js", "core.data", "core-data.js", "assets.json")
           if os.path.exists(os.path.join(site, n))]
    compress = ("const z = require('zlib'), fs = require('fs');"
                "for (const f of process.argv.slice(1)) { const b = fs.readFileSync(f);"
                " fs.writeFileSync(f + '.br', z.brotliCompressSync(b, { params: {"
                " [z.constants.BROTLI_PARAM_QUALITY]: 11, [z.constants.BROTLI_PARAM_LGWIN]: 24,"
                " [z.constants.BROTLI_PARAM_SIZE_HINT]: b.length } })); }")

    # This build's files under a name made from their contents, so a new
    # build replaces the old offline cache whole. The service worker keeps
    # the page's own files; the page puts each asset it fetched in the same
    # cache (assets.json names it), so nothing is fetched twice.
    files = [f for f in files_under(site) if f not in ("sw.js", "assets.json") and not f.endswith(".br")]
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode())
        with open(os.path.join(site, rel), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    version = digest.hexdigest()[:16]
    with open(os.path.join(site, "assets.json"), "w", encoding="utf-8") as f:
        json.dump({"version": version, "files": listed}, f, separators=(",", ":"))
    shell = ["./", "assets.json"] + [f for f in files if not f.startswith("assets/")]
    with open(os.path.join(root, "web", "sw.js"), encoding="utf-8") as f:
        sw = f.read()
    sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(shell))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)
    procs = [subprocess.Popen(["node", "-e", compress, os.path.join(site, n)]) for n in big]
    if any(p.wait() != 0 for p in procs):
        print("web: cannot make the Brotli copies", file=sys.stderr)
        return 1
    print("web: %d files with the page, %d fetched later" % (len(core), len(rest)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
