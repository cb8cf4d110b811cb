#!/usr/bin/env bash
# The game in a web browser: builds the WebAssembly version and its page into build/web/site/
# and serves it on http://127.0.0.1:8080/ (this machine only) for a player to open. The browser
# tests' and figures' program (the game with their probe) is built beside it, into
# build/web/probe/, which the site does not hold.
#
#   tools/web.sh                 build, then serve until Ctrl+C
#   tools/web.sh --port N        serve on another port
#   tools/web.sh --build-only    build only (the tests serve the page themselves)
#
# The first build also builds SDL2 and its companions for WebAssembly from Debian's sources
# (about ten minutes of CPU time); they are kept in ~/.cache/kelvaro-deps/web/ for the next one.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --build-only) serve=0; shift ;;
    *) echo "usage: tools/web.sh [--port N] [--build-only]" >&2; exit 2 ;;
  esac
done
tools/install_deps.sh --web
export CCACHE_BASEDIR="$PWD" NODE_PATH=/usr/share/nodejs
jobs=$(nproc)

# The assets come from the desktop build's generator, packed with the desktop's archive key.
if [ ! -f build/release/CMakeCache.txt ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build/release -j"$jobs" --target kelvaro_assets
run=build/release/run
key=$(sed -n 's/^KELVARO_ARCHIVE_KEY:STRING=//p' build/release/CMakeCache.txt)

tools/build_deps.sh web
prefix="${KELVARO_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvaro-deps}/web/prefix"
# Emscripten's clang and its 32-bit sizes see what the desktop's GCC does not: a warning of
# ours stops the browser build, so that none goes unread in its long output.
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DKELVARO_ARCHIVE_KEY="$key" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/web -j"$jobs"

site=build/web/site
mkdir -p "$site"
cp platform/web/page/index.html platform/web/page/page.js platform/web/page/page.css "$site/"
# The page's own archive: the desktop's pictures, and its effects as Ogg Vorbis under their
# own names (the mixer knows a file by its content), a fifth of their size. The archive is
# fetched before the game starts.
pack=build/web/archive
rm -rf "$pack"
mkdir -p "$pack/zelvor"
cp build/release/assets/zelvor/*.tga "$pack/zelvor/"
for effect in build/release/assets/zelvor/*.wav; do
  oggenc --quiet -q 4 -o "$pack/zelvor/$(basename "$effect")" "$effect"
done
"$run/kelvaro_archive" pack "$pack/zelvor" "$site/zelvor.dat" --key "$key"
# The music as Ogg Vorbis at about 96 kbit/s: a fifteenth of the size of the WAV files over
# the network, which keeps the whole page under 4 MB. A change of quality encodes anew.
music_quality=2
if [ "$(cat build/web/music-quality 2>/dev/null)" != "$music_quality" ]; then
  rm -f "$site/bgm.ogg" "$site/title.ogg"
fi
for track in bgm title; do
  if [ ! -f "$site/$track.ogg" ] || [ "$run/$track.wav" -nt "$site/$track.ogg" ]; then
    oggenc --quiet -q "$music_quality" -o "$site/$track.ogg.part" "$run/$track.wav"
    mv "$site/$track.ogg.part" "$site/$track.ogg"
  fi
done
echo "$music_quality" >build/web/music-quality
rm -rf "$site/fonts"
mkdir -p "$site/fonts"
/usr/bin/python3 tools/pack_fonts.py Georgia "$site/fonts" \
  $(git ls-files 'app/*.cpp' 'core/*.cpp' 'profile/*.cpp' 'menus/*.cpp' 'stage/*.cpp' \
    'practice/*.cpp' 'boss/*.cpp' 'player/*.cpp' 'items/*.cpp')
# The files the page puts into the program's folder before starting it; the menus' Mincho,
# which only the game's own menus write with (never the title), and which the start need not
# wait for; and the music it fetches while the game runs, the title's first.
later_font=fonts/kelvaro-menu-mincho.ttf
(cd "$site" && { echo zelvor.dat; echo fonts/match.txt; ls fonts/*.ttf | grep -vxF "$later_font"; } \
    >files.txt &&
  { if [ -f "$later_font" ]; then echo "$later_font"; fi; } >later.txt &&
  { echo title.ogg; echo bgm.ogg; } >music.txt)
# The page asks for them from its first line on, beside the program.
preloads=$(sed 's|.*|<link rel="preload" href="&" as="fetch" crossorigin>|' "$site/files.txt")
awk -v links="$preloads" '/^<!-- files.txt, the game.s files, as preloads/ { print links; next } { print }' \
  platform/web/page/index.html >"$site/index.html"
echo "the web version is in $site (the tests' program in build/web/probe)"

if [ "$serve" -eq 1 ]; then
  echo "open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server)"
  exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
