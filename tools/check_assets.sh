#!/bin/sh
# Verifies that every asset the game loads exists with a sane size and length.
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 "$here/check_assets.py" "${1:-$here/../assets}"
