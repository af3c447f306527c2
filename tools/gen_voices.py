#!/usr/bin/python3
"""Announcer lines in Korean and English: espeak-ng speaks, sox gives it the arena sound.

gen_voices.py WORKDIR OUTDIR  ->  OUTDIR/kr/NN_name.ogg, OUTDIR/en/NN_name.ogg

Every line is squeezed to at most 1.5 s (tempo change, pitch kept), lowered,
compressed, given a short arena echo, and then set to one loudness: the same
RMS over the spoken part, with a soft limit on the peaks.
"""

import math
import os
import struct
import subprocess
import sys
import wave

# In the order of the announcer script ids.
LINES = [
    ("00_welcome", "Welcome to the arena", "경기장에 오신 것을 환영합니다"),
    ("01_firstblood", "First blood", "선취점"),
    ("02_killenemy", "Enemy down", "적을 처치했습니다"),
    ("03_doublekill", "Double kill", "더블킬"),
    ("04_triplekill", "Triple kill", "트리플킬"),
    ("05_quadrakill", "Quadra kill", "쿼드라킬"),
    ("06_pentakill", "Penta kill", "펜타킬"),
    ("07_killingspree", "Killing spree", "연속 처치"),
    ("08_rampage", "Rampage", "광란"),
    ("09_unstoppable", "Unstoppable", "막을 수 없습니다"),
    ("10_dominating", "Dominating", "압도적"),
    ("11_godlike", "Godlike", "신과 같은"),
    ("12_legendary", "Legendary", "전설적인"),
    ("13_shutdown", "Shutdown", "제압"),
    ("14_killedbyenemy", "You have been slain", "당신은 처치당했습니다"),
]

RATE = 44100
MAX_SPOKEN = 1.25     # seconds of speech; the echo tail brings it to <= 1.5 s
TOTAL = 1.5
TARGET_RMS = 0.16     # about -16 dBFS over the spoken part
PEAK = 0.92

VOICES = {"en": ("en+m3", "170", "38"), "kr": ("ko+m3", "200", "40")}


def run(args):
    subprocess.check_call(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def duration(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / float(w.getframerate())


def read(path):
    with wave.open(path, "rb") as w:
        n = w.getnframes()
        assert w.getnchannels() == 1 and w.getsampwidth() == 2
        data = struct.unpack("<%dh" % n, w.readframes(n))
        return [v / 32768.0 for v in data], w.getframerate()


def write(path, buf, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1, min(1, v)) * 32767))) for v in buf))


def level(buf):
    """RMS over the louder half of 20 ms blocks, so pauses do not count."""
    blk = int(0.02 * RATE)
    rms = []
    for i in range(0, len(buf) - blk, blk):
        s = sum(v * v for v in buf[i:i + blk]) / blk
        rms.append(s)
    rms.sort()
    top = rms[len(rms) // 2:] or rms
    return math.sqrt(sum(top) / len(top))


def make_line(work, out, lang, name, words):
    voice, speed, pitch = VOICES[lang]
    raw = os.path.join(work, "%s_%s_raw.wav" % (lang, name))
    trimmed = os.path.join(work, "%s_%s_trim.wav" % (lang, name))
    fx = os.path.join(work, "%s_%s_fx.wav" % (lang, name))
    final = os.path.join(work, "%s_%s.wav" % (lang, name))
    run(["espeak-ng", "-v", voice, "-s", speed, "-p", pitch, "-a", "160", "-w", raw, words])
    run(["sox", "-R", raw, "-r", str(RATE), "-c", "1", "-b", "16", trimmed,
         "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse"])
    spoken = duration(trimmed)
    tempo = max(1.0, spoken / MAX_SPOKEN)
    chain = []
    if tempo > 1.0:
        chain += ["tempo", "-s", "%.4f" % tempo]
    chain += ["pitch", "-180",
              "highpass", "100", "bass", "+5", "150", "treble", "+4", "3500",
              "overdrive", "3", "10",
              "compand", "0.004,0.10", "6:-70,-60,-30,-12,0,-5", "-3", "-90", "0.004",
              "pad", "0", "0.35",
              "echos", "0.8", "0.75", "55", "0.28", "110", "0.14",
              "rate", str(RATE)]
    run(["sox", "-R", trimmed, fx] + chain)
    buf, rate = read(fx)
    n = min(len(buf), int(TOTAL * RATE))
    buf = buf[:n]
    fade = int(0.06 * RATE)
    for i in range(fade):
        buf[n - 1 - i] *= i / float(fade)
    for i in range(min(64, n)):
        buf[i] *= i / 64.0
    g = TARGET_RMS / max(1e-6, level(buf))
    buf = [PEAK * math.tanh(v * g / PEAK) for v in buf]
    write(final, buf, rate)
    dst = os.path.join(out, lang, name + ".ogg")
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    run(["oggenc", "-Q", "-q", "4", "--serial", "1", "-o", dst, final])
    return spoken, tempo, n / float(RATE), level(buf), max(abs(v) for v in buf)


def main(work, out):
    os.makedirs(work, exist_ok=True)
    for name, en, kr in LINES:
        for lang, words in (("en", en), ("kr", kr)):
            spoken, tempo, total, rms, peak = make_line(work, out, lang, name, words)
            print("%s/%-18s speech %.2f s tempo x%.2f -> %.2f s  rms %.3f peak %.2f"
                  % (lang, name, spoken, tempo, total, rms, peak))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
