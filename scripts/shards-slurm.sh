#!/usr/bin/env bash
# Runs an invocation of tracker-bench-run as N shards in a Slurm job array on a one-node cluster
# that it starts itself (munged, slurmctld and slurmd on localhost, with a key and a slurm.conf of
# their own in a temporary folder), merges them, runs the same invocation once in one go, and holds
# the merged files against that one's: results.json, report.html, the JUnit report and the grade
# sheet, apart from times. Prints the wall time of each. Every daemon it started is stopped when
# it ends, however it ends.
#
#   scripts/shards-slurm.sh [--shards N] [--runner EXE] [--work DIR] [RUNNER_ARGS...]
#
# RUNNER_ARGS are what every invocation gets (scenario files, controllers, options), relative to
# the current folder; by default the shipped set in lockstep with the C++ reference controller.
# Needs root and Debian's slurm-wlm and munge (scripts/install-deps.sh). Exit status: 0 the merge
# is the one invocation, 1 it is not (or a step failed), 2 usage, 77 the cluster cannot be started
# here (said why).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
shards=3
runner=$root/build/runner/tracker-bench-run
work=$PWD/shards-slurm
while [[ $# -gt 0 ]]; do
  case $1 in
    --shards) shards=$2; shift 2 ;;
    --runner) runner=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
args=("$@")
if [[ ${#args[@]} -eq 0 ]]; then
  args=(--clock lockstep --jobs 4 --controller "cpp=$root/build/examples/sun-follower {dir}"
        --controller "python=python3 $root/examples/sun_follower.py {dir}" "$root"/scenarios/*.yaml "$root"/scenarios/*/*.yaml)
fi
[[ $shards =~ ^[1-9][0-9]*$ ]] || { echo "shards-slurm: --shards takes a number from 1" >&2; exit 2; }
[[ -x $runner ]] || { echo "shards-slurm: no runner at $runner (build it first)" >&2; exit 2; }

skip() { echo "shards-slurm: SKIP: $*"; exit 77; }
[[ $(id -u) -eq 0 ]] || skip "a Slurm cluster of its own needs root (slurmd starts jobs as their users)"
for tool in munged munge slurmctld slurmd sbatch sinfo scancel; do
  command -v "$tool" > /dev/null || skip "no $tool: install slurm-wlm and munge (scripts/install-deps.sh)"
done

cluster=$(mktemp -d "${TMPDIR:-/tmp}/tracker-bench-slurm.XXXXXX")
pids=()
job=
cleanup() {
  local status=$?
  # The jobs first, so that no step outlives the daemons that would reap it.
  if [[ -n $job ]]; then
    scancel --quiet "$job" 2> /dev/null || true
    for _ in $(seq 50); do [[ -z $(squeue -h -j "$job" 2> /dev/null) ]] && break; sleep 0.2; done
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  rm -rf "$cluster"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# munged insists that everyone may pass through its socket's folder, and that only its user
# reads the key.
chmod 755 "$cluster"
head -c 1024 /dev/urandom > "$cluster/munge.key"
chmod 400 "$cluster/munge.key"
munged --foreground --key-file="$cluster/munge.key" --socket="$cluster/munge.socket" \
  --pid-file="$cluster/munged.pid" --log-file="$cluster/munged.log" --seed-file="$cluster/munged.seed" \
  > "$cluster/munged.out" 2>&1 &
pids+=($!)

read -r ctld_port slurmd_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
mkdir -p "$cluster/state" "$cluster/spool"
cat > "$cluster/slurm.conf" <<EOF
ClusterName=tracker-bench
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$cluster/munge.socket
CredType=cred/munge
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
NodeName=bench NodeAddr=127.0.0.1 CPUs=$shards State=UNKNOWN
PartitionName=bench Nodes=bench Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$cluster/slurm.conf
slurmctld -D -f "$SLURM_CONF" > "$cluster/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N bench -f "$SLURM_CONF" > "$cluster/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 150); do
  [[ $(sinfo -h -N -o %T 2> /dev/null) == idle ]] && break
  sleep 0.2
done
if [[ $(sinfo -h -N -o %T 2> /dev/null) != idle ]]; then
  tail -n 5 "$cluster"/*.out "$cluster"/*.log 2> /dev/null || true
  skip "the one-node cluster did not come up within 30 s (its logs above)"
fi

rm -rf "$work"
mkdir -p "$work/shards"
seconds() { python3 -c 'import sys; print(f"{float(sys.argv[2]) - float(sys.argv[1]):.1f}")' "$1" "$2"; }

start=$(date +%s.%N)
status=0
"$runner" "${args[@]}" --out "$work/single" --junit "$work/single.xml" --grades "$work/single.csv" \
  > "$work/single.log" 2>&1 || status=$?
single_end=$(date +%s.%N)
[[ $status -le 1 ]] || { cat "$work/single.log"; echo "shards-slurm: the one invocation ended with $status"; exit 1; }

cat > "$work/shard.sbatch" <<'EOF'
#!/bin/bash
# One shard of the invocation: the runner, the work folder, then the invocation's arguments.
runner=$1 work=$2
shift 2
"$runner" --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" --out "$work/shards/shard-$SLURM_ARRAY_TASK_ID" "$@" \
  || [ $? -eq 1 ]
EOF
array_start=$(date +%s.%N)
job=$(sbatch --parsable --array=1-"$shards" --chdir="$PWD" --output="$work/shards/slurm-%a.out" \
  "$work/shard.sbatch" "$runner" "$work" "${args[@]}")
# Until every task has ended, however: squeue lists a job while it is pending, running or ending.
for _ in $(seq 9000); do
  [[ -z $(squeue -h -j "$job" 2> /dev/null) ]] && break
  sleep 0.2
done
[[ -z $(squeue -h -j "$job" 2> /dev/null) ]] || { echo "shards-slurm: the job array did not end within 30 min"; exit 1; }
array_end=$(date +%s.%N)
merged_status=0
"$runner" merge "$work/merged" "$work"/shards/shard-* --junit "$work/merged.xml" --grades "$work/merged.csv" \
  > "$work/merge.log" 2>&1 || merged_status=$?
merge_end=$(date +%s.%N)

echo "one invocation: $(seconds "$start" "$single_end") s, exit status $status"
echo "$shards shards as a Slurm job array: $(seconds "$array_start" "$array_end") s; merge: $(seconds "$array_end" "$merge_end") s, exit status $merged_status"
if [[ $merged_status -ne $status ]]; then
  cat "$work/merge.log" "$work"/shards/slurm-*.out
  echo "shards-slurm: the merge's exit status is not the one invocation's"
  exit 1
fi
python3 "$root/scripts/lib/same_outputs.py" "$work/single" "$work/single.xml" "$work/single.csv" \
  "$work/merged" "$work/merged.xml" "$work/merged.csv"
