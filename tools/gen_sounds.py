#!/usr/bin/python3
"""Sound effects and the title music, synthesised from scratch.

gen_sounds.py WORKDIR OUTDIR
  OUTDIR/sfx/*.wav                 44.1 kHz 16-bit mono, short
  OUTDIR/music/king_of_zorboquix.ogg   a 32 s stereo loop (16 bars at 120 bpm)

The music is mixed into a circular buffer of exactly one loop's length: tails
of notes that run past the end wrap round to the start, so the last sample
flows into the first and the loop has no click and no fade.
"""

import math
import os
import random
import struct
import subprocess
import sys
import wave

RATE = 44100
TAU = 2 * math.pi


# ================================================================ basics

def write_wav(path, chans, rate=RATE):
    """chans: list of equal-length float lists in [-1, 1] (1 = mono, 2 = stereo)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    n = len(chans[0])
    frames = bytearray()
    for i in range(n):
        for c in chans:
            v = max(-1.0, min(1.0, c[i]))
            frames += struct.pack("<h", int(round(v * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(chans))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def normalise(buf, peak=0.89):
    m = max(abs(v) for v in buf) or 1.0
    g = peak / m
    return [v * g for v in buf]


def fade_edges(buf, ms_in=2.0, ms_out=8.0):
    """Tiny ramps so a one-shot starts and stops on silence."""
    a = int(RATE * ms_in / 1000)
    b = int(RATE * ms_out / 1000)
    n = len(buf)
    for i in range(min(a, n)):
        buf[i] *= i / float(a)
    for i in range(min(b, n)):
        buf[n - 1 - i] *= i / float(b)
    return buf


def env_ad(i, n, attack, decay_pow=1.0):
    t = i / float(n)
    if t < attack:
        return t / attack
    return (1 - (t - attack) / (1 - attack)) ** decay_pow


def lowpass(buf, cutoff):
    """One-pole low-pass; cutoff may be a function of the sample index."""
    out = []
    y = 0.0
    fixed = not callable(cutoff)
    a = 1 - math.exp(-TAU * cutoff / RATE) if fixed else 0
    for i, x in enumerate(buf):
        if not fixed:
            a = 1 - math.exp(-TAU * cutoff(i) / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(buf, cutoff):
    lp = lowpass(buf, cutoff)
    return [x - l for x, l in zip(buf, lp)]


def sweep(n, f0, f1, shape=lambda p: math.sin(p), curve=1.0):
    out = []
    ph = 0.0
    for i in range(n):
        t = (i / float(n)) ** curve
        f = f0 + (f1 - f0) * t
        ph += TAU * f / RATE
        out.append(shape(ph))
    return out


def square_soft(p):
    # a rounded square: first three odd harmonics
    return math.sin(p) + math.sin(3 * p) / 3 + math.sin(5 * p) / 5


def saw_soft(p, k=6):
    return sum(math.sin(h * p) / h for h in range(1, k + 1))


def noise(n, seed):
    r = random.Random(seed)
    return [r.uniform(-1, 1) for _ in range(n)]


def mixadd(dst, src, at=0, gain=1.0):
    for i, v in enumerate(src):
        j = at + i
        if 0 <= j < len(dst):
            dst[j] += v * gain


# ================================================================ effects

def sfx_button():
    n = int(0.07 * RATE)
    tone = sweep(n, 900, 1500, curve=0.5)
    out = [tone[i] * (1 - i / float(n)) ** 3 for i in range(n)]
    click = noise(300, 1)
    mixadd(out, [click[i] * (1 - i / 300.0) ** 2 for i in range(300)], 0, 0.35)
    return fade_edges(normalise(out, 0.8), 0.5, 5)


def sfx_respawn():
    n = int(0.65 * RATE)
    base = sweep(n, 260, 1040, curve=0.7)
    det = sweep(n, 263, 1052, curve=0.7)
    out = [(base[i] + 0.6 * det[i]) * env_ad(i, n, 0.15, 1.5) * 0.6 for i in range(n)]
    # sparkle: a rising arpeggio of bell tones
    for k, f in enumerate((880, 1109, 1319, 1760, 2217)):
        m = int(0.22 * RATE)
        bell = [(math.sin(TAU * f * i / RATE) + 0.4 * math.sin(TAU * f * 2.76 * i / RATE)) *
                math.exp(-i / (0.05 * RATE)) for i in range(m)]
        mixadd(out, bell, int((0.1 + k * 0.08) * RATE), 0.35)
    return fade_edges(normalise(out))


def sfx_flash():
    n = int(0.36 * RATE)
    nz = noise(n, 2)
    nz = lowpass(nz, lambda i: 9000 * (1 - i / float(n)) + 400)
    nz = highpass(nz, 300)
    out = [nz[i] * env_ad(i, n, 0.08, 2.0) * 1.6 for i in range(n)]
    zap = sweep(n, 2400, 300, shape=square_soft, curve=0.4)
    mixadd(out, [zap[i] * (1 - i / float(n)) ** 2.5 for i in range(n)], 0, 0.3)
    return fade_edges(normalise(out))


def sfx_launchgrab():
    n = int(0.42 * RATE)
    thwip = sweep(int(0.16 * RATE), 700, 160, curve=0.6)
    out = [0.0] * n
    mixadd(out, [v * (1 - i / float(len(thwip))) ** 1.5 for i, v in enumerate(thwip)], 0, 0.8)
    # chain rattle: short metallic ticks getting further apart
    r = random.Random(3)
    t = 0.03
    k = 0
    while t < 0.38:
        m = int(0.018 * RATE)
        f = r.uniform(2800, 4200)
        tick = [(math.sin(TAU * f * i / RATE) + 0.5 * math.sin(TAU * f * 1.47 * i / RATE)) *
                math.exp(-i / (0.004 * RATE)) for i in range(m)]
        mixadd(out, tick, int(t * RATE), 0.45 * (1 - t / 0.42))
        t += 0.022 + k * 0.004
        k += 1
    nz = highpass(noise(n, 4), 2000)
    mixadd(out, [nz[i] * math.exp(-i / (0.03 * RATE)) for i in range(n)], 0, 0.3)
    return fade_edges(normalise(out))


def sfx_catch():
    n = int(0.45 * RATE)
    out = [0.0] * n
    # metallic clank: inharmonic partials
    for f, a, dec in ((420, 1.0, 0.12), (1130, 0.6, 0.08), (1790, 0.45, 0.06), (2630, 0.3, 0.04), (3410, 0.2, 0.03)):
        mixadd(out, [math.sin(TAU * f * i / RATE) * math.exp(-i / (dec * RATE)) for i in range(n)], 0, a)
    thud = sweep(int(0.2 * RATE), 160, 50, curve=0.5)
    mixadd(out, [v * (1 - i / float(len(thud))) ** 2 for i, v in enumerate(thud)], 0, 1.2)
    nz = noise(2000, 5)
    mixadd(out, [nz[i] * (1 - i / 2000.0) ** 3 for i in range(2000)], 0, 0.6)
    return fade_edges(normalise(out), 0.3, 10)


def sfx_gameover():
    notes = [(0.0, 523.25), (0.18, 392.0), (0.36, 329.63), (0.56, 261.63)]
    n = int(1.35 * RATE)
    out = [0.0] * n
    for k, (t, f) in enumerate(notes):
        m = int((0.28 if k < 3 else 0.78) * RATE)
        vib = 0.0
        note = []
        ph = 0.0
        for i in range(m):
            ff = f * (1 + (0.012 * math.sin(TAU * 5.5 * i / RATE) if k == 3 else 0))
            ph += TAU * ff / RATE
            note.append(square_soft(ph) * env_ad(i, m, 0.02, 1.3))
        note = lowpass(note, 3500)
        mixadd(out, note, int(t * RATE), 0.5)
    return fade_edges(normalise(out))


def sfx_siren():
    n = int(1.0 * RATE)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / float(RATE)
        f = 900 + 260 * math.sin(TAU * 2.0 * t - math.pi / 2)
        ph += TAU * f / RATE
        out.append((math.sin(ph) + 0.3 * math.sin(2 * ph) + 0.12 * math.sin(3 * ph)) * env_ad(i, n, 0.03, 0.6))
    return fade_edges(normalise(out, 0.75))


# ================================================================ music

BPM = 120
BEAT = 60.0 / BPM
BARS = 16
LOOP = int(round(BARS * 4 * BEAT * RATE))   # 32 s = 1,411,200 samples, exact


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


class Loop:
    def __init__(self):
        self.l = [0.0] * LOOP
        self.r = [0.0] * LOOP

    def add(self, samples, at_sec, gain=1.0, pan=0.0):
        at = int(round(at_sec * RATE))
        gl = gain * math.cos((pan + 1) * math.pi / 4)
        gr = gain * math.sin((pan + 1) * math.pi / 4)
        L, R = self.l, self.r
        for i, v in enumerate(samples):
            j = (at + i) % LOOP
            L[j] += v * gl
            R[j] += v * gr


def tone(freq, dur, wave_fn, attack=0.005, release=0.08, vib=0.0, cutoff=None):
    n = int((dur + release) * RATE)
    hold = int(dur * RATE)
    a = max(1, int(attack * RATE))
    out = []
    ph = 0.0
    for i in range(n):
        f = freq * (1 + vib * math.sin(TAU * 5.0 * i / RATE)) if vib else freq
        ph += TAU * f / RATE
        if i < a:
            e = i / float(a)
        elif i < hold:
            e = 1.0 - 0.25 * (i - a) / float(max(1, hold - a))
        else:
            e = 0.75 * (1 - (i - hold) / float(n - hold))
        out.append(wave_fn(ph) * e)
    if cutoff:
        out = lowpass(out, cutoff)
    return out


def kick():
    n = int(0.3 * RATE)
    s = sweep(n, 140, 42, curve=0.35)
    return [s[i] * (1 - i / float(n)) ** 2 for i in range(n)]


def snare(seed):
    n = int(0.18 * RATE)
    nz = highpass(noise(n, seed), 900)
    body = [math.sin(TAU * 190 * i / RATE) for i in range(n)]
    return [(nz[i] * 0.8 + body[i] * 0.5 * math.exp(-i / (0.03 * RATE))) * (1 - i / float(n)) ** 3 for i in range(n)]


def hat(seed, open_=False):
    n = int((0.16 if open_ else 0.04) * RATE)
    nz = highpass(noise(n, seed), 7000)
    return [nz[i] * (1 - i / float(n)) ** (1.5 if open_ else 4) for i in range(n)]


# A minor: Am F C G, twice through each 4 bars
CHORDS = [(57, 60, 64), (53, 57, 60), (48, 52, 55), (55, 59, 62)]
# lead melody for 8 bars, (beat offset, length in beats, midi note); repeated with a lift
MELODY_A = [
    (0, 1, 76), (1, 0.5, 74), (1.5, 0.5, 72), (2, 1, 71), (3, 1, 72),
    (4, 1.5, 69), (5.5, 0.5, 72), (6, 1, 77), (7, 1, 76),
    (8, 1, 72), (9, 0.5, 74), (9.5, 0.5, 76), (10, 1, 79), (11, 1, 76),
    (12, 1.5, 74), (13.5, 0.5, 71), (14, 2, 74),
    (16, 1, 76), (17, 0.5, 74), (17.5, 0.5, 72), (18, 1, 71), (19, 1, 72),
    (20, 1.5, 69), (21.5, 0.5, 72), (22, 1, 77), (23, 1, 81),
    (24, 1, 79), (25, 0.5, 77), (25.5, 0.5, 76), (26, 1, 74), (27, 1, 71),
    (28, 3, 69), (31, 1, 71),
]


def music():
    song = Loop()
    bar = 4 * BEAT
    # drums all the way; lighter in the first 4 bars
    for b in range(BARS):
        t0 = b * bar
        for beat in range(4):
            tb = t0 + beat * BEAT
            if beat in (0, 2) or (b >= 4 and beat == 3 and b % 2):
                song.add(kick(), tb, 0.9)
            if beat in (1, 3) and b >= 2:
                song.add(snare(b * 4 + beat), tb, 0.45)
            song.add(hat(b * 8 + beat * 2), tb, 0.14, 0.3)
            song.add(hat(b * 8 + beat * 2 + 1, open_=(beat == 3)), tb + BEAT / 2, 0.16, 0.3)
        if b % 4 == 3:   # fill
            for k in range(4):
                song.add(snare(500 + b * 4 + k), t0 + 3 * BEAT + k * BEAT / 4, 0.25 + 0.07 * k)
    # bass: driving eighths with an octave pop
    for b in range(BARS):
        root = CHORDS[b % 4][0] - 24
        for k in range(8):
            n = root + (12 if k in (3, 7) else 0)
            song.add(tone(midi(n), BEAT / 2 * 0.8, lambda p: saw_soft(p, 5), release=0.03, cutoff=900),
                     b * bar + k * BEAT / 2, 0.33)
    # arpeggio pad from bar 3
    for b in range(2, BARS):
        ch = CHORDS[b % 4]
        seq = [ch[0], ch[1], ch[2], ch[1] + 12, ch[2] + 12, ch[1] + 12, ch[2], ch[1]] * 2
        for k, n in enumerate(seq):
            song.add(tone(midi(n + 12), BEAT / 4 * 0.7, square_soft, release=0.05, cutoff=2600),
                     b * bar + k * BEAT / 4, 0.07, -0.45 if k % 2 else 0.45)
    # long chord pads underneath
    for b in range(BARS):
        for n in CHORDS[b % 4]:
            song.add(tone(midi(n), bar * 0.95, lambda p: saw_soft(p, 4), attack=0.2, release=0.4, cutoff=1200),
                     b * bar, 0.05, (n % 3 - 1) * 0.4)
    # lead from bar 5 to 12, then again an octave lit up by a second voice
    for rep, start_bar in enumerate((4, 12)):
        for beat, length, n in MELODY_A:
            at = start_bar * bar + beat * BEAT
            if at >= BARS * bar:
                at -= BARS * bar
            if start_bar == 12 and beat >= 16:
                continue   # the second pass plays the first half only, then the loop starts over
            song.add(tone(midi(n), length * BEAT * 0.9, square_soft, attack=0.01, release=0.12, vib=0.004,
                          cutoff=4200), at, 0.16, 0.1)
            if rep == 1:
                song.add(tone(midi(n + 12), length * BEAT * 0.9, math.sin, attack=0.01, release=0.12, vib=0.004),
                         at, 0.06, -0.2)
    # master: gentle saturation then normalise
    L = [math.tanh(1.3 * v) for v in song.l]
    R = [math.tanh(1.3 * v) for v in song.r]
    m = max(max(abs(v) for v in L), max(abs(v) for v in R))
    g = 0.9 / m
    L = [v * g for v in L]
    R = [v * g for v in R]
    # start the file on a rising zero crossing of the left channel where the
    # right one is quiet too (a rotation of under 50 ms; the wrap stays seamless)
    best, k0 = None, 0
    for k in range(1, 2200):
        if L[k - 1] <= 0.0 < L[k]:
            score = abs(L[k]) + abs(R[k])
            if best is None or score < best:
                best, k0 = score, k
    return L[k0:] + L[:k0], R[k0:] + R[:k0]


def main(work, out):
    os.makedirs(work, exist_ok=True)
    for name, fn in (("button", sfx_button), ("respawn", sfx_respawn), ("flash", sfx_flash),
                     ("launchgrab", sfx_launchgrab), ("catch", sfx_catch), ("gameover", sfx_gameover),
                     ("siren", sfx_siren)):
        write_wav(os.path.join(out, "sfx", name + ".wav"), [fn()])
    L, R = music()
    wav = os.path.join(work, "king_of_zorboquix.wav")
    write_wav(wav, [L, R])
    dst = os.path.join(out, "music", "king_of_zorboquix.ogg")
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    subprocess.check_call(["oggenc", "-Q", "-q", "4", "--serial", "1", "-o", dst, wav])


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
