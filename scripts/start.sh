#!/usr/bin/env bash
# Installs what is missing, builds, and starts the bench. Without a display it starts the bench
# on Qt's offscreen platform, where it runs exactly as in a window, so a controller can still
# be tried against it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
bench="$root/build/app/tracker-bench"
if [[ -z "${QT_QPA_PLATFORM:-}" && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): starting the bench offscreen;" \
    "its exchange files inp.txt and out.txt are in $(dirname "$bench")/. Stop it with Ctrl+C."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$bench"
