# Shared part of the end-to-end scripts: an X server of their own (Xvfb, no window
# manager), the program in it, waiting for its windows, clicking its controls, screenshots
# and the close request a window manager would send. Sourced by a script with the script's
# arguments, <path of vorniksim> <output folder> (`program` and `out`, the folder for
# screenshots and files). Exits with 77 (skip) when Xvfb or xdotool is missing.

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

e2e_lib=$(dirname "${BASH_SOURCE[0]}")
mkdir -p "$out"
rm -f "$out"/[0-9][0-9]-*.png
scratch=$(mktemp -d)

xvfb_pid=""
program_pid=""
dialog=""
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
# A display of our own: Xvfb picks a free number itself and writes it once it is ready, so
# scripts started at the same moment never share one.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + 10))
  until [ -s "$scratch/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb gave no display"
    sleep 0.05
  done
  export DISPLAY=":$(head -n 1 "$scratch/display")"
  log "Xvfb on $DISPLAY"
}

# ---- the close request -----------------------------------------------------------------
# Without a window manager nobody turns a click on the close box into WM_DELETE_WINDOW, and
# xdotool of Debian 12 only destroys windows (windowclose) or kills the client (windowkill).
# So the message a window manager sends is sent by a small helper of our own.
build_close_request() {
  cc -O1 -o "$scratch/close_request" "$e2e_lib/close_request.c" -lX11 ||
    fail "cannot build the close request helper (needs libx11-dev)"
}

# ---- the program -----------------------------------------------------------------------
# Starts the program in the folder with the arguments given and waits for its dialog.
# Qt's settings and runtime files stay out of the user's home.
start_program() {
  local folder=$1
  shift
  export QT_QPA_PLATFORM=xcb
  export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
  export XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  log "starting $program $*"
  closing=0
  (cd "$folder" && exec "$program" "$@") >"$scratch/program.log" 2>&1 &
  program_pid=$!
  dialog=$(wait_window '^VornikSim$')
  log "dialog $dialog: $(xdotool getwindowgeometry "$dialog" | tail -n 1 | xargs)"
}

program_exited() { ! kill -0 "$program_pid" 2>/dev/null; }

# Asks the dialog to close as the close box does; the program must end with exit code 0.
close_and_expect_exit() {
  closing=1
  "$scratch/close_request" "$dialog" || fail "the close request could not be sent"
  poll 10 "the program to exit after the close" program_exited
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program exited with $status"
}

# ---- windows and controls --------------------------------------------------------------
# The visible top-level window whose title matches the pattern (first one), other than the
# window given as a second argument (a box that a window shows above itself under its own
# title).
find_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${2:-}" | head -n 1 || true
}

# Waits for a visible window with the title pattern (other than the one given); prints its id.
wait_window() {
  local pattern=$1 besides=${2:-} id="" deadline=$((SECONDS + 20))
  while [ -z "$id" ]; do
    id=$(find_window "$pattern" "$besides")
    [ -n "$id" ] && break
    expect_program_alive
    [ "$SECONDS" -lt "$deadline" ] || fail "no window \"$pattern\" appeared"
    sleep 0.1
  done
  echo "$id"
}

window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# The program's visible windows other than the dialog, one id a line.
other_windows() {
  xdotool search --onlyvisible --classname vorniksim 2>/dev/null | sort -u | grep -vx "$dialog" || true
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

# Types a name into the open or save dialog (title 読込 or 保存) and presses Return;
# takes a screenshot with the name typed.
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
