#!/usr/bin/env bash
# Installs what is missing, builds, and starts the bench. Without a display it starts the bench
# on Qt's offscreen platform, where it runs exactly as in a window, so a controller can still
# be tried against it.
set -euo pipefail
# shellcheck source=lib/build.sh
source "$(dirname "$0")/lib/build.sh"
install_deps
build_preset default
bench="$root/build/app/tracker-bench"
if [[ -z "${QT_QPA_PLATFORM:-}" && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): starting the bench offscreen;" \
    "its exchange files inp.txt and out.txt are in $(dirname "$bench")/. Stop it with Ctrl+C."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$bench"
