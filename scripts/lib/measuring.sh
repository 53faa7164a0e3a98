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
