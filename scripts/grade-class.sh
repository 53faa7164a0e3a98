#!/usr/bin/env bash
# Grades the class in benchmarks/class/ (thirty student controllers: Python, C, bash and Perl,
# two good and the rest each with a typical bug) against the shipped scenario set, in lockstep,
# in one invocation, and reports the wall time and the summary.
#
#   scripts/grade-class.sh [--jobs N] [--without-slow] [--cap SECONDS] [--out DIR] [RUNNER OPTION...]
#
# --jobs N        runs at once (default: the cores)
# --without-slow  leaves out the two slow bash students (hal and ivo)
# --cap SECONDS   ends the whole invocation from outside after SECONDS of wall time
# --out DIR       keeps the runs' output there (default: a temporary folder, removed)
# Further options go to tracker-bench-run, e.g. --run-timeout 60s.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
jobs=$(nproc) without_slow=0 cap=0 out=
while (($#)); do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --without-slow) without_slow=1; shift ;;
    --cap) cap=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) break ;;
  esac
done
class="$root/benchmarks/class"
"$root/scripts/build.sh" >/dev/null
mkdir -p "$root/build/class"
for source in "$class"/c/*.c; do
  cc -O2 -o "$root/build/class/$(basename "$source" .c)" "$source" -lpthread
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n $out ]] || out="$work/out"
out=$(realpath -m "$out")  # the runner starts in the class's folder
# The class list, without the two slow students when asked.
list="$work/class.txt"
if ((without_slow)); then grep -v -E '^(hal|ivo)=' "$class/class.txt" > "$list"; else cp "$class/class.txt" "$list"; fi
students=$(grep -c -E '^[a-z]+=' "$list")
shopt -s nullglob
scenarios=("$root"/scenarios/*.yaml "$root"/scenarios/*/*.yaml)
echo "$students students x ${#scenarios[@]} scenarios, --jobs $jobs, on $(machine /dev/shm)"
limit=()
((cap > 0)) && limit=(timeout --signal=TERM --kill-after=30 "$cap")
start=$(date +%s%N)
status=0
# The commands are relative to the class's folder.
(cd "$class" && "${limit[@]}" "$runner" --clock lockstep --jobs "$jobs" --out "$out" --controllers "$list" \
  --grades "$out/grades.csv" --grade "$@" "${scenarios[@]}" > "$work/runner.out" 2>&1) || status=$?
end=$(date +%s%N)
wall=$(((end - start) / 1000000))
grep -E '^[0-9]+ scenarios? x' "$work/runner.out" || true
[[ -f $out/grades.csv ]] && column -s, -t < "$out/grades.csv" | cut -c1-200
echo "written: $(du -sh "$out" | cut -f1), report.html $(du -h "$out/report.html" 2>/dev/null | cut -f1)"
echo "wall time: $((wall / 1000)).$(printf %03d $((wall % 1000))) s, exit status $status$( ((cap > 0 && status == 124)) && echo ", cut at the cap of $cap s")"
