#!/usr/bin/env bash
# Builds a Release tree in build-release and runs the benchmarks. Extra arguments go to the
# benchmark program (for example --benchmark_filter=Cycle).
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
install_deps
build_preset release tracker-bench-benchmarks
exec "$root/build-release/benchmarks/tracker-bench-benchmarks" "$@"
