#!/usr/bin/env bash
# Measures report.html: for each COUNT (default 10 and 200) runs COUNT short lockstep scenarios
# (passes, failures and expected failures, some with a fault) with the C++ reference controller
# and --jobs equal to the cores, and reports the page's size, its size per scenario (pictures
# included), headless Chromium's time to load and paint it (the median of RUNS loads, default 5,
# on the browser's own clock) and the time the page adds to the invocation. That last is the
# invocation's time after its runs (its whole wall time less the runs' own, results.json's
# wall-seconds) with the page, less the same without it (--no-html), the median of RUNS each.
#   scripts/report-size.sh [COUNT...]      e.g. scripts/report-size.sh 10 200 1000
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
counts=("$@")
[[ $# -eq 0 ]] && counts=(10 200)
runs=${RUNS:-5}
"$root/scripts/build.sh" >/dev/null
python=
for candidate in python3 /usr/bin/python3; do
  "$candidate" -c "import websocket" 2>/dev/null && { python=$candidate; break; }
done
if [[ -z $python ]] || ! command -v chromium >/dev/null; then
  echo "needs chromium and python3-websocket: scripts/install-deps.sh" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds the invocation into OUT took after its runs: its wall time less results.json's.
after_runs() {
  local out=$1 start end
  shift
  start=$(date +%s%N)
  "$runner" --out "$out" --jobs "$(nproc)" --controller "$cpp_controller" "$@" >/dev/null || true
  end=$(date +%s%N)
  "$python" -c 'import json, sys; print((int(sys.argv[2]) - int(sys.argv[1])) / 1e9 - json.load(open(sys.argv[3]))["wall-seconds"])' \
    "$start" "$end" "$out/results.json"
}

echo "on $(machine "$work")"
printf '%-10s %-12s %-16s %-22s %s\n' scenarios "page" "per scenario" "load and paint" "added to the invocation"
for count in "${counts[@]}"; do
  dir="$work/$count"
  mkdir -p "$dir"
  files=()
  for i in $(seq 1 "$count"); do
    file="$dir/s$i.yaml"
    write_scenario "$file" "scenario $i" 10 "$((1 + i % 3))s"
    case $((i % 3)) in  # a third fail, a third fail as expected, one in four of them with a fault
      1) echo '  - expect: "pos-o > 100000"' >> "$file" ;;
      2) sed -i '1a expect-failure: true' "$file"; echo '  - expect: "pos-v > 100000"' >> "$file" ;;
    esac
    ((i % 4 == 0)) && sed -i 's/^steps:$/steps:\n  - fault: {sensor: 1, stuck: 0}/' "$file"
    files+=("$file")
  done
  without=() with=()
  for _ in $(seq 1 "$runs"); do
    without+=("$(after_runs "$dir/out" --no-html "${files[@]}")")
    with+=("$(after_runs "$dir/out" "${files[@]}")")
  done
  page="$dir/out/report.html"
  bytes=$(stat -c %s "$page")
  loads=()
  for _ in $(seq 1 "$runs"); do
    loads+=("$("$python" "$root/scripts/lib/page_in_chromium.py" "$page" | "$python" -c 'import json, sys; print(json.load(sys.stdin)["loadMs"])')")
  done
  added=$(awk -v a="$(printf '%s\n' "${with[@]}" | median)" -v b="$(printf '%s\n' "${without[@]}" | median)" 'BEGIN { printf "%.2f s", a - b }')
  printf '%-10s %-12s %-16s %-22s %s\n' "$count" "$((bytes / 1024)) KiB" "$((bytes / count / 1024)) KiB" \
    "$(printf '%s\n' "${loads[@]}" | median | awk '{ printf "%.0f ms", $1 }')" "$added"
done
