# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
# Shared by the measuring scripts (sourced, not run): where the programs are, the controllers,
# the machine a figure comes from, and the scenarios they run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runner="$root/build/runner/tracker-bench-run"
c_controller="'$root/build/examples/answer-every-input' S=10 {dir}"
cpp_controller="'$root/build/examples/sun-follower' {dir}"
python_controller="python3 '$root/examples/sun_follower.py' {dir}"

# "15 cores, AMD EPYC, DIR on ext4, load 0.31": what a figure was measured on, and how busy the
# machine was already (the load average of the last minute).
machine() {
  local dir=${1:-${TMPDIR:-/tmp}} model=unknown line load
  while IFS= read -r line; do
    [[ $line == "model name"* ]] && { model=${line#*: }; break; }
  done < /proc/cpuinfo
  read -r load _ < /proc/loadavg
  echo "$(nproc) cores, $model, $dir on $(findmnt -n -f -o FSTYPE -T "$dir"), load $load"
}

# Writes a scenario of NAME running DURATION (a step's duration, e.g. "35min" or "20000 cycles")
# at speed SPEED on CLOCK, with the cloud out of the sun's way, into FILE.
write_scenario() {
  local file=$1 name=$2 speed=$3 duration=$4 clock=${5:-lockstep}
  cat > "$file" <<YAML
name: $name
clock: $clock
start:
  speed: $speed
  cloud: {x: 860, y: 200}
steps:
  - delay: $duration
YAML
}

# The CPU a process has used so far, all its threads, in nanoseconds (the scheduler's own count,
# finer than the clock ticks of /proc/PID/stat), read without starting another process.
cpu_ns() {
  local total=0 ns task
  for task in /proc/"$1"/task/*; do
    read -r ns _ < "$task/schedstat" 2>/dev/null && total=$((total + ns))
  done
  echo "$total"
}

# How many times a process's threads have gone to sleep so far (each a wait that ended).
sleeps() {
  local total=0 task key value
  for task in /proc/"$1"/task/*; do
    while read -r key value; do
      [[ $key == voluntary_ctxt_switches: ]] && total=$((total + value))
    done < "$task/status" 2>/dev/null
  done
  echo "$total"
}

# The first child of a process whose name is NAME, or its first child without a NAME.
child_of() {
  local list pid comm
  read -r -a list < "/proc/$1/task/$1/children" 2>/dev/null || true  # a list without a newline
  for pid in "${list[@]}"; do
    read -r comm < "/proc/$pid/comm" 2>/dev/null || continue
    [[ -z ${2:-} || $comm == "$2"* ]] && { echo "$pid"; return; }
  done
  return 1
}
