#!/usr/bin/env bash
# Measures tracker-bench-run under load: COUNT scenarios (default 30) of SECONDS (default 30) at
# speed 10, each with the C++ reference controller, run with --jobs equal to the cores. Reports
# for every run the cycle period (median and p99, from the times in its trace) and its peak
# resident memory, then the worst of each. With COUNT=1 it measures one run alone; a third
# argument "--idle" runs no controller, as the pacing probe's --idle does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-30}
seconds=${2:-30}
controller=(--controller "'$root/build/examples/sun-follower' {dir}")
[[ "${3:-}" == --idle ]] && controller=()
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 "$count"); do
  cat > "$work/load-$i.yaml" <<YAML
name: load $i
start:
  speed: 10
  cloud: {x: 860, y: 200}
steps:
  - delay: ${seconds}s
YAML
done
"$root/build/runner/tracker-bench-run" --jobs "$(nproc)" --out "$work/out" \
  "${controller[@]}" "$work"/load-*.yaml > "$work/runner.out" &
runner=$!
# Peak resident memory of each run's process, read while it runs (VmHWM only ever grows).
declare -A peak
while kill -0 "$runner" 2>/dev/null; do
  for status in /proc/[0-9]*/status; do
    pid=${status#/proc/}; pid=${pid%/status}
    [[ $(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null) == "$runner" ]] || continue  # this runner's runs
    hwm=$(awk '/^VmHWM/ {print $2}' "$status" 2>/dev/null) || continue
    [[ -n "$hwm" && "$hwm" -gt "${peak[$pid]:-0}" ]] && peak[$pid]=$hwm
  done
  sleep 1
done
wait "$runner" || true
tail -1 "$work/runner.out"
printf '%s\n' "${peak[@]}" > "$work/peaks"
python3 - "$work/out" "$work/peaks" <<'PY'
import csv, glob, os, statistics, sys
out, peaks = sys.argv[1], sys.argv[2]
worst_median = worst_p99 = 0.0
for trace in sorted(glob.glob(os.path.join(out, "*", "trace.csv"))):
    with open(trace) as f:
        times = [float(row["time"]) for row in csv.DictReader(f)]
    periods = sorted((b - a) * 1000 for a, b in zip(times, times[1:]))
    median = statistics.median(periods)
    p99 = periods[min(len(periods) - 1, int(0.99 * len(periods)))]
    worst_median, worst_p99 = max(worst_median, median), max(worst_p99, p99)
    print(f"{os.path.basename(os.path.dirname(trace)):>10}: {len(periods) + 1} cycles, period median {median:.2f} ms, p99 {p99:.2f} ms")
kib = [int(x) for x in open(peaks).read().split()]
print(f"worst period median {worst_median:.2f} ms, worst p99 {worst_p99:.2f} ms")
if kib:
    print(f"peak resident memory per run: max {max(kib) / 1024:.1f} MiB, mean {sum(kib) / len(kib) / 1024:.1f} MiB over {len(kib)} runs")
PY
