#!/usr/bin/env bash
# Installs the Debian packages the game, its asset generator, its tests and its Debian package
# (built with CPack, checked with lintian, desktop-file-validate, appstreamcli and man) need.
#   tools/install_deps.sh         the desktop game, its tests and its package
#   tools/install_deps.sh --play  only what building and playing the desktop game needs
#                                 (tools/play.sh)
#   tools/install_deps.sh --web   and the browser build: Emscripten, Chromium for its tests,
#                                 fonttools and oggenc for its page; and the Windows build:
#                                 mingw-w64 and Wine for its tests, zip for its package
#   tools/install_deps.sh --windows   the desktop's and the Windows build's only
#   tools/install_deps.sh --list [SET]   prints the packages of the set, one a line; installs
#                                        nothing
#   tools/install_deps.sh --check-quick   installs nothing: names what the quick test tier
#                                 (tools/run_tests.sh --quick) lacks, and fails if anything
set -euo pipefail
# The compiler, the libraries the game and its asset generator build with, the soundfont the
# music is rendered through and the fonts the text is drawn with; Mesa for the window's GPU
# path where there is no other driver.
play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev
  libcairo2-dev libpango1.0-dev libfluidsynth-dev fluid-soundfont-gm
  fonts-dejavu-core fonts-ipaexfont-mincho fonts-ipaexfont-gothic
  libinih-dev zlib1g-dev libgl1-mesa-dri
)
# The tests (sanitizers, fuzzers, benchmarks, the real-window tests under Xvfb) and the Debian
# package's build and checks.
test_packages=(
  ccache libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils xfonts-base imagemagick python3 openbox
  dpkg-dev file lintian desktop-file-utils appstream man-db
)
# What the quick test tier adds to playing: the logic suite's test framework and the
# command-line test's Python.
quick_packages=("${play_packages[@]}" libgtest-dev python3)
# The packages of "$@" that are not installed, into `missing`.
find_missing() {
  missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
}
if [ "${1:-}" = "--check-quick" ]; then
  if ! command -v dpkg-query >/dev/null; then
    echo "install_deps.sh: no dpkg-query here: cannot check the packages; the build names what it misses" >&2
    exit 0
  fi
  find_missing "${quick_packages[@]}"
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "install_deps.sh: the quick tests need packages that are not installed: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  echo "(as root, without sudo: apt-get install ${missing[*]}; or tools/install_deps.sh installs all)" >&2
  exit 1
fi
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine zip unzip patch
  python3-fonttools)
list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
packages=("${play_packages[@]}")
case "${1:-}" in
  --play) ;;
  "") packages+=("${test_packages[@]}") ;;
  --windows) packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
  --web)
    packages+=("${test_packages[@]}" "${windows_packages[@]}")
    packages+=(emscripten chromium vorbis-tools)
    # Node's own packaging may already provide npm; Debian's npm conflicts with it.
    command -v npm >/dev/null || packages+=(npm)
    ;;
  *)
    echo "usage: tools/install_deps.sh [--list] [--play | --windows | --web] | --check-quick" >&2
    exit 2
    ;;
esac
if [ "$list" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
find_missing "${packages[@]}"
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
