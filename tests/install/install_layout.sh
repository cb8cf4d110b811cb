#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR, an unusual prefix) and checks what lands
# where; then runs the real program in three layouts: installed (data in ../share/kelvaro),
# a run folder (data beside the program) and neither. Each run with data replays a kept
# recording headless and must print its digests; screenshots' folder must be made in the
# player's data folder when installed and beside the program in a run folder; with no data the
# program must name every folder it looked in and exit 1 before opening anything.
#
# usage: install_layout.sh BUILD_FOLDER RECORDING DIGESTS
set -u
build="$1"
recording="$2"
digests="$3"
prefix=/opt/kelvaro-layout-test
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- What the install puts where ---
DESTDIR="$work/stage" cmake --install "$build" --prefix "$prefix" > "$work/install.txt" ||
  { cat "$work/install.txt"; echo "FAIL: cmake --install failed"; exit 1; }
[ -e "$prefix" ] && fail "the install wrote to $prefix itself instead of under DESTDIR"
root="$work/stage$prefix"
expected=(
  bin/kelvaro bin/kelvaro_archive
  share/kelvaro/zelvor.dat share/kelvaro/bgm.wav share/kelvaro/title.wav share/kelvaro/kelvaro.png
  share/applications/io.github.kelvaro.Kelvaro.desktop
  share/metainfo/io.github.kelvaro.Kelvaro.metainfo.xml
  share/man/man6/kelvaro.6.gz share/man/man1/kelvaro_archive.1.gz
  share/doc/kelvaro/copyright
  share/icons/hicolor/scalable/apps/kelvaro.svg
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/kelvaro.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the list above (< expected, > installed)"
[ -x "$root/bin/kelvaro" ] || fail "the program is not executable"
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/kelvaro.png"
  python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
width, height = struct.unpack(">II", data[16:24])
sys.exit(0 if data[:8] == b"\x89PNG\r\n\x1a\n" and (width, height) == (int(sys.argv[2]),) * 2 else 1)
' "$icon" "$size" || fail "$icon is not a ${size} x ${size} PNG"
done

# --- Running it: a kept recording replayed headless must print its digests ---
# $1 program, $2 HOME, $3 XDG_DATA_HOME ("" for unset); runs from a folder of its own.
replay() {
  mkdir -p "$work/start"
  (cd "$work/start" && env -u DISPLAY -u XDG_DATA_HOME HOME="$2" ${3:+XDG_DATA_HOME="$3"} \
    "$1" --replay "$recording" --headless) > "$work/out.txt" 2> "$work/err.txt"
  local status=$?
  if [ "$status" -ne 0 ] || ! diff -q <(awk '/digest/ { print $NF }' "$work/out.txt") "$digests" > /dev/null; then
    echo "--- exit $status; printed:"; cat "$work/out.txt" "$work/err.txt" | head -20
    return 1
  fi
}

mkdir -p "$work/home"
replay "$root/bin/kelvaro" "$work/home" "" || fail "the installed program did not replay the recording"
[ -d "$work/home/.local/share/kelvaro/snapshot" ] ||
  fail "installed, the screenshots' folder is not ~/.local/share/kelvaro/snapshot"
[ -e "$root/bin/snapshot" ] && fail "installed, the program made a snapshot folder beside itself"

mkdir -p "$work/home2"
replay "$root/bin/kelvaro" "$work/home2" "$work/data" || fail "the installed program failed with XDG_DATA_HOME set"
[ -d "$work/data/kelvaro/snapshot" ] || fail "installed, screenshots do not go to \$XDG_DATA_HOME/kelvaro/snapshot"
[ -z "$(ls -A "$work/home2")" ] || fail "with XDG_DATA_HOME set, the program wrote into the home folder"

mkdir -p "$work/run" "$work/home3"
cp "$root/bin/kelvaro" "$root"/share/kelvaro/* "$work/run/"
replay "$work/run/kelvaro" "$work/home3" "" || fail "the program did not replay from a run folder"
[ -d "$work/run/snapshot" ] || fail "in a writable run folder, screenshots do not go beside the program"
[ -z "$(ls -A "$work/home3")" ] || fail "from a run folder, the program wrote into the home folder"

# --- Neither: the data only in the working folder, which does not count ---
mkdir -p "$work/none/bin" "$work/cwd"
cp "$root/bin/kelvaro" "$work/none/bin/"
cp "$root"/share/kelvaro/* "$work/cwd/"
(cd "$work/cwd" && env -u DISPLAY HOME="$work/home" "$work/none/bin/kelvaro") > "$work/out.txt" 2> "$work/err.txt"
status=$?
echo "--- with no data, the program said:"
cat "$work/err.txt"
[ "$status" -eq 1 ] || fail "with no data the exit status is $status, not 1"
[ -s "$work/out.txt" ] && fail "with no data the program printed on standard output"
grep -qx "  $work/none/bin" "$work/err.txt" || fail "the message does not name the program's folder"
grep -qx "  $work/none/share/kelvaro" "$work/err.txt" || fail "the message does not name ../share/kelvaro"
grep -q "zelvor.dat" "$work/err.txt" || fail "the message does not name the missing file"

[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
