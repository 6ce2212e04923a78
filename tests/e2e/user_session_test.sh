#!/usr/bin/env bash
# One session as a user has it: the real program in a real X window (Xvfb, no window
# manager), driven with xdotool. It types a program with a Japanese comment, translates it,
# steps, runs and pauses it, flips SW, saves, empties the editor and loads the file back,
# translates again, starts and stops a transfer, saves once more and closes the window.
# Checked from outside: the saved files' bytes, the window title, that the transfer button
# reads 転送 again after the stop, that no unexpected box is left open, and exit code 0.
# A screenshot of the screen is taken at every stage.
#
# Usage: user_session_test.sh <path of vorniksim> <output folder>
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
for tool in import cc; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is needed" >&2; exit 1; }
done

mkdir -p "$out"
rm -f "$out"/[0-9][0-9]-*.png
# The program's files live here; the folder is emptied so that no save meets an old file.
session="$out/session"
rm -rf "$session"
mkdir -p "$session"
scratch=$(mktemp -d)

xvfb_pid=""
program_pid=""
closing=0  # set once the window is asked to close: from then on the program may end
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
  import -window root "$out/$1.png" 2>/dev/null || echo "warning: no screenshot $1" >&2
}

fail() {
  echo "FAIL: $*" >&2
  if [ "$closing" -eq 0 ] && [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null; then
    echo "(the program is no longer running)" >&2
  fi
  if [ -n "${DISPLAY:-}" ]; then shot 99-failure; fi
  if [ -f "$scratch/program.log" ]; then
    echo "--- program output ---" >&2
    cat "$scratch/program.log" >&2
  fi
  exit 1
}

# Any other command that fails ends the test here (set -e): leave a picture of it.
trap '[ -f "$out/99-failure.png" ] || fail "line $LINENO: $BASH_COMMAND"' ERR

# Until the window is closed, a program that has gone has crashed: no use waiting on.
expect_program_alive() {
  if [ "$closing" -eq 0 ] && [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null; then
    local status="unknown"
    if [ "$BASHPID" = "$$" ]; then  # only the shell that started it can ask for its status
      status=0
      wait "$program_pid" || status=$?
      program_pid=""
    fi
    fail "the program ended unasked (exit status $status)"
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

# ---- X server --------------------------------------------------------------------------
# A display of our own: the first free one from :90 up.
start_xvfb() {
  local n
  for n in $(seq 90 140); do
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
    # Lost the display to someone else (or it never came up): try the next one.
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  unset DISPLAY
  fail "no free X display found"
}

# ---- the close request -----------------------------------------------------------------
# Without a window manager nobody turns a click on the close box into WM_DELETE_WINDOW, and
# xdotool of Debian 12 only destroys windows (windowclose) or kills the client (windowkill).
# So the message a window manager sends is sent here: a WM_PROTOCOLS ClientMessage with
# WM_DELETE_WINDOW, straight to the client owning the window.
build_close_request() {
  cat >"$scratch/close_request.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 2;
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0 ? 0 : 1;
}
EOF
  cc -O1 -o "$scratch/close_request" "$scratch/close_request.c" -lX11 ||
    fail "cannot build the close request helper (needs libx11-dev)"
}

# ---- windows and controls --------------------------------------------------------------
# The visible top-level window whose title matches the pattern (first one).
find_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# Waits for a visible window with the title pattern; prints its id.
wait_window() {
  local pattern=$1 id="" deadline=$((SECONDS + 10))
  while [ -z "$id" ]; do
    id=$(find_window "$pattern")
    [ -n "$id" ] && break
    expect_program_alive
    [ "$SECONDS" -lt "$deadline" ] || fail "no window \"$pattern\" appeared"
    sleep 0.1
  done
  echo "$id"
}

window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Nothing of the program is on screen but the dialog: no error box, no leftover prompt.
only_dialog_shown() {
  local shown
  shown=$(xdotool search --onlyvisible --classname vorniksim 2>/dev/null | sort -u | tr '\n' ' ')
  [ "$shown" = "$dialog " ]
}
expect_only_dialog() {
  poll 10 "only the main dialog to be shown ($1)" only_dialog_shown
}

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

# Control rectangles in dialog units, from the dialog's layout.
LOAD=(5 5 25 14)
SAVE=(32 5 25 14)
TRANSLATE=(70 5 25 14)
START=(110 5 30 14)
STEP=(145 5 30 14)
SW=(305 30 25 17)
TRANSFER=(355 260 35 28)

title_is() { [ "$(xdotool getwindowname "$dialog" 2>/dev/null)" = "$1" ]; }
expect_title() {
  poll 10 "the title \"$1\" (it is \"$(xdotool getwindowname "$dialog" 2>/dev/null)\")" title_is "$1"
}

# Closes a message box with its default button (OK).
close_box() {
  local box=$1
  focus "$box"
  xdotool key Return
  poll 10 "the box to close" window_gone "$box"
}

translate() {
  click_control "${TRANSLATE[@]}"
  local box
  box=$(wait_window '^Congratulations$')
  shot "$1"
  close_box "$box"
  expect_only_dialog "after 変換"
}

# Answers the open or save dialog (title 読込 or 保存) with a full path.
answer_file_dialog() {
  local title=$1 path=$2 prompt
  prompt=$(wait_window "^$title\$")
  focus "$prompt"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type "$path"
  sleep 0.2
  shot "$3"
  xdotool key Return
  poll 10 "the $title dialog to close" window_gone "$prompt"
}

# The bytes of a program file: CP932, CR LF after every line, the last one included.
expected_file="$scratch/expected.txt"
program_lines=("# 前進するプログラム" "start:" "mtr 3 3" "ledon" "wait 5" "jmp start")
printf '%s\r\n' "${program_lines[@]}" | iconv -f UTF-8 -t CP932 >"$expected_file"

expect_file() {
  [ -f "$1" ] || fail "$1 was not written"
  cmp "$expected_file" "$1" || {
    echo "expected:" >&2; od -c "$expected_file" >&2
    echo "written:" >&2; od -c "$1" >&2
    fail "$1 does not hold the typed program"
  }
}

# A digest of the raw pixels of the transfer button's caption (its middle, clear of the
# focus frame). The pointer rests on the button for every capture: hovering changes them.
transfer_caption() {
  local x y
  read -r x y < <(centre_of "${TRANSFER[@]}")
  import -window "$dialog" -crop "30x16+$((x - 15))+$((y - 8))" +repage rgb:- 2>/dev/null | md5sum
}
caption_differs() { [ "$(transfer_caption)" != "$1" ]; }
caption_equals() { [ "$(transfer_caption)" = "$1" ]; }

# ---- the session -----------------------------------------------------------------------
started=$SECONDS
start_xvfb
build_close_request

export QT_QPA_PLATFORM=xcb
# Qt's settings and runtime files stay out of the user's home.
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

log "starting $program"
(cd "$session" && exec "$program") >"$scratch/program.log" 2>&1 &
program_pid=$!
dialog=$(wait_window '^VornikSim$')
log "dialog $dialog: $(xdotool getwindowgeometry "$dialog" | tail -n 1 | xargs)"
sleep 0.5
shot 01-started

log "typing the program"
focus "$dialog"
xdotool mousemove --window "$dialog" 200 240 click 1
sleep 0.3
# Characters outside the keyboard map are typed through a remapped key; a slower pace
# gives Qt the time to see each new mapping.
xdotool type --delay 80 "${program_lines[0]}"
for line in "${program_lines[@]:1}"; do
  xdotool key Return
  xdotool type "$line"
done
sleep 0.3
shot 02-typed

log "変換"
translate 03-translated-box
shot 04-translated

log "STEP x3"
for _ in 1 2 3; do click_control "${STEP[@]}"; done
expect_only_dialog "after STEP"
shot 05-stepped

log "START, PAUSE"
click_control "${START[@]}"
sleep 0.7
shot 06-running
click_control "${START[@]}"
expect_only_dialog "after PAUSE"
shot 07-paused

log "SW"
click_control "${SW[@]}"
shot 08-switch

log "保存"
click_control "${SAVE[@]}"
answer_file_dialog 保存 "$session/forward.txt" 09-save-dialog
expect_title "Lumetta (forward.txt)"
expect_file "$session/forward.txt"
expect_only_dialog "after the save"
shot 10-saved

log "emptying the editor, 読込"
focus "$dialog"
xdotool mousemove --window "$dialog" 200 240 click 1
xdotool key ctrl+a Delete
sleep 0.3
shot 11-emptied
click_control "${LOAD[@]}"
answer_file_dialog 読込 "$session/forward.txt" 12-load-dialog
expect_title "Lumetta (forward.txt)"
expect_only_dialog "after the load"
shot 13-loaded

log "変換 of the loaded text"
translate 14-translated-again-box

log "転送 and its stop"
read -r tx ty < <(centre_of "${TRANSFER[@]}")
xdotool mousemove --window "$dialog" "$tx" "$ty"
sleep 0.3
idle_caption=$(transfer_caption)
xdotool click 1
poll 10 "the transfer button to show the stop caption" caption_differs "$idle_caption"
sleep 0.3
shot 15-transferring
# The stop is pressed well inside the stream (it lasts about 2 s at 1 frame per bit); the
# caption must read 転送 again, by the stop or at the latest by the stream's end.
xdotool click 1
poll 10 "the transfer button to come back after the stop" caption_equals "$idle_caption"
expect_program_alive
expect_only_dialog "after the transfer"
shot 16-transfer-stopped

log "保存 under a new name"
click_control "${SAVE[@]}"
answer_file_dialog 保存 "$session/resaved.txt" 17-resave-dialog
expect_title "Lumetta (resaved.txt)"
expect_file "$session/resaved.txt"
expect_only_dialog "after the second save"
shot 18-resaved

log "closing the window"
closing=1
"$scratch/close_request" "$dialog" || fail "the close request could not be sent"
program_exited() { ! kill -0 "$program_pid" 2>/dev/null; }
poll 10 "the program to exit after the close" program_exited
status=0
wait "$program_pid" || status=$?
program_pid=""
shot 19-closed
[ "$status" -eq 0 ] || fail "the program exited with $status"

log "passed in $((SECONDS - started))s; screenshots in $out"
