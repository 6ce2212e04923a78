#!/usr/bin/env bash
# The cost of starting the program and of leaving it idle, side by side with a minimal Qt
# Widgets dialog of the same size (bench/minimal_dialog), under one Xvfb:
#   first paint  time from the start of the process to its first painted top-level window
#                (both report it through the VORNIK_REPORT_FIRST_PAINT probe), median of RUNS
#   peak RSS     VmHWM of /proc/<pid>/status a second after the first paint, median
#   threads      Threads of the same, median
#   wakeups/s    context switches of all the process's threads while it sits idle for
#                IDLE_SECONDS (voluntary and involuntary), from the first run
# It reports; it never fails on a figure.
# Usage: bench/startup_compare.sh BUILD_DIR [RUNS] [DISPLAY_NUMBER]   (env IDLE_SECONDS, default 10)
set -euo pipefail

build="${1:?usage: $0 BUILD_DIR [RUNS] [DISPLAY_NUMBER]}"
runs="${2:-10}"
display_number="${3:-97}"
idle_seconds="${IDLE_SECONDS:-10}"
program="$build/vorniksim"
yardstick="$build/bench/minimal_dialog"
for binary in "$program" "$yardstick"; do
  [ -x "$binary" ] || { echo "missing $binary (build the project with its benchmarks)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "needs Xvfb" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display_number" ] && break
  sleep 0.05
done
sleep 0.2
kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb :$display_number did not start (display in use?)" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# Context switches of every thread of the process so far.
switches() {
  local total=0 task n
  for task in /proc/"$1"/task/*/status; do
    n=$(awk '/^(non)?voluntary_ctxt_switches:/ {s += $2} END {print s + 0}' "$task" 2>/dev/null || echo 0)
    total=$((total + n))
  done
  echo "$total"
}

status_kb() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

# One start: prints "first_paint_ms peak_kb threads [wakeups_per_s]".
measure() {
  local binary="$1" idle="$2" err="$work/stderr" start pid painted="" ms
  : >"$err"
  start=$EPOCHREALTIME
  VORNIK_REPORT_FIRST_PAINT=1 "$binary" 2>"$err" &
  pid=$!
  for _ in $(seq 2000); do
    painted=$(awk '$1 == "first-paint" {print $2; exit}' "$err")
    [ -n "$painted" ] && break
    sleep 0.005
  done
  if [ -z "$painted" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "no first paint from $binary" >&2
    return 1
  fi
  ms=$(awk -v a="$start" -v b="$painted" 'BEGIN {printf "%.1f", (b - a) * 1000}')
  sleep 1
  local peak threads rate=""
  peak=$(status_kb "$pid" VmHWM)
  threads=$(status_kb "$pid" Threads)
  if [ "$idle" = 1 ]; then
    local before after
    before=$(switches "$pid")
    sleep "$idle_seconds"
    after=$(switches "$pid")
    rate=$(awk -v a="$before" -v b="$after" -v s="$idle_seconds" 'BEGIN {printf "%.1f", (b - a) / s}')
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$ms $peak $threads $rate"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -A paint peak threads wakeups
for name in minimal program; do
  : >"$work/$name"
done
# Alternate the two, so that a change of the machine's load falls on both alike.
for run in $(seq "$runs"); do
  for name in minimal program; do
    binary="$yardstick"
    [ "$name" = program ] && binary="$program"
    measure "$binary" "$([ "$run" = 1 ] && echo 1 || echo 0)" >>"$work/$name"
  done
done
for name in minimal program; do
  paint[$name]=$(awk '{print $1}' "$work/$name" | median)
  peak[$name]=$(awk '{print $2}' "$work/$name" | median)
  threads[$name]=$(awk '{print $3}' "$work/$name" | median)
  wakeups[$name]=$(awk 'NR == 1 {print $4}' "$work/$name")
done

printf '%-26s %14s %14s %8s\n' "($runs starts each)" "minimal dialog" "vorniksim" "ratio"
row() {  # label minimal program
  printf '%-26s %14s %14s %8s\n' "$1" "$2" "$3" "$(awk -v a="$2" -v b="$3" 'BEGIN {if (a > 0) printf "%.2f", b / a; else print "-"}')"
}
row "first paint, ms (median)" "${paint[minimal]}" "${paint[program]}"
row "peak RSS, MB (median)" "$(awk -v k="${peak[minimal]}" 'BEGIN {printf "%.1f", k / 1024}')" \
  "$(awk -v k="${peak[program]}" 'BEGIN {printf "%.1f", k / 1024}')"
row "threads (median)" "${threads[minimal]}" "${threads[program]}"
row "idle wake-ups per s" "${wakeups[minimal]}" "${wakeups[program]}"
echo "goals: first paint <= 1.5x, peak RSS <= 1.3x the minimal dialog; 0 wake-ups a second while idle"
