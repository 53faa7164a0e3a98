#!/usr/bin/env bash
# Builds the fuzz target with clang in build-fuzz and fuzzes the out.txt reader for SECONDS
# (default 60). New inputs collect in build-fuzz/corpus; the seeds in fuzz/corpus stay as they
# are. A failing input is saved in build-fuzz/findings/ and the script exits non-zero; replay
# one with build-fuzz/fuzz/out-field-fuzzer FILE.
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
seconds=${1:-60}
build="$root/build-fuzz"
install_deps fuzz
build_preset fuzz out-field-fuzzer
mkdir -p "$build/corpus" "$build/findings"
# -max_len well above a typical first field, so that long padded fields are tried too.
exec "$build/fuzz/out-field-fuzzer" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
  -artifact_prefix="$build/findings/" "$build/corpus" "$root/fuzz/corpus"
