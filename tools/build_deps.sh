#!/usr/bin/env bash
# Builds the libraries the browser and Windows builds link, from Debian's own source packages
# of the libraries the desktop build uses: SDL2, FreeType, HarfBuzz, SDL2_ttf, SDL2_image (TGA
# only) and SDL2_mixer (WAV and Ogg Vorbis only), and zlib (the archive's checksums) for the
# browser; Windows takes Debian's libz-mingw-w64-dev. Emscripten's own downloaded "ports" are
# not used. Everything lands in one prefix per target; a library already built at the same
# version with the same patches is skipped. A target's patches are in
# platform/TARGET/kit/patches/NAME/: the browser's makes SDL's alpha blending compute what the
# desktop's x86 SDL computes, so both draw the same pixels.
#
#   tools/build_deps.sh web|windows     prints nothing but progress; the prefix is
#                                       $KELVARO_DEPS_CACHE/TARGET/prefix
#
# The cache is ${XDG_CACHE_HOME:-~/.cache}/kelvaro-deps unless KELVARO_DEPS_CACHE names
# another: outside the clone, so that a fresh clone on the same machine reuses it.
set -euo pipefail
# A failed download inside $(fetch ...) stops the build too.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
target=${1:-}
case "$target" in
  web | windows) ;;
  *) echo "usage: tools/build_deps.sh web|windows" >&2; exit 2 ;;
esac
cache=$(realpath -m "${KELVARO_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvaro-deps}")
# The downloaded sources are shared; what is built from them is the target's own.
shared="$cache"
deps="$cache/$target"
prefix="$deps/prefix"
jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs
mkdir -p "$shared/apt/lists/partial" "$shared/apt/archives/partial" "$shared/apt/sources" \
  "$deps/src" "$prefix"

# A private apt configuration that knows the machine's Debian archives as source archives; the
# machine's own package lists stay as they are.
/usr/bin/python3 - "$shared/apt/sources/debian-src.sources" <<'PY'
import glob, re, sys
stanzas = []
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        m = re.match(r"^deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line.strip())
        if m and "/debian" in m.group(2):
            stanzas.append(f"Types: deb-src\nURIs: {m.group(2)}\nSuites: {m.group(3)}\n"
                           f"Components: {m.group(4)}\n"
                           "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n")
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for block in open(path).read().split("\n\n"):
        fields = dict(re.findall(r"^([A-Za-z-]+):\s*(.*)$", block, re.M))
        if "deb" in fields.get("Types", "").split() and "/debian" in fields.get("URIs", ""):
            stanzas.append("\n".join(f"{k}: {'deb-src' if k == 'Types' else v}"
                                     for k, v in fields.items()) + "\n")
if not stanzas:
    sys.exit("no Debian archive found in the machine's apt sources")
open(sys.argv[1], "w").write("\n".join(stanzas))
PY
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$shared/apt/sources"
  -o "Dir::State::Lists=$shared/apt/lists" -o "Dir::Cache::Archives=$shared/apt/archives"
  -o "Debug::NoLocking=1")
lists_fresh="$shared/apt/lists/.updated"
if [ ! -f "$lists_fresh" ] || [ -n "$(find "$lists_fresh" -mmin +1440)" ]; then
  apt-get "${apt_options[@]}" update -qq
  touch "$lists_fresh"
fi

