#!/usr/bin/env python3
"""Start-up of the game against the floor: a bare SDL2 program that opens one
window, draws one frame and quits (sdl_floor.cpp, built here).

Runs `zorbo --frames 1` (start, first presented frame, quit) and the floor in
turn, pair after pair, on an X display (a private Xvfb unless --display is
given) with SDL's dummy audio driver, and prints the median of the pairwise
ratios of wall time, CPU time and peak memory. Then a headless `--frames 1`
run with its data folder on a RAM disk: the median of its wall time over its
own CPU time (1.0 means no idle wait on the way in or out).

  bench/startup/side_by_side.py [--zorbo build/zorbo] [--runs 15]

Goals: wall <= 1.25x the floor, peak memory <= 1.5x, headless wall <= 1.3x CPU.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def run(cmd, env):
    """Wall seconds, CPU seconds and peak resident MiB of one whole process."""
    null = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_RDWR, 0) for fd in (0, 1, 2)]
    start = time.monotonic()
    pid = os.posix_spawn(cmd[0], cmd, env, file_actions=null)
    _, status, ru = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed ({status}): {' '.join(cmd)}")
    return wall, ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024.0


def build_floor(out_dir):
    exe = os.path.join(out_dir, "sdl_floor")
    flags = subprocess.run(["sdl2-config", "--cflags", "--libs"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["g++", "-O2", os.path.join(HERE, "sdl_floor.cpp"), *flags, "-o", exe], check=True)
    return exe


def start_xvfb():
    for n in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return xvfb, f":{n}"
            if xvfb.poll() is not None:
                break
            time.sleep(0.05)
        xvfb.kill()
    sys.exit("cannot start Xvfb (apt-get install xvfb)")


def median_row(name, values, unit=""):
    print(f"  {name:<28} {statistics.median(values):8.3f}{unit}   (min {min(values):.3f}, max {max(values):.3f})")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--zorbo", default=os.path.join(ROOT, "build", "zorbo"))
    ap.add_argument("--runs", type=int, default=15, help="pairs counted (after one warm-up pair)")
    ap.add_argument("--display", help="use this X display instead of a private Xvfb")
    args = ap.parse_args()
    if not os.access(args.zorbo, os.X_OK):
        sys.exit(f"no game binary at {args.zorbo} (make build)")

    work = tempfile.mkdtemp(prefix="zorbo-startup-")
    ram = tempfile.mkdtemp(prefix="zorbo-startup-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    xvfb = None
    try:
        floor = build_floor(work)
        display = args.display
        if not display:
            xvfb, display = start_xvfb()
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("SDL_RENDER_DRIVER", None)
        game = [args.zorbo, "--frames", "1", "--data-dir", os.path.join(ram, "window")]
        os.makedirs(game[-1])

        wall, cpu, peak = [], [], []
        g_wall, g_cpu, g_peak, f_wall, f_cpu, f_peak = [], [], [], [], [], []
        for i in range(args.runs + 1):
            a = run(game, env)
            b = run([floor], env)
            if i == 0:
                continue  # warm-up: caches, the first profile
            g_wall.append(a[0]); g_cpu.append(a[1]); g_peak.append(a[2])
            f_wall.append(b[0]); f_cpu.append(b[1]); f_peak.append(b[2])
            wall.append(a[0] / b[0]); cpu.append(a[1] / b[1]); peak.append(a[2] / b[2])

        print(f"window, {args.runs} pairs in turn on {display} (SDL_AUDIODRIVER=dummy):")
        median_row("game wall", g_wall, " s")
        median_row("floor wall", f_wall, " s")
        median_row("game cpu", g_cpu, " s")
        median_row("floor cpu", f_cpu, " s")
        median_row("game peak", g_peak, " MiB")
        median_row("floor peak", f_peak, " MiB")
        median_row("ratio wall (goal <= 1.25)", wall)
        median_row("ratio cpu", cpu)
        median_row("ratio peak (goal <= 1.5)", peak)

        henv = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
        henv.pop("DISPLAY", None)
        headless = [args.zorbo, "--headless", "--frames", "1", "--data-dir", os.path.join(ram, "headless")]
        os.makedirs(headless[-1])
        h_wall, h_cpu, h_ratio = [], [], []
        for i in range(args.runs + 1):
            w, c, _ = run(headless, henv)
            if i == 0:
                continue
            h_wall.append(w); h_cpu.append(c); h_ratio.append(w / max(c, 1e-6))
        print(f"headless --frames 1, data folder on {ram}, {args.runs} runs:")
        median_row("wall", h_wall, " s")
        median_row("cpu", h_cpu, " s")
        median_row("wall / cpu (goal <= 1.3)", h_ratio)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(ram, ignore_errors=True)


if __name__ == "__main__":
    main()
