#!/usr/bin/env bash
# Starts the program when a display is available, otherwise the offscreen demo.
set -euo pipefail
build=${1:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/MorvanePlaquet"
fi
echo "No display found: running plaquet-demo on Qt's offscreen platform."
QT_QPA_PLATFORM=offscreen exec "$build/bin/plaquet-demo" out/demo
