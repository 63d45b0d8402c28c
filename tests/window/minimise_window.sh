#!/usr/bin/env bash
# A form whose code answers the window frame's Minimizate, on a real X display (Xvfb with
# openbox) with Qt's default input: a double click on the frame's title iconifies the window
# (WM_STATE Iconic, unmapped); restored by the window manager it is a normal window again, and a
# second double click iconifies it again, so the form's WindowState followed the restore. Closed
# by the window manager, the program then ends with status 0.
#
#     tests/window/minimise_window.sh WINDOW_NAME TITLE_X,TITLE_Y PROGRAM [ARGS...]
#
# WINDOW_NAME is an extended regular expression for the window's name; the point on the title is
# in the window's pixels.
set -euo pipefail
name=$1
IFS=, read -r title_x title_y <<<"$2"
shift 2
source "$(dirname "$0")/x_display.sh"
command -v xprop >/dev/null || { echo "window test needs xprop"; exit 1; }
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

fail() {
  echo "$1"
  echo "--- WM_STATE: $(xprop -id "$window" WM_STATE 2>&1 | tr '\n' ' ')"
  echo "--- program output:"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}

"$@" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
window=$(await_window 20 --name "$name" || true)
[ -n "$window" ] || fail "the window '$name' did not appear"
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5

# What the window manager and the server say of the window: "Normal IsViewable" while shown,
# "Iconic IsUnMapped" once minimised.
state() {
  local wm map
  wm=$(xprop -id "$window" WM_STATE | awk -F': ' '/window state:/ {print $2}')
  map=$(xwininfo -id "$window" | awk '/Map State:/ {print $3}')
  echo "$wm $map"
}
# Waits up to 5 s for the state $1.
becomes() {
  for _ in $(seq 50); do
    [ "$(state)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
double_click_title() {
  xdotool mousemove --window "$window" "$title_x" "$title_y"
  sleep 0.1
  xdotool click --repeat 2 --delay 80 1
}

becomes "Normal IsViewable" || fail "the window is not shown normally: $(state)"
double_click_title
becomes "Iconic IsUnMapped" || fail "a double click on the title left the window $(state)"
# Restored as a task bar would: the window manager's activation of an iconic window maps it.
xdotool windowactivate --sync "$window" 2>/dev/null || true
becomes "Normal IsViewable" || fail "the window manager did not restore the window: $(state)"
sleep 0.5
double_click_title
becomes "Iconic IsUnMapped" || fail "a second double click left the window $(state)"
xdotool windowactivate --sync "$window" 2>/dev/null || true
becomes "Normal IsViewable" || fail "the window manager did not restore the window again"
close_and_expect_exit "$app" "$window" "$work/app.log"
echo "minimise: a double click on the title iconifies '$name', twice, with a restore between"
