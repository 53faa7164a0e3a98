#!/usr/bin/env bash
# Measures a whole 35-minute day in lockstep with the sun at its own pace: at speed 10 (210,000
# cycles) and at speed 60 (35,000 cycles), with each reference controller, one run at a time,
# the exchange directory under each WHERE given (default: $TMPDIR or /tmp, and /dev/shm).
# Reports each run's wall time and speed-up over real time, from its result.json.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
wheres=("$@")
[[ ${#wheres[@]} -gt 0 ]] || wheres=("${TMPDIR:-/tmp}" /dev/shm)
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for speed in 10 60; do write_scenario "$work/day-$speed.yaml" "day at speed $speed" "$speed" 35min; done

for where in "${wheres[@]}"; do
  echo "on $(machine "$where")"
  for speed in 10 60; do
    for name in cpp python; do
      case $name in
        cpp) label="C++" controller=$cpp_controller ;;
        python) label="Python" controller=$python_controller ;;
      esac
      exchange=$(mktemp -d -p "$where")
      out="$work/out-$speed-$name"
      "$runner" --dir "$exchange" --out "$out" --controller "$controller" "$work/day-$speed.yaml" > "$work/runner.out" ||
        cat "$work/runner.out"
      rm -rf "$exchange"
      python3 - "$out"/*/result.json "$speed" "$label" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
figures = {f["name"]: f["value"] for f in r["figures"]}
on_sun = "n/a" if figures.get("on-sun") is None else f"{figures['on-sun']:.3f}"
cycles = round(r["simulated-seconds"] * 1000 / int(sys.argv[2])) + 1
print(f"  speed {sys.argv[2]}, {sys.argv[3]} reference controller: {r['wall-seconds']:.1f} s "
      f"({r['speed-up']:.0f}x real time, {cycles} cycles, {r['wall-seconds'] / cycles * 1e6:.0f} µs a cycle), "
      f"{r['verdict']}, on-sun {on_sun}")
PY
    done
  done
done
