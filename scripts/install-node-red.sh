#!/usr/bin/env bash
# Installs Node-RED and node-red-contrib-modbus from npm into DIR (by default the user's cache),
# for the test of examples/node-red-flow.json; does nothing when they are there already.
#   scripts/install-node-red.sh [DIR]
# Exit status 77 (a skipped test, to ctest) when npm is missing or cannot reach its registry.
# node-red-contrib-modbus 5.23.3: later versions fetch a dependency from outside the registry.
set -uo pipefail
dir=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/tracker-bench/node-red}
packages=(node-red@4 node-red-contrib-modbus@5.23.3)
[[ -x "$dir/node_modules/.bin/node-red" && -d "$dir/node_modules/node-red-contrib-modbus" ]] && exit 0
if ! command -v npm >/dev/null; then
  echo "skipped: npm is not installed" >&2
  exit 77
fi
mkdir -p "$dir"
if ! npm install --prefix "$dir" --no-audit --no-fund --loglevel=error "${packages[@]}" >&2; then
  echo "skipped: npm could not install ${packages[*]} (no registry within reach?)" >&2
  exit 77
fi
