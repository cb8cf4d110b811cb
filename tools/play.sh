#!/usr/bin/env bash
# Fresh machine to a running game: the packages playing needs, a release build, then the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_deps.sh --play
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=OFF -DKELVARO_BENCH=OFF
cmake --build build/release -j"$(nproc)"
exec build/release/run/kelvaro "$@"
