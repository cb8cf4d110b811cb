#!/usr/bin/env bash
# Builds the Debian package kelvaro_1.00-1_amd64.deb from a release build made with Debian's
# compiler and linker flags (hardening included), then checks it: the desktop entry, the
# AppStream metadata, both manual pages, and lintian, which must report no errors.
#
# usage: packaging/build_deb.sh [BUILD_FOLDER]     (default build/package)
# The package is left in BUILD_FOLDER. Whoever hands the package out names themselves as its
# maintainer with KELVARO_PACKAGE_MAINTAINER="Name <address>" in the environment; without it
# the build keeps the one it has (the project's own team at first).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_deps.sh
build="${1:-build/package}"
source=packaging

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=OFF -DKELVARO_BENCH=OFF \
  -DKELVARO_INSTALL_GAMEDIR:STRING=games \
  ${KELVARO_PACKAGE_MAINTAINER:+"-DKELVARO_PACKAGE_MAINTAINER=$KELVARO_PACKAGE_MAINTAINER"} \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/kelvaro_*.deb
(cd "$build" && cpack -G DEB)
deb="$(ls "$build"/kelvaro_*_amd64.deb)"

failures=0
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
# `man --warnings` reports on standard error and still exits 0: any output is a failure.
man_clean() {
  local said
  said="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 > /dev/null)"
  [ -z "$said" ] || { echo "$said"; return 1; }
}
check "desktop entry" desktop-file-validate "$source/kelvaro.desktop"
check "AppStream metadata" appstreamcli validate --no-net "$build"/packaging/*.metainfo.xml
check "manual page kelvaro.6" man_clean "$source/kelvaro.6"
check "manual page kelvaro_archive.1" man_clean "$source/kelvaro_archive.1"
# Every tag is shown; only errors fail. (lintian grumbles when it runs as root; that is fine.)
check "lintian: no errors" lintian --fail-on error --display-info "$deb"
[ "$failures" -eq 0 ] || { echo "FAIL: the package did not pass $failures of its checks"; exit 1; }
echo "package: $deb"
