#!/usr/bin/env bash
# Measures a lockstep cycle from outside: one run of CYCLES cycles (default 20000) at SPEED
# (default 10) with each controller (the least one, in C, and both reference controllers), its
# exchange directory under WHERE (default $TMPDIR, or /tmp). For each run, where perf can trace
# the rename calls (it needs root or perf_event_paranoid -1): the runner's share of a cycle, from
# the answer in place to the next inp.txt in place, the controller's share and the whole round
# trip, median and p99, and how much of the run the window's painting took. Without perf: the
# mean round trip only, from the run's wall time.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
cycles=${1:-20000}
where=${2:-${TMPDIR:-/tmp}}
speed=${3:-10}
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
probes=()
cleanup() {
  for p in "${probes[@]}"; do perf probe -q -d "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
write_scenario "$work/cycles.yaml" cycles "$speed" "$cycles cycles"

renames=(-e syscalls:sys_exit_rename -e syscalls:sys_exit_renameat -e syscalls:sys_exit_renameat2)
traced=false
command -v perf >/dev/null && perf record -q "${renames[@]}" -o "$work/probe.data" -- true 2>/dev/null && traced=true
# The window's paints, by a probe on the Qt function that paints and flushes what changed.
if $traced; then
  widgets=$(ldd "$runner" | awk '/libQt6Widgets/ {print $3}')
  paint=$(nm -D --defined-only "$widgets" 2>/dev/null | awk '/_ZN21QWidgetRepaintManager13paintAndFlushEv/ && !n++ {print $1}')
  if [[ -n "$paint" ]] && perf probe -q -x "$widgets" -a "tbbench:paint=0x$paint" 2>/dev/null; then
    probes+=(tbbench:paint)
    perf probe -q -x "$widgets" -a "tbbench:painted=0x$paint%return" 2>/dev/null && probes+=(tbbench:painted__return)
  fi
fi
events=("${renames[@]}")
for p in "${probes[@]}"; do events+=(-e "$p"); done

echo "speed $speed, on $(machine "$where")"
for name in c cpp python; do
  case $name in
    c) label="the least controller, in C (answer-every-input)" controller=$c_controller ;;
    cpp) label="the C++ reference controller" controller=$cpp_controller ;;
    python) label="the Python reference controller" controller=$python_controller ;;
  esac
  exchange=$(mktemp -d -p "$where")
  run=("$runner" --dir "$exchange" --out "$work/out-$name" --controller "$controller" "$work/cycles.yaml")
  echo "$label:"
  if $traced; then
    perf record -q "${events[@]}" -o "$work/$name.data" -- "${run[@]}" > "$work/$name.out"
    perf script -i "$work/$name.data" -F comm,time,event 2>/dev/null > "$work/$name.events"
    python3 "$root/scripts/lib/cycle_shares.py" "$work/$name.events"
  else
    "${run[@]}" > "$work/$name.out"
    python3 - "$work/out-$name/cycles/result.json" "$cycles" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
print(f"  round trip: mean {r['wall-seconds'] / int(sys.argv[2]) * 1e6:.0f} µs (the run's wall time, start-up included, "
      "over its cycles; perf could not trace the renames)")
PY
  fi
  rm -rf "$exchange"
done
