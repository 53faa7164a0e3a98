#!/usr/bin/env bash
# Builds a Release tree in build-release and runs the pacing probe: the bench offscreen in a
# temporary directory at speed VEL (10 to 80 ms, default 10) for SECONDS (default 10).
# Further arguments go to the probe (--idle: no controller writing out.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vel=${1:-10}
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
[[ -f "$root/scripts/install-deps.sh" ]] && bash "$root/scripts/install-deps.sh"
cmake -S "$root" --preset release >/dev/null
(cd "$root" && cmake --build --preset release --parallel "$(nproc)" --target tracker-bench-probe)
exec "$root/build-release/tools/pacing_probe/tracker-bench-probe" --vel "$vel" --seconds "$seconds" "$@"
