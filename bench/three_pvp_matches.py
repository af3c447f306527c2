#!/usr/bin/env python3
"""Writes the input script of three whole two-player matches with random play:
the first ends in Restart, the second in Home, the third is chosen again from
the title and played to its result card. Played by bench/three_pvp_matches.sh.

Every match lasts the scene's clock (3660 game frames from both players'
confirm to the result card), whatever the players do, so the script's frames
are fixed; the presses are drawn from a seeded generator."""
import random
import sys

MATCH = 3660  # game frames from the second confirm to the result card
PLAYERS = ("P1", "P2")


def match(out, rng, start):
    """Both players confirm at `start`; random play until shortly before the
    result card. Returns the frame of the card."""
    out.append(f"{start} click P1Select")
    out.append(f"{start + 1} click P2Select")
    begin, end = start + 10, start + 1 + MATCH - 70  # the buttons go a second before the card
    for p in PLAYERS:
        f = begin + rng.randrange(20)
        while f < end:
            kind = rng.random()
            if kind < 0.45:  # walk for a while
                side = rng.choice(("Left", "Right"))
                hold = rng.randrange(10, 90)
                if f + hold >= end:
                    break
                out.append(f"{f} down {p}{side}")
                out.append(f"{f + hold} up {p}{side}")
                f += hold
            elif kind < 0.9:
                out.append(f"{f} click {p}Grab")
            else:
                out.append(f"{f} click {p}Flash")
            f += rng.randrange(5, 40)
    return start + 1 + MATCH


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    rng = random.Random(seed)
    out = [f"# three two-player matches, random play (seed {seed})", "10 click PlayerVsPlayer"]
    card = match(out, rng, 40)
    out.append(f"{card + 20} click Restart")
    card = match(out, rng, card + 50)
    out.append(f"{card + 20} click Home")
    out.append(f"{card + 50} click PlayerVsPlayer")
    card = match(out, rng, card + 80)
    out.append(f"{card + 20} quit")
    # A script is read in frame order; keep each frame's lines in file order.
    head, body = out[:1], out[1:]
    body.sort(key=lambda line: int(line.split()[0]))
    print("\n".join(head + body))


if __name__ == "__main__":
    main()
