#!/usr/bin/env bash
# What only a transfer needs is made and held only during one, seen from outside on the real
# program under Xvfb: no GL driver is loaded at start; the first 転送 loads it (the surface
# tries the real retrace), and once the probe has rejected the software driver no GL window
# is left over the dialog; where the system grants real-time scheduling the UI thread holds
# it during the transfer and has its old policy back afterwards.
#
# Usage: light_start_test.sh <path of vorniksim> <output folder>
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <vorniksim> <output folder>" >&2; exit 2; }
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
program=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
scratch=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  for pid in "$program_pid" "$xvfb_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/light-start-failure.png" 2>/dev/null || true
  [ -f "$scratch/program.log" ] && cat "$scratch/program.log" >&2
  exit 1
}

# Runs the command every 0.05 s until it succeeds; fails after `seconds`.
poll() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended unasked"
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.05
  done
}

# A display of our own: Xvfb picks a free number and tells it once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
displayed() { [ -s "$scratch/display" ]; }
for _ in $(seq 200); do
  displayed && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  sleep 0.05
done
displayed || fail "Xvfb gave no display"
export DISPLAY=":$(head -n 1 "$scratch/display")"

export QT_QPA_PLATFORM=xcb
"$program" >"$scratch/program.log" 2>&1 &
program_pid=$!

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }
poll 20 "the main dialog" has_window '^VornikSim$'
dialog=$(visible_window '^VornikSim$')

gl_driver_loaded() { grep -q -E '/dri/[^/ ]*_dri\.so|libGLX_mesa|libgallium' "/proc/$program_pid/maps"; }
policy() { awk '$1 == "policy" {print $3}' "/proc/$program_pid/task/$program_pid/sched"; }
realtime() { [ "$(policy)" = 1 ] || [ "$(policy)" = 2 ]; }
not_realtime() { ! realtime; }
child_windows() { xwininfo -children -id "$dialog" | awk '/children/ {print $1; exit}'; }

sleep 1  # the dialog idles
gl_driver_loaded && fail "a GL driver was loaded at start"
[ "$(child_windows)" = 0 ] || fail "the dialog has a child window at start"
policy_before=$(policy)

# The dialog is built in dialog units of its font, 7 x 13 pixels per 4 x 8 units.
click_control() {
  xdotool mousemove --window "$dialog" $(((4 * $1 + 2 * $3) * 7 / 16)) $(((8 * $2 + 4 * $4) * 13 / 64)) click 1
}
click_control 70 5 25 14  # 変換 of the empty program
poll 10 "the translation's box" has_window '^Congratulations$'
box=$(visible_window '^Congratulations$')
xdotool windowfocus --sync "$box" key Return
box_gone() { ! has_window '^Congratulations$'; }
poll 10 "the box to close" box_gone
gl_driver_loaded && fail "a GL driver was loaded before the first transfer"

# The empty program goes out as 64 elements, about a second at 60 Hz.
click_control 355 260 35 28  # 転送
if chrt -f 1 true 2>/dev/null; then
  poll 10 "real-time scheduling during the transfer" realtime
else
  echo "real-time scheduling is not granted here: not looked for"
fi
poll 10 "the GL driver to be tried" gl_driver_loaded
poll 20 "the old scheduling policy after the transfer" not_realtime
[ "$(policy)" = "$policy_before" ] || fail "policy $(policy) after the transfer, $policy_before before"
sleep 0.5
[ "$(child_windows)" = 0 ] || fail "a GL window was left over the dialog"
import -window root "$out/light-start-after-transfer.png" 2>/dev/null || true
echo "PASS"
