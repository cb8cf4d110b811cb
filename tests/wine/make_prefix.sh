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
# Wine's windows take the keyboard from a window manager's WM_TAKE_FOCUS, which the bare X
# server of the tests never sends: told so, Wine activates a window when it gets the X focus.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f >/dev/null
# The prefix's server lives on between the tests' programs, and ends with the last test.
echo "PASS: $(ls "$game_folder" | tr '\n' ' ')"
