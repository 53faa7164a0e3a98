#!/usr/bin/env bash
# Builds a Release tree in build-release and runs the pacing probe: the bench offscreen in a
# temporary directory at speed VEL (10 to 80 ms, default 10) for SECONDS (default 10).
# Further arguments go to the probe (--idle: no controller writing out.txt).
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
vel=${1:-10}
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
install_deps
build_preset release tracker-bench-probe
exec "$root/build-release/tools/pacing_probe/tracker-bench-probe" --vel "$vel" --seconds "$seconds" "$@"
