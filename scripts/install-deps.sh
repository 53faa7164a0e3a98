#!/usr/bin/env bash
# Installs the Debian packages the bench needs, only those that are missing.
#   scripts/install-deps.sh         what building, running and testing need
#   scripts/install-deps.sh fuzz    also clang with libFuzzer
set -euo pipefail

packages=(cmake ninja-build g++ clang qt6-base-dev qt6-charts-dev libyaml-cpp-dev fonts-liberation libbenchmark-dev python3 qt6-serialbus-dev qt6-serialport-dev mbpoll python3-pymodbus python3-serial socat chromium python3-websocket gtkwave libxml2-utils python3-jsonschema zlib1g-dev slurm-wlm munge)
if [[ "${1:-}" == fuzz ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
