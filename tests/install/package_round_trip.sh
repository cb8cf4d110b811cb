#!/usr/bin/env bash
# The Debian package on this machine, from install to removal: installs it with apt-get, checks
# that its dependencies name the package of every library the programs load, plays the
# end-to-end session (title, play, screenshots, pause menu, title, close, then a practice of the
# fifth spell back to the title) with the installed program as an unprivileged user whose
# screenshots and spell history must land in their own data folder, then
# removes the package and checks that none of its files is left.
#
# usage: tests/install/package_round_trip.sh PACKAGE.deb
# Needs root or sudo, Xvfb and xdotool; creates the user "kelvaro-player" if it is missing.
set -u
deb="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
player=kelvaro-player
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
as_player() {
  if [ -z "$sudo" ]; then runuser -u "$player" -- "$@"; else sudo -u "$player" -- "$@"; fi
}
work="$(mktemp -d)"
chmod 755 "$work"
installed=0
cleanup() {
  [ "$installed" -eq 1 ] && $sudo apt-get remove --purge -y kelvaro > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
is_installed() { dpkg-query -W -f='${db:Status-Status}' kelvaro 2>/dev/null | grep -qx installed; }

if dpkg-query -W -f='${db:Status-Status}' kelvaro 2>/dev/null | grep -qvx not-installed; then
  echo "FAIL: a kelvaro package is already on this machine; remove it (apt-get purge kelvaro) first"
  exit 1
fi

# --- Install ---
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "$deb" ||
  { echo "FAIL: apt-get could not install $deb"; exit 1; }
installed=1
is_installed || { echo "FAIL: the package is not installed after apt-get install"; exit 1; }
dpkg-query -L kelvaro > "$work/files.txt"
program="$(grep -E '^/usr/(games|bin)/kelvaro$' "$work/files.txt")"
archive_tool="$(grep -E '^/usr/(games|bin)/kelvaro_archive$' "$work/files.txt")"
echo "installed: $program, $archive_tool, $(wc -l < "$work/files.txt") paths"

# Each library a program loads comes from a package that the package depends on by name.
depends="$(dpkg-query -W -f='${Depends}' kelvaro | tr ',|' '\n\n' | sed 's/(.*//; s/ //g')"
libraries=0
for binary in "$program" "$archive_tool"; do
  for library in $(objdump -p "$binary" | awk '/NEEDED/ { print $2 }'); do
    path="$(ldconfig -p | awk -v name="$library" '$1 == name && /x86-64/ { print $NF; exit }')"
    owner="$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(realpath "$path")" 2>/dev/null)"
    owner="${owner%%:*}"
    if [ -z "$owner" ] || ! grep -qx "$owner" <<< "$depends"; then
      fail "$binary loads $library (${path:-not found}, from ${owner:-no package}), not in Depends"
    fi
    libraries=$((libraries + 1))
  done
done
echo "libraries the programs load, each from a package in Depends: $libraries"
[ "$libraries" -gt 0 ] || fail "no library found in the programs"

# --- Play it as a player would ---
id "$player" > /dev/null 2>&1 || $sudo useradd --create-home --shell /bin/bash "$player"
home="$(getent passwd "$player" | cut -d: -f6)"
shots="$home/.local/share/kelvaro/snapshot"
# A player who has never played: no data folder yet. The game must make it.
$sudo rm -rf "$home/.local/share/kelvaro"
$sudo install -d -o "$player" "$work/player"
cp "$here/../window/play_e2e.sh" "$here/../window/window_session.sh" "$here/../window/e2e_check.py" \
  "$here/../window/shot_check.py" "$work/"
chmod a+r "$work"/*
# The pictures the screenshots are compared with, out of the installed archive (whose entry
# names are upper case).
as_player "$archive_tool" extract /usr/share/kelvaro/zelvor.dat "$work/player/art" > /dev/null ||
  fail "the installed archive tool could not extract the installed archive"
for picture in title background_frame; do
  upper="$(tr '[:lower:]' '[:upper:]' <<< "$picture")"
  as_player cp "$work/player/art/$upper.TGA" "$work/player/art/$picture.tga" ||
    fail "the installed archive has no $upper.TGA"
done
# -noreset: a server that resets when the full-screen question's connection closes can drop the
# game's own connection at that instant (a start-up matter that the window tests cover).
# The settings in a folder of the test's; the data folder is the player's default one, where
# the screenshots and the spell history must land side by side.
as_player env -i HOME="$home" USER="$player" LOGNAME="$player" LANG=C.UTF-8 \
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/games XDG_CONFIG_HOME="$work/player/config" \
  TMPDIR="$work/player" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  bash "$work/play_e2e.sh" "$program" "$work/player/art" "$shots" ||
  fail "the end-to-end session with the installed program"
[ -d "$shots" ] || fail "the player's screenshot folder $shots was not made"
[ "$(stat -c %U "$shots")" = "$player" ] || fail "$shots does not belong to the player"
history="$home/.local/share/kelvaro/spell_history.ini"
[ -f "$history" ] || fail "the spell history $history was not written"
[ -e "$history" ] && [ "$(stat -c %U "$history")" != "$player" ] && fail "$history does not belong to the player"
[ -e "$(dirname "$program")/snapshot" ] && fail "the installed program made a folder beside itself"

# --- Remove, and nothing of it may stay ---
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove --purge -y kelvaro || fail "apt-get remove"
installed=0
dpkg-query -W kelvaro > /dev/null 2>&1 && fail "dpkg still knows the package after the purge"
left=0
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # Folders that other packages own (/usr/bin, the icon theme's) stay, and so may be others'.
  if [ -d "$path" ] && ! [ -L "$path" ] && dpkg-query -S "$path" > /dev/null 2>&1; then continue; fi
  echo "left behind: $path"
  left=$((left + 1))
done < "$work/files.txt"
[ "$left" -eq 0 ] || fail "$left paths of the package are left after its removal"
[ -d "$shots" ] || fail "removing the package took the player's own screenshots folder"
[ -f "$history" ] || fail "removing the package took the player's spell history"

[ "$failures" -eq 0 ] && echo "PASS: package round trip"
exit $((failures > 0))
