#!/usr/bin/env bash
# Runs the scenario set with tracker-bench-run and fails unless every verdict is as expected: every
# scenario in lockstep against both reference controllers, the C++ sun-follower and the Python
# one, and against the PLC-style one over Modbus TCP and over Modbus RTU; and on the wall clock those that do not ask
# for lockstep against the C++ one. Runs, plots and JUnit reports go to build/scenario-runs/.
# Further arguments go to tracker-bench-run (for example --jobs 4). Builds first if needed.
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
install_deps
build_preset default >/dev/null
runner="$root/build/runner/tracker-bench-run"
out="$root/build/scenario-runs"
shopt -s nullglob
scenarios=("$root"/scenarios/*.yaml "$root"/scenarios/*/*.yaml)
jobs=$(( $(nproc) > 8 ? $(nproc) : 8 ))

status=0
# Every scenario on the simulated clock, with both controllers: fast, and the same every run.
echo "== lockstep, C++ reference controller"
"$runner" --clock lockstep --jobs "$jobs" --out "$out/lockstep-cpp" --junit "$out/lockstep-cpp.xml" \
  --controller "'$root/build/examples/sun-follower' {dir}" "$@" "${scenarios[@]}" || status=1
echo "== lockstep, Python reference controller"
"$runner" --clock lockstep --jobs "$jobs" --out "$out/lockstep-python" --junit "$out/lockstep-python.xml" \
  --controller "python3 '$root/examples/sun_follower.py' {dir}" "$@" "${scenarios[@]}" || status=1
# modbus_follower.py needs pymodbus, which Debian installs for its own python3.
python=python3
"$python" -c 'import pymodbus.client' 2>/dev/null || python=/usr/bin/python3
# Through the gateway the runner starts: the bench waits for each answer, so the controller
# scans every millisecond rather than every 10.
echo "== lockstep, Modbus reference controller"
"$runner" --clock lockstep --link modbus --jobs "$jobs" --out "$out/lockstep-modbus" --junit "$out/lockstep-modbus.xml" \
  --controller "$python '$root/examples/modbus_follower.py' --port {port} --scan-ms 1" "$@" "${scenarios[@]}" || status=1
# And over Modbus RTU, the gateway a slave on a pty pair the runner makes; a pty takes no parity.
# All but the whole day: the follower's serial client keeps 3.5 character times of silence
# around each of its two frames a cycle, so the day's 196,000 cycles take some 19 minutes
# (scripts/modbus-probe.py --rtu-day runs it).
mapfile -t rtu < <(printf '%s\n' "${scenarios[@]}" | grep -v '/whole-day\.yaml$')
echo "== lockstep, Modbus reference controller over RTU"
"$runner" --clock lockstep --link modbus-rtu --jobs "$jobs" --out "$out/lockstep-modbus-rtu" \
  --junit "$out/lockstep-modbus-rtu.xml" \
  --controller "$python '$root/examples/modbus_follower.py' --rtu {tty} --parity none --scan-ms 1" "$@" \
  "${rtu[@]}" || status=1
# And on the wall clock those that do not ask for lockstep themselves (a whole day would take
# its 35 minutes), with one controller.
mapfile -t realtime < <(grep -L '^clock: lockstep' "${scenarios[@]}")
echo "== real time, C++ reference controller"
"$runner" --jobs "$jobs" --out "$out/real-cpp" --junit "$out/real-cpp.xml" \
  --controller "'$root/build/examples/sun-follower' {dir}" "$@" "${realtime[@]}" || status=1
exit $status
