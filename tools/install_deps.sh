#!/usr/bin/env bash
# Installs the Debian packages the game, its asset generator, its tests and its Debian package
# (built with CPack, checked with lintian, desktop-file-validate, appstreamcli and man) need.
#   tools/install_deps.sh         the desktop game, its tests and its package
#   tools/install_deps.sh --web   and the browser build: Emscripten, Chromium for its tests,
#                                 fonttools and oggenc for its page; and the Windows build:
#                                 mingw-w64 and Wine for its tests, zip for its package
#   tools/install_deps.sh --windows   the desktop's and the Windows build's only
set -euo pipefail
packages=(
  build-essential cmake ccache pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev
  libcairo2-dev libpango1.0-dev libfluidsynth-dev fluid-soundfont-gm
  fonts-dejavu-core fonts-ipaexfont-mincho fonts-ipaexfont-gothic xfonts-base
  libinih-dev libgtest-dev libbenchmark-dev zlib1g-dev clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick python3 openbox libgl1-mesa-dri libx11-dev
  dpkg-dev file lintian desktop-file-utils appstream man-db
)
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine zip unzip patch
  python3-fonttools)
if [ "${1:-}" = "--windows" ]; then
  packages+=("${windows_packages[@]}")
fi
if [ "${1:-}" = "--web" ]; then
  packages+=("${windows_packages[@]}")
  packages+=(emscripten patch chromium python3-fonttools vorbis-tools)
  # Node's own packaging may already provide npm; Debian's npm conflicts with it.
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
