#!/usr/bin/env bash
# Configures and builds PRESET (default: default, into build/), only the TARGETs when any are
# given. With TB_WERROR=ON in the environment, warnings in the project's own code are errors;
# TB_JOBS caps the compilers run at once.
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
build_preset "${1:-default}" "${@:2}"
