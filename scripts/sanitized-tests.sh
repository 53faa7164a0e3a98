#!/usr/bin/env bash
# Builds everything with clang, warnings as errors, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-clang-asan and runs every test offscreen: one build is both the clang check and the
# sanitized one. Any report (leaks included) fails the run.
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
install_deps
build_preset clang-asan
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_tests "$root/build-clang-asan" "$@"
