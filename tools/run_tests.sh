#!/usr/bin/env bash
# Fresh machine to a passing test suite: packages, a sanitizer build of the tests, a release
# build for the real-window tests, and every test (window tests under Xvfb, no sound card); then
# the Debian package: built and checked, installed, played by an unprivileged user, removed; the
# fuzzers; the browser build driven in headless Chromium; and the Windows build, its zip unpacked
# and played under Wine.
#
#   tools/run_tests.sh           all of that (what CI runs; as root or with sudo)
#   tools/run_tests.sh --quick   the logic suite and the command-line tests only, from the
#                                sanitizer build: no root, nothing installed, no display; a
#                                missing package is named and nothing runs. KELVARO_JOBS sets
#                                the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") ;;
  --quick)
    tools/install_deps.sh --check-quick
    export SDL_AUDIODRIVER=dummy
    jobs="${KELVARO_JOBS:-$(nproc)}"
    cmake -S . -B build/check -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON -DKELVARO_BENCH=OFF
    cmake --build build/check -j"$jobs" --target kelvaro kelvaro_tests
    # Everything labelled needs a display, a package, a fuzzer or much longer; the window
    # tests' program is not built here, and ctest stands a "_NOT_BUILT" placeholder for it.
    ctest --test-dir build/check --output-on-failure -j"$jobs" \
      -LE '^(window|soak|install|fuzz|web|windows)$' -E '_NOT_BUILT$'
    exit 0
    ;;
  *)
    echo "usage: tools/run_tests.sh [--quick]" >&2
    exit 2
    ;;
esac
tools/install_deps.sh --web
export SDL_AUDIODRIVER=dummy
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=ON -DKELVARO_WEB_TESTS=ON
cmake --build build/release -j"$(nproc)"
cmake -S . -B build/check -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON -DKELVARO_BENCH=OFF
cmake --build build/check -j"$(nproc)"
# -noreset: the server must not reset when its last client leaves, dropping a window test's
# connection being opened at that moment.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build/check --output-on-failure -j2
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build/release --output-on-failure -L '^window$'
packaging/build_deb.sh build/package
tests/install/package_round_trip.sh build/package/kelvaro_1.00-1_amd64.deb
# The asset-archive and recorded-run fuzzers for about a minute each, side by side: clang's
# libFuzzer with address and UB sanitizers.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKELVARO_FUZZ=ON -DKELVARO_BENCH=OFF
cmake --build build/fuzz -j"$(nproc)" --target archive_fuzz recording_fuzz
ctest --test-dir build/fuzz --output-on-failure -L fuzz -j2
# The browser build (its libraries are built from Debian's sources the first time, and kept),
# then the page in headless Chromium against the desktop's replays and screenshots.
tools/web.sh --build-only
mkdir -p build/web-test
cp tests/web/package.json tests/web/package-lock.json build/web-test/
(cd build/web-test && npm ci --no-audit --no-fund --loglevel=error)
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build/release --output-on-failure -L web
# The Windows build (its libraries too are built from Debian's sources the first time, and
# kept), then what its zip holds, under Wine in a fresh prefix.
tools/windows.sh
cmake -S . -B build/release -DKELVARO_WINDOWS_TESTS=ON
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build/release --output-on-failure -L windows
