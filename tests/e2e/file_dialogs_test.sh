#!/usr/bin/env bash
# The file dialogs and boxes as a user meets them: the real program under Xvfb, driven with
# xdotool. Checked from outside:
# - the command line is ignored: started with Qt's option -reverse, the dialog looks
#   exactly as it does when started without arguments;
# - while the open dialog is open, SW on the main dialog works;
# - a name typed without extension opens that file where it exists (`prog`);
# - the box "保存失敗" (a save into a folder that does not exist) has an empty title;
# - a close request for the main dialog while the open dialog is open ends the program
#   with exit code 0;
# - the file dialogs' own questions (the save dialog's overwrite question, the open
#   dialog's refusal of a missing file) block only their file dialog: SW and typing work on
#   the main dialog meanwhile, No keeps the file and Yes replaces it, and a close request
#   ends the program with exit code 0 and nothing written;
# - nothing of the open dialog stays on screen after it: with a box of the main dialog open
#   (that of 変換, then "エラー発生"), a name typed with its list of completions showing and
#   Return close the dialog and the list, the keyboard goes to the box (Return closes it),
#   and the next click reaches the main dialog;
# - a full path typed key by key into the open dialog started in the file's folder opens
#   that file with Return, its list of completions showing.
# A screenshot of the screen is taken at every stage.
#
# Usage: file_dialogs_test.sh <path of vorniksim> <output folder>
set -euo pipefail

source "$(dirname "$0")/lib/x_session.sh" "$@"

session="$out/session"
rm -rf "$session"
mkdir -p "$session"
printf '  ledon\r\n' >"$session/prog"
printf '  ledoff\r\n' >"$session/kept.txt"
printf '  err\r\n' >"$session/halt.txt"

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

# ---- the file dialogs' own questions ---------------------------------------------------
kept_bytes() { od -An -c "$session/kept.txt" | tr -s ' \n' ' '; }
kept_is() { cmp -s "$session/kept.txt" <(printf '%b' "$1"); }

# Types into the main dialog's editor, at the end of its text (clicked above where the file
# dialogs are put).
type_into_editor() {
  focus "$dialog"
  xdotool mousemove --window "$dialog" 200 240 click 1
  sleep 0.2
  xdotool key ctrl+End
  xdotool type "$1"
}

# Names the file in the dialog (as answer_file_dialog, without waiting for it to close) and
# prints the id of the question it asks under its own title.
question_after_naming() {
  local title=$1 prompt=$2 name=$3
  focus "$prompt"
  sleep 0.2
  xdotool key ctrl+a
  xdotool type "$name"
  sleep 0.2
  xdotool key Return
  wait_window "^$title\$" "$prompt"
}

log "the overwrite question of the save dialog"
start_program "$session"
type_into_editor "  ledon"
click_control "${SAVE[@]}"
prompt=$(wait_window '^保存$')
xdotool windowmove "$prompt" 0 600
sleep 0.3
released=$(switch_pixels)
question=$(question_after_naming 保存 "$prompt" kept)
shot 10-overwrite-question
log "SW and typing on the main dialog while the question is open"
click_control "${SW[@]}"
poll 20 "SW to show pressed while the overwrite question is open" switch_differs "$released"
type_into_editor $'\n  ledoff'
shot 11-typed-while-question-open
log "No keeps the file, and the save dialog stays open"
focus "$question"
xdotool key Return
poll 20 "the question to close on No" window_gone "$question"
window_gone "$prompt" && fail "the save dialog closed on No"
kept_is '  ledoff\r\n' || fail "No changed the file: $(kept_bytes)"
log "Yes replaces it"
question=$(question_after_naming 保存 "$prompt" kept.txt)
focus "$question"
xdotool key y
poll 20 "the save dialog to close on Yes" window_gone "$prompt"
expect_title "Lumetta (kept.txt)"
kept_is '  ledon\r\n  ledoff\r\n' || fail "the file does not hold what was typed, before and while the question was open: $(kept_bytes)"
shot 12-replaced
log "closing the main dialog while the overwrite question is open"
type_into_editor "  ledon"
click_control "${SAVE[@]}"
prompt=$(wait_window '^保存$')
xdotool windowmove "$prompt" 0 600
sleep 0.3
question=$(question_after_naming 保存 "$prompt" kept.txt)
shot 13-question-before-close
close_and_expect_exit
kept_is '  ledon\r\n  ledoff\r\n' || fail "the close wrote the file: $(kept_bytes)"

