#!/usr/bin/env bash
# Measures trace.vcd against trace.csv for one hour at speed 10 (360,001 cycles) in lockstep:
# with the least controller (one command, both axes run to their far ends and stay) and with the
# C++ reference controller (tracking the day, then the night), the exchange directory under
# WHERE (default /dev/shm). Reports both files' sizes, the dump's time stamps, and how long
# --vcd made the run.
set -euo pipefail
# shellcheck source=lib/measuring.sh
source "$(dirname "$0")/lib/measuring.sh"
where=${1:-/dev/shm}
"$root/scripts/build.sh" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
write_scenario "$work/hour.yaml" "hour at speed 10" 10 60min
echo "on $(machine "$where")"
for name in least cpp; do
  case $name in
    least) label="least controller" controller=$c_controller ;;
    cpp) label="C++ reference controller" controller=$cpp_controller ;;
  esac
  for vcd in "" --vcd; do
    exchange=$(mktemp -d -p "$where")
    out="$work/out-$name${vcd:+-vcd}"
    "$runner" --dir "$exchange" --out "$out" --controller "$controller" $vcd "$work/hour.yaml" > "$work/runner.out" ||
      cat "$work/runner.out"
    rm -rf "$exchange"
  done
  python3 - "$out"/*/ "$work/out-$name"/*/result.json "$label" <<'PY'
import json, os, sys
folder, plain, label = sys.argv[1], sys.argv[2], sys.argv[3]
csv, vcd = (os.path.getsize(os.path.join(folder, f)) for f in ("trace.csv", "trace.vcd"))
with open(os.path.join(folder, "trace.vcd"), "rb") as f:
    stamps = sum(1 for line in f if line.startswith(b"#"))
cycles = sum(1 for _ in open(os.path.join(folder, "trace.csv"), "rb")) - 1
with_vcd = json.load(open(os.path.join(folder, "result.json")))["wall-seconds"]
without = json.load(open(plain))["wall-seconds"]
print(f"  {label}: {cycles} cycles; trace.csv {csv / 2**20:.1f} MiB, trace.vcd {vcd / 2**10:.0f} KiB "
      f"({vcd / csv * 100:.2f} % of the trace), {stamps} time stamps; "
      f"wall time {without:.1f} s without --vcd, {with_vcd:.1f} s with it")
PY
done
