#!/usr/bin/env bash
# What only a transfer needs is made and held only during one, seen from outside on the real
# program under Xvfb: no GL driver is loaded at start; the first 転送 loads it (the surface
# tries the real retrace), and once the probe has rejected the software driver no GL window
# is left over the dialog; where the system grants real-time scheduling the UI thread holds
# it during the transfer and has its old policy back afterwards.
#
# Usage: light_start_test.sh <path of vorniksim> <output folder>
set -euo pipefail
source "$(dirname "$0")/lib/x_session.sh" "$@"
command -v xwininfo >/dev/null 2>&1 || { echo "SKIP: xwininfo is not installed"; exit 77; }

gl_driver_loaded() { grep -q -E '/dri/[^/ ]*_dri\.so|libGLX_mesa|libgallium' "/proc/$program_pid/maps"; }
policy() { awk '$1 == "policy" {print $3}' "/proc/$program_pid/task/$program_pid/sched"; }
realtime() { [ "$(policy)" = 1 ] || [ "$(policy)" = 2 ]; }
not_realtime() { ! realtime; }
child_windows() { xwininfo -children -id "$dialog" | awk '/children/ {print $1; exit}'; }
box_gone() { [ -z "$(find_window '^Congratulations$')" ]; }

start_xvfb
build_close_request
start_program "$scratch"
sleep 1  # the dialog idles
gl_driver_loaded && fail "a GL driver was loaded at start"
[ "$(child_windows)" = 0 ] || fail "the dialog has a child window at start"
policy_before=$(policy)

click_control "${TRANSLATE[@]}"  # 変換 of the empty program
close_box "$(wait_window '^Congratulations$')"
poll 10 "the box to close" box_gone
gl_driver_loaded && fail "a GL driver was loaded before the first transfer"

# The empty program goes out as 64 elements, about a second at 60 Hz.
click_control "${TRANSFER[@]}"
if chrt -f 1 true 2>/dev/null; then
  poll 10 "real-time scheduling during the transfer" realtime
else
  log "real-time scheduling is not granted here: not looked for"
fi
poll 10 "the GL driver to be tried" gl_driver_loaded
poll 20 "the old scheduling policy after the transfer" not_realtime
[ "$(policy)" = "$policy_before" ] || fail "policy $(policy) after the transfer, $policy_before before"
sleep 0.5
[ "$(child_windows)" = 0 ] || fail "a GL window was left over the dialog"
shot 01-after-transfer
close_and_expect_exit
log "passed"