# ---- nothing of the open dialog stays on screen ----------------------------------------
# Types a name into the open dialog until its list of completions shows, then presses
# Return: the dialog and the list must go, leaving the box alone with the main dialog, and
# Return (sent to whatever has the keyboard) must close the box.
name_beside_box() {
  local prompt=$1 box=$2 stage=$3 before
  before=$(other_windows | wc -l)
  focus "$prompt"
  sleep 0.2
  xdotool type halt
  completions_shown() { [ "$(other_windows | wc -l)" -gt "$before" ]; }
  poll 20 "the list of completions of the name typed" completions_shown
  shot "$stage-completions"
  xdotool key Return
  poll 20 "the open dialog to close" window_gone "$prompt"
  only_box_left() { [ "$(other_windows)" = "$box" ]; }
  poll 20 "the box to be left alone with the main dialog" only_box_left
  shot "$stage-dialog-closed"
  xdotool key Return
  poll 20 "Return to close the box" window_gone "$box"
}

# Opens the open dialog, then brings up a box of the main dialog with the control given,
# then names a file in the open dialog as above.
name_beside_box_of() {
  local stage=$1 title=$2 prompt box
  shift 2
  prompt=$(open_load_dialog)
  click_control "$@"
  box=$(wait_window "^$title\$")
  name_beside_box "$prompt" "$box" "$stage"
}

log "the open dialog closed beside the box of 変換"
start_program "$session"
name_beside_box_of 14 Congratulations "${TRANSLATE[@]}"
expect_title "Lumetta (halt.txt)"
released=$(switch_pixels)
click_control "${SW[@]}"
poll 20 "the first click after the box to reach SW" switch_differs "$released"
shot 15-loaded-and-clicked

log "the open dialog closed beside the box エラー発生"
click_control "${TRANSLATE[@]}"
close_box "$(wait_window '^Congratulations$')"
name_beside_box_of 16 エラー発生 "${START[@]}"

log "the refusal of a missing file by the open dialog"
prompt=$(open_load_dialog)
question_after_naming 読込 "$prompt" missing >/dev/null
shot 17-refusal
released=$(switch_pixels)
click_control "${SW[@]}"
poll 20 "SW to change while the refusal is open" switch_differs "$released"
log "closing the main dialog while the refusal is open"
close_and_expect_exit
shot 18-closed

# ---- a full path typed key by key ------------------------------------------------------
# q is the only folder in its folder, and that one the only folder in its own: the folders
# named on the way then have the same row in their lists, where the toolkit's selection,
# left alone, keeps q and takes it for the file.
log "a full path typed key by key, opened with its list of completions showing"
typed="$out/typed/in/q"
rm -rf "$out/typed"
mkdir -p "$typed"
printf '  ledoff\r\n' >"$typed/a.txt"
start_program "$typed"
prompt=$(open_load_dialog)
before=$(other_windows | wc -l)
focus "$prompt"
sleep 0.2
xdotool type --delay 120 "$typed/a.txt"
more_windows_than() { [ "$(other_windows | wc -l)" -gt "$1" ]; }
poll 20 "the list of completions of the path typed" more_windows_than "$before"
shot 19-full-path-typed
xdotool key Return
poll 20 "the open dialog to close on Return" window_gone "$prompt"
expect_title "Lumetta (a.txt)"
shot 20-full-path-opened
close_and_expect_exit

log "passed in $((SECONDS - started))s; screenshots in $out"
