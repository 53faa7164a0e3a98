#!/usr/bin/env bash
# Measures a controller matrix: COPIES (default 10) copies of the C++ reference controller against
# the shipped scenario set in lockstep, in one invocation with --jobs equal to the cores, once
# with the exchange directories on the disk ($TMPDIR, or /tmp, with --no-tmpfs) and once on the
# default tmpfs. Reports each invocation's wall time, the CPU it used and the verdicts' counts.
#
#   scripts/matrix-copies.sh [COPIES] [RUNNER OPTION...]
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
copies=${1:-10}
shift $(($# > 0 ? 1 : 0))
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
scenarios=("$root"/scenarios/*.yaml "$root"/scenarios/*/*.yaml)
controllers=()
for i in $(seq 1 "$copies"); do controllers+=(--controller "copy-$i=$cpp_controller"); done
disk=${TMPDIR:-/tmp}
echo "$copies copies x ${#scenarios[@]} scenarios, --jobs $(nproc)"
for where in disk tmpfs; do
  placement=()
  [[ $where == disk ]] && placement=(--no-tmpfs)
  echo "exchange directories on $where: $(machine "$([[ $where == disk ]] && echo "$disk" || echo /dev/shm)")"
  out="$work/out-$where"
  status=0
  # bash's own timing: the wall time and the CPU of every process the runner started.
  TIMEFORMAT='%R %U %S'
  { time TMPDIR=$disk "$runner" --clock lockstep --jobs "$(nproc)" --out "$out" "${placement[@]}" \
    "${controllers[@]}" "$@" "${scenarios[@]}" > "$work/runner.out" 2>&1 || status=$?; } 2> "$work/time"
  read -r wall user system < "$work/time"
  echo "  wall $wall s, CPU $user s user + $system s system, exit status $status"
  grep -E '^[0-9]+ scenarios? x' "$work/runner.out" | sed 's/^/  /' || true
  rm -rf "$out"
done
