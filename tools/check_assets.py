#!/usr/bin/python3
"""Checks that every asset the game loads exists and is sane (size, kind, length)."""

import os
import sys

import skin_table
from assetinfo import ogg_info, png_size, wav_info

SKINS = skin_table.ids()
BUTTONS = ["left", "right", "hook", "flash", "prev", "next", "select", "pause", "home", "restart",
           "continue", "shop", "pvp", "pvc", "bgm", "sfx", "korean", "english", "close"]
LINES = ["00_welcome", "01_firstblood", "02_killenemy", "03_doublekill", "04_triplekill",
         "05_quadrakill", "06_pentakill", "07_killingspree", "08_rampage", "09_unstoppable",
         "10_dominating", "11_godlike", "12_legendary", "13_shutdown", "14_killedbyenemy"]


def expected():
    """(path, exact pixel size, the path of a picture of the same size, or None)"""
    out = []
    for s in SKINS:
        for part in ("body", "arm", "hand", "dead"):
            out.append(("robots/%s/%s.png" % (s, part), (256, 256)))
        out.append(("robots/%s/cable.png" % s, (32, 256)))
        out.append(("robots/%s/preview.png" % s, (512, 512)))
        if s.startswith("police"):
            out.append(("robots/%s/siren_on.png" % s, (256, 128)))
            out.append(("robots/%s/siren_off.png" % s, (256, 128)))
    for f in ("respawn", "struggle", "shield", "flash", "blue_aura", "red_aura", "aim_pointer", "walk_dust"):
        out.append(("fx/%s.png" % f, None))
    out.append(("arena/floor.png", (2048, 2048)))
    out.append(("arena/rim.png", None))
    out += [("buffs/blue.png", None), ("buffs/red.png", None)]
    out += [("minions/minion%d.png" % i, None) for i in range(3)]
    out += [("ui/btn_%s.png" % b, None) for b in BUTTONS]
    for f in ("off_mark", "panel", "panel_dark", "cool_hook", "cool_flash", "result_card_pvp",
              "result_card_pvc", "result_red_win", "result_blue_win", "result_draw_red",
              "result_draw_blue", "result_deco_bar", "new_highscore", "gold_kr", "gold_en",
              "title_kr", "title_en", "rate_window", "rate_window_kr", "rate_window_en", "yes_kr", "yes_en", "no_kr", "no_en", "ad_card",
              "btn_buy", "bought", "btn_watch_ad", "btn_wide", "coin", "shop_card", "shop_header", "shop_footer"):
        out.append(("ui/%s.png" % f, None))
    # pictures with words come in English and Korean; the twin matches its English size
    for f in ("result_red_win", "result_blue_win", "result_draw_red", "result_draw_blue", "new_highscore", "ad_card"):
        out.append(("ui/%s_kr.png" % f, "ui/%s.png" % f))
    out.append(("ui/btn_trophies.png", "ui/btn_home.png"))
    for n in range(1, 6):
        out.append(("ui/trophies/%d.png" % n, (256, 256)))
        out.append(("ui/trophies/%d_locked.png" % n, (256, 256)))
    out += [("ui/trophy_row.png", (1000, 200)), ("ui/trophy_row_locked.png", (1000, 200)),
            ("ui/trophy_reached.png", (128, 128)), ("ui/records_panel.png", (1040, 560)),
            ("ui/new_trophy_band.png", (660, 260))]
    out.append(("ui/icon.png", (256, 256)))
    out += [("ui/digits/%d.png" % i, None) for i in range(10)] + [("ui/digits/plus.png", None)]
    return out


def main(root):
    bad = []
    n = 0
    for rel, size in expected():
        full = os.path.join(root, rel)
        n += 1
        if not os.path.isfile(full):
            bad.append("missing " + rel)
            continue
        b = os.path.getsize(full)
        if b < 200:
            bad.append("too small (%d bytes) %s" % (b, rel))
        try:
            w, h = png_size(full)
        except ValueError as e:
            bad.append(str(e))
            continue
        if isinstance(size, str):
            try:
                size = png_size(os.path.join(root, size))
            except (OSError, ValueError):
                size = None
        if size and (w, h) != size:
            bad.append("%s is %dx%d, want %dx%d" % (rel, w, h, size[0], size[1]))
        if w < 8 or h < 8 or w > 4096 or h > 4096:
            bad.append("odd size %dx%d %s" % (w, h, rel))
    sounds = [("sounds/sfx/%s.wav" % s, 0.03, 3.0) for s in
              ("button", "respawn", "flash", "launchgrab", "catch", "gameover", "siren")]
    sounds.append(("sounds/music/king_of_zorboquix.ogg", 30.0, 60.0))
    for lang in ("kr", "en"):
        sounds += [("sounds/voice/%s/%s.ogg" % (lang, l), 0.2, 1.6) for l in LINES]
    for rel, lo, hi in sounds:
        full = os.path.join(root, rel)
        n += 1
        if not os.path.isfile(full):
            bad.append("missing " + rel)
            continue
        try:
            if rel.endswith(".wav"):
                sec, rate, ch, bits = wav_info(full)
                if rate != 44100 or bits != 16:
                    bad.append("%s is %d Hz %d-bit, want 44100 Hz 16-bit" % (rel, rate, bits))
            else:
                sec, rate, ch, _ = ogg_info(full)
        except (ValueError, IndexError) as e:
            bad.append("unreadable %s: %s" % (rel, e))
            continue
        if not lo <= sec <= hi:
            bad.append("%s lasts %.2f s, want %.2f..%.2f" % (rel, sec, lo, hi))
    total = 0
    for dirpath, _, files in os.walk(root):
        total += sum(os.path.getsize(os.path.join(dirpath, f)) for f in files)
    if total > 30 * 1024 * 1024:
        bad.append("assets total %.1f MB, over 30 MB" % (total / 1048576.0))
    for b in bad:
        print("FAIL", b)
    print("%d files checked, %d problems, assets total %.2f MB" % (n, len(bad), total / 1048576.0))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else
                  os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")))
