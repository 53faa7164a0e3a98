#!/usr/bin/env bash
# Measures what a run costs while it waits for its controller's answer in lockstep: the least
# controller answers for a second and is then stopped (SIGSTOP, as a debugger would hold it);
# over the next SECONDS (default 5, well inside the 10 s answer timeout) the run's process should
# use no CPU and sleep without waking. The same counts over the second of answering, for contrast.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
seconds=${1:-5}
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
write_scenario "$work/wait.yaml" wait 10 10min
"$runner" --answer-timeout 10s --out "$work/out" --controller "$c_controller" "$work/wait.yaml" > "$work/runner.out" &
batch=$!
trap 'kill "$batch" 2>/dev/null; wait "$batch" 2>/dev/null; rm -rf "$work"' EXIT
run='' controller=''
for _ in $(seq 100); do  # the run and its controller start within a few seconds
  run=$(child_of "$batch" tracker-bench) && controller=$(child_of "$run" answer-every) && break
  sleep 0.1
done
[[ -n $controller ]] || { echo "the run or its controller did not start" >&2; exit 1; }
echo "on $(machine "${TMPDIR:-/tmp}")"
report() {  # LABEL SECONDS CPU WAKE-UPS: what the run used since CPU and WAKE-UPS were read
  local cpu_now wake_now
  cpu_now=$(cpu_ns "$run") wake_now=$(sleeps "$run")
  echo "  $1: $(( (cpu_now - $3) / 1000 )) µs of CPU over $2 s, $((wake_now - $4)) wake-ups"
}
cpu=$(cpu_ns "$run") woke=$(sleeps "$run")
sleep 1
report "answering" 1 "$cpu" "$woke"
kill -STOP "$controller"
sleep 0.5  # the answer under way, if any, arrives
cpu=$(cpu_ns "$run") woke=$(sleeps "$run")
sleep "$seconds"
report "waiting for an answer" "$seconds" "$cpu" "$woke"
kill -CONT "$controller"
