#!/usr/bin/env bash
# Makes the report page's pictures in docs/ from a real batch: five students of the class in
# benchmarks/class/ (a good one, one with its sensors swapped, one that crashes, one that exits
# at once, one whose commands lack S=) against six shipped scenarios, in lockstep; then takes
# the page's first screen (docs/report.png) and its matrix and ranking (docs/report-matrix.png)
# in headless Chromium at 1280 x 800.
#   scripts/report-screenshots.sh [OUT_DIR]    (the batch's output; default: a temporary folder)
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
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
out=$(realpath -m "${1:-$work/out}")
scenarios=(morning-acquisition cloud-passes wind night beyond-reach faults/noisy-sensors)
files=()
for s in "${scenarios[@]}"; do files+=("$root/scenarios/$s.yaml"); done
controllers=()
for student in ada ben hana rosa tess; do
  controllers+=(--controller "$(grep -E "^$student=" "$root/benchmarks/class/class.txt")")
done
# The students' commands are relative to the class's folder.
(cd "$root/benchmarks/class" && "$runner" --clock lockstep --run-timeout 60s --grade --out "$out" "${controllers[@]}" \
  "${files[@]}" >/dev/null)
"$python" "$root/scripts/lib/page_screenshot.py" "$out/report.html" "$root/docs/report.png" \
  "#by-controller" "$root/docs/report-matrix.png"
echo "docs/report.png and docs/report-matrix.png from $out/report.html"
