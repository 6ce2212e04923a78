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

source "$(dirname "$0")/lib/x_session.sh" "$@"

# The program's files live here; the folder is emptied so that no save meets an old file.
session="$out/session"
rm -rf "$session"
mkdir -p "$session"

# Nothing of the program is on screen but the dialog: no error box, no leftover prompt.
only_dialog_shown() {
  local shown
  shown=$(xdotool search --onlyvisible --classname vorniksim 2>/dev/null | sort -u | tr '\n' ' ')
  [ "$shown" = "$dialog " ]
}
expect_only_dialog() {
  poll 10 "only the main dialog to be shown ($1)" only_dialog_shown
}

translate() {
  click_control "${TRANSLATE[@]}"
  local box
  box=$(wait_window '^Congratulations$')
  shot "$1"
  close_box "$box"
  expect_only_dialog "after 変換"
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

start_program "$session"
sleep 0.5
shot 01-started

# Characters outside the keyboard map are typed through a key that xdotool remaps for each
# of them; on a busy machine the toolkit may meet the key before the new mapping and type
# nothing for it. What was typed is saved and compared, and typed again if a key was lost.
type_program() {
  focus "$dialog"
  xdotool mousemove --window "$dialog" 200 240 click 1
  sleep 0.3
  xdotool key ctrl+a Delete
  xdotool type --delay 80 "${program_lines[0]}"
  for line in "${program_lines[@]:1}"; do
    xdotool key Return
    xdotool type "$line"
  done
  sleep 0.3
}

log "typing the program"
for attempt in 1 2 3; do
  type_program
  click_control "${SAVE[@]}"
  answer_file_dialog 保存 "$session/typed-$attempt.txt" "02-typed-save-dialog-$attempt"
  expect_title "Lumetta (typed-$attempt.txt)"
  cmp -s "$expected_file" "$session/typed-$attempt.txt" && break
  log "a typed key was lost (attempt $attempt): typing again"
done
expect_file "$session/typed-$attempt.txt"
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
close_and_expect_exit
shot 19-closed

log "passed in $((SECONDS - started))s; screenshots in $out"
