#!/usr/bin/env bash
# Configures and builds the bench with the default preset into build/ (or the directory given).
# Further arguments go to cmake. With TB_WERROR=ON in the environment, warnings in the project's
# own code are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
cmake -S "$root" --preset default -B "$dir" "$@" >/dev/null
# TB_JOBS caps the compilers run at once, for machines shared by several builds.
cmake --build "$dir" --parallel "${TB_JOBS:-$(nproc)}"