# Unpacks the Debian source package NAME (with Debian's patches, then the target's from
# platform/TARGET/kit/patches/NAME/) into src/; prints its folder.
fetch() {
  local name=$1 version folder patches=() wanted
  version=$(apt-cache "${apt_options[@]}" showsrc "$name" | awk '/^Version:/ {print $2; exit}')
  # Without the epoch ("1:"): a colon in a folder name breaks search paths.
  folder="$deps/src/$name-${version#*:}"
  shopt -s nullglob
  patches=("$PWD/platform/$target/kit/patches/$name"/*.patch)
  shopt -u nullglob
  wanted=$(cat /dev/null "${patches[@]}" | sha256sum | cut -c1-16)
  if [ -d "$folder" ] && [ "$(cat "$folder/.kelvaro-patches" 2>/dev/null)" != "$wanted" ]; then
    rm -rf "$folder"
  fi
  if [ ! -d "$folder" ]; then
    # The version looked up above, not whatever is newest: the folder is named after it.
    (cd "$shared/apt/archives" &&
      apt-get "${apt_options[@]}" source --download-only -qq "$name=$version" >&2 &&
      dpkg-source --no-check -x "${name}_${version#*:}.dsc" "$folder" >&2)
    for patch in "${patches[@]}"; do
      patch -d "$folder" -p1 --quiet <"$patch" >&2
    done
    echo "$wanted" >"$folder/.kelvaro-patches"
  fi
  echo "$folder"
}

# Configures, builds and installs one CMake project unless the same source was installed.
build() {
  local name=$1 source=$2
  shift 2
  local stamp="$prefix/.built-$name"
  local built="$source $(cat "$source/.kelvaro-patches" 2>/dev/null || true) $*"
  if [ "$build_type" != Release ]; then built="$built ($build_type)"; fi
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$built" ]; then
    echo "$name: already built" >&2
    return
  fi
  echo "$name: building from $source" >&2
  # From a clean folder: options given before would stay in the old cache.
  rm -rf "$deps/build/$name"
  nice -n 10 "${configure[@]}" ${known_results:+-C "$known_results"} \
    -S "$source" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE="$build_type" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$find_root" -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log" 2>&1 ||
    { tail -40 "$deps/build-$name.log"; exit 1; }
  nice -n 10 cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build-$name.log" 2>&1 ||
    { tail -40 "$deps/build-$name.log"; exit 1; }
  cmake --install "$deps/build/$name" >>"$deps/build-$name.log" 2>&1 ||
    { tail -40 "$deps/build-$name.log"; exit 1; }
  echo "$built" >"$stamp"
}

if [ "$target" = web ]; then
  configure=(emcmake cmake)
  find_root="$prefix"
  # zlib builds with its own configure script (Debian's source lacks what its CMake file wants).
  zlib=$(fetch zlib)
  zlib_stamp="$prefix/.built-zlib"
  if [ "$(cat "$zlib_stamp" 2>/dev/null)" != "$zlib" ]; then
    echo "zlib: building from $zlib" >&2
    rm -rf "$deps/build/zlib"
    mkdir -p "$deps/build"
    cp -r "$zlib" "$deps/build/zlib"
    (cd "$deps/build/zlib" && emconfigure ./configure --static --prefix="$prefix" &&
      nice -n 10 emmake make -j"$jobs" libz.a && emmake make install) >"$deps/build-zlib.log" 2>&1 ||
      { tail -40 "$deps/build-zlib.log"; exit 1; }
    echo "$zlib" >"$zlib_stamp"
  fi
else
  configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$PWD/platform/windows/toolchain.cmake")
  # The prefix first, then the toolchain's own libraries (zlib).
  find_root="$prefix;/usr/x86_64-w64-mingw32"
fi
known_results=""
# Optimised for speed, but for the page its three largest libraries for size: the browser
# compiles the program as it arrives and each function at its first call, and the start waits
# for both.
build_type=Release
if [ "$target" = web ]; then build_type=MinSizeRel; fi
sdl=$(fetch libsdl2)
if [ "$target" = web ]; then
  # SDL's configure checks, known for this SDL with this Emscripten (see the file).
  emscripten_version=$(emcc --version | grep -o '[0-9]\+\.[0-9]\+\.[0-9]\+' | head -1)
  if [ "$emscripten_version" = 3.1.6 ] && [[ "$sdl" == */libsdl2-2.26.5+dfsg-* ]]; then
    known_results="$PWD/platform/web/kit/sdl2_configure_results.cmake"
  fi
fi
build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
known_results=
freetype=$(fetch freetype)
# FreeType's gzip support uses the zlib above: its own copy would clash with it at the link.
build freetype "$freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Text is laid out by HarfBuzz, as by the desktop's SDL2_ttf.
harfbuzz=$(fetch harfbuzz)
build harfbuzz "$harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
  -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
build_type=Release
ttf=$(fetch libsdl2-ttf)
build sdl2_ttf "$ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
image=$(fetch libsdl2-image)
build sdl2_image "$image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_TGA=ON
mixer=$(fetch libsdl2-mixer)
build sdl2_mixer "$mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_VORBIS=STB
if [ "$target" = windows ]; then
  # The unit tests' GoogleTest, from the source Debian's libgtest-dev ships, for the logic tests
  # built for Windows.
  gtest_version=$(dpkg-query -W -f='${Version}' libgtest-dev)
  build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -DKELVARO_GTEST_VERSION="$gtest_version"
fi
echo "libraries for the $target build are in $prefix" >&2
