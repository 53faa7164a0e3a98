#!/usr/bin/env bash
# Builds the whole tree with clang in build-clang (the clang preset: warnings as errors) and runs
# the quick tests (all but the end-to-end ones) on the clang build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ -f "$root/scripts/install-deps.sh" ]] && bash "$root/scripts/install-deps.sh"
cmake -S "$root" --preset clang >/dev/null
(cd "$root" && cmake --build --preset clang --parallel "$(nproc)")
cd "$root/build-clang"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" -LE e2e "$@"
