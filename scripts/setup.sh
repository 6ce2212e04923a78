#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running VornikSim need,
# only those that are missing. Sourced by run.sh and test.sh.
vornik_packages=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev qt6-base-dev qt6-translations-l10n libxcb1-dev libx11-dev fonts-ipafont-gothic xvfb xauth
  xdotool imagemagick x11-utils dbus-daemon e2fsprogs btrfs-progs xfsprogs bindfs)

vornik_install_missing() {
  local missing=() p
  for p in "${vornik_packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# vornik_configure_and_build DIR [CMAKE_OPTION...] [-- TARGET...]
vornik_configure_and_build() {
  local dir="$1"; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift && targets=("$@")
  local gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  cmake -S . -B "$dir" "${gen[@]}" "${options[@]}"
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" --parallel "$(nproc)"
  fi
}
