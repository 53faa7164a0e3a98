#!/usr/bin/env bash
# Builds a Release tree in build-release and runs the benchmarks. Extra arguments go to the
# benchmark program (for example --benchmark_filter=Cycle).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ -f "$root/scripts/install-deps.sh" ]] && bash "$root/scripts/install-deps.sh"
cmake -S "$root" --preset release >/dev/null
(cd "$root" && cmake --build --preset release --parallel "$(nproc)" --target tracker-bench-benchmarks)
exec "$root/build-release/benchmarks/tracker-bench-benchmarks" "$@"
