#!/usr/bin/env bash
# The Windows build's tests start here: the zip unpacked into a folder of its own and a fresh
# Wine prefix beside it, made offline.
#   make_prefix.sh ZIP WORK
set -eu
zip="$1"
work="$2"
source "$(dirname "$0")/wine_session.sh"
[ -f "$zip" ] || { echo "FAIL: no $zip: run tools/windows.sh first"; exit 1; }
WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
[ -f "$game_folder/kelvaro.exe" ] || { echo "FAIL: the zip holds no kelvaro-1.00-windows-x64/kelvaro.exe"; exit 1; }
wineboot --init
# The prefix's server lives on between the tests' programs, and ends with the last test.
echo "PASS: $(ls "$game_folder" | tr '\n' ' ')"
