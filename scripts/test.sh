#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Window tests run offscreen.
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
install_deps
build_preset default
run_tests "$root/build"
