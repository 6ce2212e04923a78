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

if [ $# -ne 2 ]; then
  echo "usage: $0 <vorniksim> <output folder>" >&2
  exit 2
fi
program=$(realpath "$1")
out=$(realpath -m "$2")

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
  echo "SKIP: Xvfb or xdotool is not installed"
  exit 77
fi
command -v import >/dev/null 2>&1 || { echo "FAIL: import is needed" >&2; exit 1; }

mkdir -p "$out"
rm -f "$out"/stop-[0-9][0-9]-*.png
scratch=$(mktemp -d)

xvfb_pid=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

log() { echo "[$(date +%T.%3N)] $*"; }

shot() {
  import -window root "$out/stop-$1.png" 2>/dev/null || echo "warning: no screenshot $1" >&2
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null; then
    echo "(the program is no longer running)" >&2
  fi
  if [ -n "${DISPLAY:-}" ]; then shot 99-failure; fi
  if [ -f "$scratch/program.log" ]; then
    echo "--- program output ---" >&2
    cat "$scratch/program.log" >&2
  fi
  exit 1
}
trap '[ -f "$out/stop-99-failure.png" ] || fail "line $LINENO: $BASH_COMMAND"' ERR

expect_program_alive() {
  if [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null; then
    fail "the program ended unasked"
  fi
}

# Runs the command every 0.1 s until it succeeds; fails the test after `seconds`.
poll() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    expect_program_alive
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.1
  done
}

# A display of our own: the first free one from :141 up (the user session test takes :90 on).
start_xvfb() {
  local n
  for n in $(seq 141 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    local deadline=$((SECONDS + 10))
    while kill -0 "$xvfb_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
      if xdotool getdisplaygeometry >/dev/null 2>&1; then
        log "Xvfb on $DISPLAY"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  unset DISPLAY
  fail "no free X display found"
}

# Waits for a visible window with the title pattern; prints its id.
wait_window() {
  local pattern=$1 id="" deadline=$((SECONDS + 10))
  while [ -z "$id" ]; do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    expect_program_alive
    [ "$SECONDS" -lt "$deadline" ] || fail "no window \"$pattern\" appeared"
    sleep 0.1
  done
  echo "$id"
}

window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

focus() { timeout 10 xdotool windowfocus --sync "$1" || fail "cannot focus window $1"; }

# The dialog is built in dialog units of the dialog font, 7 x 13 pixels per 4 x 8 units.
# A control at (x, y, cx, cy) units: its centre in client pixels.
centre_of() {
  echo $(((4 * $1 + 2 * $3) * 7 / 16)) $(((8 * $2 + 4 * $4) * 13 / 64))
}

click_control() {
  local x y
  read -r x y < <(centre_of "$@")
  xdotool mousemove --window "$dialog" "$x" "$y" click 1
  sleep 0.3
}

TRANSLATE=(70 5 25 14)
START=(110 5 30 14)
STEP=(145 5 30 14)
LED=(305 50 25 14)

# Closes a message box with its default button (OK).
close_box() {
  focus "$1"
  xdotool key Return
  poll 10 "the box \"$2\" to close" window_gone "$1"
}

translate() {
  click_control "${TRANSLATE[@]}"
  close_box "$(wait_window '^Congratulations$')" Congratulations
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
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

log "starting $program"
(cd "$scratch" && exec "$program") >"$scratch/program.log" 2>&1 &
program_pid=$!
dialog=$(wait_window '^VornikSim$')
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
close_box "$box" エラー発生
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
