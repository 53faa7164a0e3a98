#!/usr/bin/env bash
# Checks that lockstep runs repeat themselves: RUNS runs (default 10) of SCENARIO (default
# scenarios/cloud-passes.yaml) with each reference controller, one at a time, on the machine as it
# is and then with every core kept busy (a `yes` per core, stopped afterwards); reports the
# distinct trace.csv hashes of each (one means every run gave the same trace) and the verdicts.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
runs=${1:-10}
scenario=${2:-$root/scenarios/cloud-passes.yaml}
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stop_busy; rm -rf "$work"' EXIT

measure() {  # LABEL: every controller's runs, as the machine is now
  echo "$1, on $(machine "${TMPDIR:-/tmp}")"
  for name in cpp python; do
    case $name in
      cpp) label="C++" controller=$cpp_controller ;;
      python) label="Python" controller=$python_controller ;;
    esac
    rm -rf "$work/out"
    for i in $(seq 1 "$runs"); do
      "$runner" --clock lockstep --out "$work/out/$i" --controller "$controller" "$scenario" > "$work/out-$i.txt" || true
    done
    local hashes verdicts
    hashes=$(sha256sum "$work"/out/*/*/trace.csv | cut -d' ' -f1 | sort | uniq -c | sed 's/^ */    /')
    verdicts=$(cat "$work"/out-*.txt | grep -c ' PASS ' || true)
    echo "  $label reference controller: $runs runs, $verdicts passed, trace hashes (count, hash):"
    echo "$hashes"
  done
}

measure "without added load"
for _ in $(seq "$(nproc)"); do
  yes > /dev/null &
  busy+=($!)
done
measure "every core busy (a yes per core)"
stop_busy
