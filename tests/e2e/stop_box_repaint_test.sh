#!/usr/bin/env bash
# The robot panel after a run's stop, in a real X window (Xvfb, no window manager): a run of
# "mtr 3 -2" / "ledon" / "err" ends on its stop, and once the "エラー発生" box is closed over
# the dialog the panel shows the machine's outputs (-2, a red LED box, 3), although the stop
# itself does not repaint it. Checked from outside: the LED box's pixel, and the panel's
# pixels against those that STEP over the same two instructions paints. Screenshots of every
# stage land in the output folder.
#
# Usage: stop_box_repaint_test.sh <path of vorniksim> <output folder>
set -euo pipefail
source "$(dirname "$0")/lib/x_session.sh" "$@"

LED=(305 50 25 14)

translate() {
  click_control "${TRANSLATE[@]}"
  close_box "$(wait_window '^Congratulations$')"
}

# The LED box's colour as six hex digits, from a pixel below its centred text.
led_colour() {
  local x y
  read -r x y < <(centre_of "${LED[@]}")
  import -window "$dialog" -crop "1x1+$x+$((y + 3))" +repage -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \n'
}
led_is() { [ "$(led_colour)" = "$1" ]; }

# A digest of the raw pixels of the power texts and the LED box between them (clear of the
# buttons above them, which change their look under the pointer).
panel_pixels() {
  import -window "$dialog" -crop 240x26+436+80 +repage rgb:- 2>/dev/null | md5sum
}

# ---- the session -----------------------------------------------------------------------
started=$SECONDS
start_xvfb
start_program "$scratch"
sleep 0.5
poll 10 "the LED box to be painted black" led_is 000000
start_pixels=$(panel_pixels)

log "typing the program"
focus "$dialog"
xdotool mousemove --window "$dialog" 200 240 click 1
sleep 0.3
for line in "  mtr 3 -2" "  ledon" "  err"; do
  xdotool type "$line"
  xdotool key Return
done
sleep 0.3
shot 01-typed

log "変換, START"
translate
click_control "${START[@]}"
box=$(wait_window '^エラー発生$')
shot 02-stop-box

log "closing the stop box"
close_box "$box"
poll 10 "the LED box to show red after the box was closed" led_is ff0000
shot 03-stop-box-closed
stop_pixels=$(panel_pixels)
[ "$stop_pixels" != "$start_pixels" ] || fail "the panel still shows the start state"

log "変換, STEP x2: the same outputs painted by STEP"
translate
click_control "${STEP[@]}"
click_control "${STEP[@]}"
poll 10 "the LED box to show red after STEP" led_is ff0000
sleep 0.3
shot 04-stepped
[ "$(panel_pixels)" = "$stop_pixels" ] || fail "the panel after the stop differs from the panel after STEP"

log "passed in $((SECONDS - started))s; screenshots in $out"
