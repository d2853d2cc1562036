#!/usr/bin/env bash
# Starts the program when a display is available, otherwise the offscreen demo;
# a simulated companion cutting program runs beside it (layouts it receives go
# to out/companion, its log to out/companion.log) unless a companion already
# listens or PLAQUET_NO_COMPANION is set. The demo keeps its settings,
# calibration and photographs in out/demo/config, never in the program folder;
# the companion's photographs of cut crosses go there too.
set -euo pipefail
build=${1:-build}
companion=""
photo_args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  mkdir -p out/demo/config
  photo_args=(--photo-dir out/demo/config)
fi
if [ -z "${PLAQUET_NO_COMPANION:-}" ] && [ -x "$build/bin/plaquet-companion" ]; then
  mkdir -p out/companion
  "$build/bin/plaquet-companion" --out out/companion "${photo_args[@]}" </dev/null >>out/companion.log 2>&1 &
  companion=$!
  trap 'kill "$companion" 2>/dev/null || true; wait "$companion" 2>/dev/null || true' EXIT
  sleep 0.3
  if kill -0 "$companion" 2>/dev/null; then
    echo "Companion simulator running (log: out/companion.log, layouts: out/companion/)."
  else
    echo "Companion simulator not started (see out/companion.log); a companion may already run."
    companion=""
  fi
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$build/bin/MorvanePlaquet"
  exit $?
fi
echo "No display found: running plaquet-demo on Qt's offscreen platform."
demo_args=(out/demo --config out/demo/config)
[ -n "$companion" ] && demo_args+=(--companion-out out/companion)
QT_QPA_PLATFORM=offscreen "$build/bin/plaquet-demo" "${demo_args[@]}"
