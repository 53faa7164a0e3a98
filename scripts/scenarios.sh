#!/usr/bin/env bash
# Runs the scenario set against both reference controllers, the C++ sun-follower and the Python
# one, with tracker-bench-run, and fails unless every verdict is as expected. Runs, plots and
# JUnit reports go to build/scenario-runs/. Further arguments go to tracker-bench-run (for
# example --jobs 4). Builds first if needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ -f "$root/scripts/install-deps.sh" ]] && bash "$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
runner="$root/build/runner/tracker-bench-run"
out="$root/build/scenario-runs"
shopt -s nullglob
scenarios=("$root"/scenarios/*.yaml "$root"/scenarios/*/*.yaml)
jobs=$(( $(nproc) > 8 ? $(nproc) : 8 ))

status=0
echo "== C++ reference controller"
"$runner" --jobs "$jobs" --out "$out/cpp" --junit "$out/cpp.xml" \
  --controller "'$root/build/examples/sun-follower' {dir}" "$@" "${scenarios[@]}" || status=1
echo "== Python reference controller"
"$runner" --jobs "$jobs" --out "$out/python" --junit "$out/python.xml" \
  --controller "python3 '$root/examples/sun_follower.py' {dir}" "$@" "${scenarios[@]}" || status=1
exit $status
