#!/usr/bin/env bash
# Checks that lockstep runs repeat themselves: RUNS runs (default 10) of each SCENARIO (default:
# every shipped scenario) with each reference controller, the runs side by side on every core,
# on the machine as it is and then with every core kept busy (a `yes` per core, stopped
# afterwards); reports, for each scenario and controller, the verdicts and the distinct
# trace.csv hashes (one means every run gave the same trace). While a link is frozen nothing
# paces the controller but the wall clock, so for a scenario that freezes its link the distinct
# hashes of the rows before the freeze are given too.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
runs=${1:-10}
shift || true
scenarios=("$@")
if [[ ${#scenarios[@]} -eq 0 ]]; then
  mapfile -t scenarios < <(find "$root/scenarios" -name '*.yaml' | sort)
fi
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stop_busy; rm -rf "$work"' EXIT

# The hash of a trace's rows before its link first freezes (all of them if it never does).
before_freeze() {
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "faults") f = i }
           f && $f ~ /link frozen/ { exit } { print }' "$1" | sha256sum | cut -d' ' -f1
}

measure() {  # LABEL: every scenario's runs with both controllers, as the machine is now
  echo "$1, on $(machine "${TMPDIR:-/tmp}")"
  rm -rf "$work/out"
  "$runner" --clock lockstep --repeat "$runs" --jobs "$(nproc)" --no-html --out "$work/out" \
    --controller "cpp=$cpp_controller" --controller "python=$python_controller" "${scenarios[@]}" \
    > "$work/console.txt" || true
  local dir name hashes frozen verdicts
  for dir in "$work"/out/*/*/; do
    name=${dir#"$work/out/"}
    hashes=$(sha256sum "$dir"run-*/trace.csv | cut -d' ' -f1 | sort -u | wc -l)
    verdicts=$(grep -ho '"verdict": *"[a-z-]*"' "$dir"run-*/result.json | sed 's/.*"\([a-z-]*\)"$/\1/' | sort | uniq -c |
      awk '{printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2}')
    frozen=""
    if grep -qs "link frozen" "$dir"run-1/trace.csv; then
      frozen=", before the freeze $(for t in "$dir"run-*/trace.csv; do before_freeze "$t"; done | sort -u | wc -l)"
    fi
    printf '  %-50s %s runs (%s), %s distinct trace hashes%s\n' "${name%/}" "$runs" "$verdicts" "$hashes" "$frozen"
  done
}

measure "without added load"
for _ in $(seq "$(nproc)"); do
  yes > /dev/null &
  busy+=($!)
done
measure "every core busy (a yes per core)"
stop_busy
