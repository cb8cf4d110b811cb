#!/usr/bin/env bash
# The game as a 64-bit Windows program: cross-compiles it with Debian's mingw-w64 into
# build/windows/ and packs build/windows/kelvaro-1.00-windows-x64.zip, which a Windows player
# unpacks anywhere and plays from (kelvaro.exe).
#
#   tools/windows.sh
#
# The first build also builds SDL2 and its companions for Windows from Debian's sources (about
# ten minutes of CPU time), kept in ~/.cache/kelvaro-deps/windows/ for the next one. The
# programs are linked statically: no DLL to ship, to miss or to mix up with another program's.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_deps.sh --windows
export CCACHE_BASEDIR="$PWD"
jobs=$(nproc)
version=1.00
out=build/windows
mkdir -p "$out"

# The assets, the icon and the fonts come from the desktop build, packed with its archive key.
if [ ! -f build/release/CMakeCache.txt ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build/release -j"$jobs" --target kelvaro_assets kelvaro_assetgen
run=build/release/run
key=$(sed -n 's/^KELVARO_ARCHIVE_KEY:STRING=//p' build/release/CMakeCache.txt)

# The program file's icon: the asset generator's drawing at the sizes Windows shows, as PNG
# images inside one .ico (Windows Vista and later read them so).
icons="$out/icon"
mkdir -p "$icons"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$icons/$size"
  build/release/tools/kelvaro_assetgen icon "$icons/$size" "$size" >/dev/null
done
/usr/bin/python3 - "$icons/kelvaro.ico" "$icons"/{16,24,32,48,64,128,256}/kelvaro.png <<'PY'
import struct, sys
images = [open(path, "rb").read() for path in sys.argv[2:]]
sizes = [struct.unpack(">II", png[16:24]) for png in images]
offset = 6 + 16 * len(images)
entries = b""
for (width, height), png in zip(sizes, images):
    # 256 is written as 0 in the directory's one-byte fields.
    entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
open(sys.argv[1], "wb").write(struct.pack("<HHH", 0, 1, len(images)) + entries + b"".join(images))
PY

tools/build_deps.sh windows
prefix="${KELVARO_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvaro-deps}/windows/prefix"
cross="$out/cross"
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$PWD/platform/windows/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKELVARO_ARCHIVE_KEY="$key" -DKELVARO_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DKELVARO_WINDOWS_ICON="$PWD/$icons/kelvaro.ico" >/dev/null
nice -n 10 cmake --build "$cross" -j"$jobs"

# What the zip holds, in a folder of its own name.
name="kelvaro-$version-windows-x64"
stage="$out/$name"
rm -rf "$stage"
mkdir -p "$stage/licences"
cp "$cross/run/kelvaro.exe" "$cross/run/kelvaro_archive.exe" "$stage/"
cp "$run/zelvor.dat" "$run/bgm.wav" "$run/title.wav" "$stage/"
# The fonts the desktop draws with, from the game's folder (Windows has no fontconfig).
/usr/bin/python3 tools/pack_fonts.py Georgia "$stage/fonts" \
  $(git ls-files 'app/*.cpp' 'core/*.cpp' 'profile/*.cpp' 'menus/*.cpp' 'stage/*.cpp' \
    'practice/*.cpp' 'boss/*.cpp' 'player/*.cpp' 'items/*.cpp')
# The licences of what is linked into the programs: the game's, the libraries' (from their
# Debian source packages) and the mingw-w64 runtime's and GCC's.
cp packaging/copyright "$stage/licences/kelvaro.txt"
for source in libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype harfbuzz; do
  folder=$(ls -d "$(dirname "$prefix")/src/$source"-[0-9]* | tail -1)
  cp "$folder/debian/copyright" "$stage/licences/$source.txt"
done
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
# Windows players read text files with CR LF line ends.
sed 's/$/\r/' platform/windows/README.txt >"$stage/README.txt"
mkdir -p "$stage/snapshot"
rm -f "$out/$name.zip"
(cd "$out" && TZ=UTC zip -q -X -r "$name.zip" "$name")
# The logic tests run under Wine from the cross build's run folder, beside the same assets.
cp "$run/zelvor.dat" "$run/bgm.wav" "$run/title.wav" "$cross/run/"
rm -rf "$cross/run/fonts" && cp -r "$stage/fonts" "$cross/run/fonts"
echo "the Windows version is $out/$name.zip ($(stat -c %s "$out/$name.zip") bytes)"
