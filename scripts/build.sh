#!/usr/bin/env bash
# Configures and builds the bench into build/ (or the directory given). Further arguments go to
# cmake. With TB_WERROR=ON in the environment, warnings in the project's own code are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTB_WERROR="${TB_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
