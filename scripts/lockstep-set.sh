#!/usr/bin/env bash
# Measures the scenario set (scenarios/*.yaml and scenarios/*/*.yaml) in lockstep with each
# reference controller, one scenario at a time and JOBS at once (default: the cores), and
# reports the total wall time of each and the runner's summary line.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
jobs=${1:-$(nproc)}
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
scenarios=("$root"/scenarios/*.yaml "$root"/scenarios/*/*.yaml)
echo "${#scenarios[@]} scenarios on $(machine "${TMPDIR:-/tmp}")"
TIMEFORMAT=%R
for name in cpp python; do
  case $name in
    cpp) label="C++" controller=$cpp_controller ;;
    python) label="Python" controller=$python_controller ;;
  esac
  for j in 1 "$jobs"; do
    out="$work/out-$name-$j"
    wall=$({ time "$runner" --clock lockstep --jobs "$j" --out "$out" --controller "$controller" \
      "${scenarios[@]}" > "$work/runner.out" 2>&1 || true; } 2>&1)
    echo "  $label reference controller, --jobs $j: $wall s ($(tail -1 "$work/runner.out"))"
  done
done
