#!/usr/bin/env bash
# Measures tracker-bench-run under load: COUNT scenarios (default 30) of SECONDS (default 30) at
# speed 10 on the wall clock, each with the C++ reference controller, run with --jobs equal to the
# cores. Reports for every run the cycle period (median and p99, from the times in its trace) and
# its peak resident memory (the kernel's high-water mark, which each run writes at the end of its
# runner.log), then the worst of each, and the CPU of the whole batch per run. With COUNT=1 it
# measures one run alone; a third argument "--idle" runs no controller. Nothing is sampled while
# the runs go, so the measurement costs them nothing.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
count=${1:-30}
seconds=${2:-30}
controller=(--controller "$cpp_controller")
[[ "${3:-}" == --idle ]] && controller=()
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 "$count"); do write_scenario "$work/load-$i.yaml" "load $i" 10 "${seconds}s" real; done
echo "on $(machine "$work")"
TIMEFORMAT="%R %U %S"
{ time "$runner" --jobs "$(nproc)" --out "$work/out" "${controller[@]}" "$work"/load-*.yaml \
    > "$work/runner.out" 2>&1 || true; } 2> "$work/times"
tail -1 "$work/runner.out"
python3 - "$work/out" "$work/times" "$count" "$seconds" <<'PY'
import csv, glob, os, re, statistics, sys
out, times, count, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
worst_median = worst_p99 = 0.0
peaks = []
for run in sorted(glob.glob(os.path.join(out, "*", ""))):
    with open(os.path.join(run, "trace.csv")) as f:
        times_s = [float(row["time"]) for row in csv.DictReader(f)]
    periods = sorted((b - a) * 1000 for a, b in zip(times_s, times_s[1:]))
    median = statistics.median(periods)
    p99 = periods[min(len(periods) - 1, int(0.99 * len(periods)))]
    worst_median, worst_p99 = max(worst_median, median), max(worst_p99, p99)
    peak = re.search(r"peak resident memory: (\d+) KiB", open(os.path.join(run, "runner.log")).read())
    if peak:
        peaks.append(int(peak.group(1)) / 1024)
    memory = f", peak resident memory {peaks[-1]:.1f} MiB" if peak else ""
    print(f"{os.path.basename(run[:-1]):>10}: {len(periods) + 1} cycles, period median {median:.2f} ms, p99 {p99:.2f} ms{memory}")
print(f"worst period median {worst_median:.2f} ms, worst p99 {worst_p99:.2f} ms")
if peaks:
    print(f"peak resident memory per run: max {max(peaks):.1f} MiB, median {statistics.median(peaks):.1f} MiB over {len(peaks)} runs")
wall, user, system = (float(x) for x in open(times).read().split())
print(f"CPU of the batch (runner, runs, controllers, start-up and plots): {(user + system) / (count * seconds) * 100:.1f} % "
      f"of a core per run ({user + system:.1f} s for {count} runs of {seconds:g} s, {wall:.1f} s of wall time)")
PY
