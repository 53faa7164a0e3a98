#!/usr/bin/env bash
# Builds the whole tree with clang in build-clang (the clang preset: warnings as errors) and runs
# the quick tests (all but the end-to-end ones) on the clang build.
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
install_deps
build_preset clang
run_tests "$root/build-clang" -LE e2e "$@"
