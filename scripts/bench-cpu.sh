#!/usr/bin/env bash
# Measures the CPU of the idle bench from outside, from the scheduler's count of the whole
# process in /proc, over SECONDS (default 10) after a second of start-up: the pacing probe with no
# controller at speeds 10 and 60 (its own figure beside it), and the unmodified bench at its
# start-up speed of 60 (tracker-bench-run --show --dir, offscreen).
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
seconds=${1:-10}
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
build_preset release tracker-bench-probe >/dev/null
build_preset default >/dev/null
probe="$root/build-release/tools/pacing_probe/tracker-bench-probe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

cpu_over() {  # PID: the process's CPU over the measuring time, in % of one core
  local before
  sleep 1
  before=$(cpu_ns "$1")
  sleep "$seconds"
  awk -v ns=$(($(cpu_ns "$1") - before)) -v s="$seconds" 'BEGIN {printf "%.2f %%", ns / (s * 1e7)}'
}

echo "on $(machine "${TMPDIR:-/tmp}")"
for vel in 10 60; do
  "$probe" --vel "$vel" --seconds $((seconds + 2)) --idle > "$work/probe.out" 2>&1 &
  outside=$(cpu_over $!)
  wait
  echo "  probe, no controller, speed $vel: $outside from outside; its own: $(awk -F': +' '/^cpu:/ {print $2}' "$work/probe.out")"
done
mkdir "$work/exchange"
"$runner" --show --dir "$work/exchange" > /dev/null 2>&1 &
bench=$!
echo "  the bench alone at speed 60: $(cpu_over $bench) from outside"
kill "$bench"
wait
