#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds VornikSim and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vornik_install_missing
vornik_configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
