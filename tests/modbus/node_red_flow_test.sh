#!/usr/bin/env bash
# examples/node-red-flow.json in a real Node-RED against the gateway: Node-RED installed from npm
# once (scripts/install-node-red.sh), then the flow run. Exit 77 (skipped) without npm's registry.
#   node_red_flow_test.sh GATEWAY SOURCE_DIR
set -uo pipefail
gateway=$1
root=$2
dir=${XDG_CACHE_HOME:-$HOME/.cache}/tracker-bench/node-red
"$root/scripts/install-node-red.sh" "$dir" || exit $?
exec python3 "$root/tests/modbus/test_node_red_flow.py" "$gateway" "$root/examples/node-red-flow.json" "$dir"
