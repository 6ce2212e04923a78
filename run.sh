#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds VornikSim and starts it.
# ./run.sh          starts it on the current display
# ./run.sh --xvfb   starts it inside a virtual X server (no display needed)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vornik_install_missing
vornik_configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIK_TESTS=OFF -DVORNIK_BENCH=OFF
if [ "${1:-}" = "--xvfb" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/vorniksim
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: start VornikSim from a desktop session, or use ./run.sh --xvfb." >&2
  exit 1
fi
exec ./build/vorniksim
