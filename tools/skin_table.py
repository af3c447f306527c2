"""The skin table of the game (src/profile/skin_table.h), for the asset tools:
its rows in catalogue order."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "src", "profile", "skin_table.h")
ROW = re.compile(r'^\s*X\((\w+),\s*"([^"]*)"')


def members(path=TABLE):
    """The member names of SkinList, in catalogue order."""
    with open(path, encoding="utf-8") as f:
        rows = [m.group(1) for m in map(ROW.match, f) if m]
    if not rows:
        raise SystemExit("no skin rows in %s" % path)
    return rows


def ids(path=TABLE):
    """The skins' asset ids (assets/robots/<id>/), in catalogue order."""
    return [m.lower() for m in members(path)]
