#!/usr/bin/env bash
# A damaged zelvor.dat beside the Windows program: under Wine it ends with status 5 and the one
# line the Linux program prints for the same archive (the folder's name aside), and shows no
# question. The line goes to the standard error the test reads, so no message box waits.
#   broken_archive.sh WORK LINUX_PROGRAM
set -u
work="$1"
linux="$2"
source "$(dirname "$0")/wine_session.sh"
broken="$work/broken"
rm -rf "$broken" "$work/broken-linux"
cp -r "$game_folder" "$broken"
# Bit 4 of a byte in the middle of the archive: inside an entry, whose checksum then fails.
python3 - "$broken/zelvor.dat" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0x10
open(sys.argv[1], "wb").write(data)
PY
mkdir -p "$work/broken-linux"
cp "$linux" "$broken/zelvor.dat" "$broken/bgm.wav" "$broken/title.wav" "$work/broken-linux/"
windows_said=$(cd "$broken" && wine kelvaro.exe --windowed 2>&1 >/dev/null)
windows_status=$?
windows_said=$(tr -d '\r' <<<"$windows_said")
linux_said=$("$work/broken-linux/$(basename "$linux")" --windowed 2>&1 >/dev/null)
linux_status=$?
# The game's own line: the desktop's libraries may add theirs about the session (XDG_RUNTIME_DIR).
linux_said=$(grep '^kelvaro: ' <<<"$linux_said")
echo "Windows: status $windows_status: $windows_said"
echo "Linux:   status $linux_status: $linux_said"
[ "$windows_status" -eq 5 ] || { echo "FAIL: exit status $windows_status under Wine, expected 5"; exit 1; }
[ "$(wc -l <<<"$windows_said")" -eq 1 ] || { echo "FAIL: not one line"; exit 1; }
# The same words from the archive's name on.
[ "${windows_said#*zelvor.dat}" = "${linux_said#*zelvor.dat}" ] &&
  [ "${windows_said%%: *}" = "${linux_said%%: *}" ] ||
  { echo "FAIL: the Windows program's line differs from the Linux program's"; exit 1; }
echo PASS
