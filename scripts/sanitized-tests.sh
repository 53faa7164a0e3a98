#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# every test offscreen. Any report (leaks included) fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
[[ -f "$root/scripts/install-deps.sh" ]] && bash "$root/scripts/install-deps.sh"
cmake -S "$root" --preset asan >/dev/null
(cd "$root" && cmake --build --preset asan --parallel "$(nproc)")
cd "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure --parallel "$(nproc)" "$@"
