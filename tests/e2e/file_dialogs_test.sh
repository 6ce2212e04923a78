#!/usr/bin/env bash
# The file dialogs and boxes as a user meets them: the real program under Xvfb, driven with
# xdotool. Checked from outside:
# - the command line is ignored: started with Qt's option -reverse, the dialog looks
#   exactly as it does when started without arguments;
# - while the open dialog is open, SW on the main dialog works;
# - a name typed without extension opens that file where it exists (`prog`);
# - the box "保存失敗" (a save into a folder that does not exist) has an empty title;
# - a close request for the main dialog while the open dialog is open ends the program
#   with exit code 0.
# A screenshot of the screen is taken at every stage.
#
# Usage: file_dialogs_test.sh <path of vorniksim> <output folder>
set -euo pipefail

source "$(dirname "$0")/lib/x_session.sh" "$@"

session="$out/session"
rm -rf "$session"
mkdir -p "$session"
printf '  ledon\r\n' >"$session/prog"

# The dialog's own pixels (its client area), once they no longer change.
dialog_pixels() { import -window "$dialog" rgb:- 2>/dev/null | md5sum; }
settled() {
  local before
  before=$(dialog_pixels)
  sleep 0.3
  [ "$(dialog_pixels)" = "$before" ]
}
pixels_equal() { [ "$(dialog_pixels)" = "$1" ]; }

# The pixels of the SW button.
switch_pixels() {
  local x y
  read -r x y < <(centre_of "${SW[@]}")
  import -window "$dialog" -crop "30x20+$((x - 15))+$((y - 10))" +repage rgb:- 2>/dev/null | md5sum
}
switch_differs() { [ "$(switch_pixels)" != "$1" ]; }

# Opens the open dialog with 読込 and puts it where it covers nothing of the main dialog's
# right half; prints its window id.
open_load_dialog() {
  click_control "${LOAD[@]}"
  local prompt
  prompt=$(wait_window '^読込$')
  xdotool windowmove "$prompt" 0 600
  sleep 0.3
  echo "$prompt"
}

started=$SECONDS
start_xvfb
build_close_request

log "without arguments"
start_program "$session"
poll 10 "the dialog to be drawn" settled
plain=$(dialog_pixels)
shot 01-plain
close_and_expect_exit

log "with -reverse"
start_program "$session" -reverse
poll 10 "the dialog started with -reverse to look as the one started without" pixels_equal "$plain"
shot 02-reverse-ignored

log "SW while the open dialog is open"
prompt=$(open_load_dialog)
sleep 0.3
released=$(switch_pixels)
click_control "${SW[@]}"
poll 10 "SW to show pressed while the open dialog is open" switch_differs "$released"
shot 03-switch-while-open

log "opening prog as typed"
answer_file_dialog 読込 prog 04-typed-prog
expect_title "Lumetta (prog)"
shot 05-loaded-prog

log "保存 into a folder that does not exist"
click_control "${SAVE[@]}"
answer_file_dialog 保存 "$session/missing/x.txt" 06-save-dialog
box_shown() { [ -n "$(other_windows)" ]; }
poll 10 "the box 保存失敗" box_shown
box=$(other_windows | head -n 1)
shot 07-save-failed
name=$(xdotool getwindowname "$box")
[ -z "$name" ] || fail "the box 保存失敗 is titled \"$name\""
xprop -id "$box" _NET_WM_NAME WM_NAME | grep -q '"' && fail "the box has a name: $(xprop -id "$box" _NET_WM_NAME WM_NAME)"
close_box "$box"

log "closing the main dialog while the open dialog is open"
prompt=$(open_load_dialog)
shot 08-load-dialog-open
close_and_expect_exit
shot 09-closed

log "passed in $((SECONDS - started))s; screenshots in $out"
