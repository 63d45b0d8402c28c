#!/usr/bin/env bash
# A window with the window frame, dragged by its title as a hand does, on a real X display (Xvfb
# with openbox) with Qt's default input: the button goes down on the title, the pointer moves
# in small steps, the button comes up, and the pointer moves on without a button. The window
# stays where the drag left it (it does not go on following the pointer), and a click on the
# frame's close button then ends the program with status 0.
#
#     tests/window/hand_drag_window.sh WINDOW_NAME TITLE_X,TITLE_Y CLOSE_X,CLOSE_Y PROGRAM [ARGS...]
#
# WINDOW_NAME is an extended regular expression for the window's name; the points are in the
# window's pixels.
set -euo pipefail
name=$1
IFS=, read -r title_x title_y <<<"$2"
IFS=, read -r close_x close_y <<<"$3"
shift 3
source "$(dirname "$0")/x_display.sh"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

fail() {
  echo "$1"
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

place() {
  xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'
}

# Waits until the window has stood still for 0.3 s (a window manager moves it after the
# release too, to where the pointer was then); prints where.
settled() {
  local before now
  before=$(place)
  for _ in $(seq 20); do
    sleep 0.3
    now=$(place)
    [ "$now" = "$before" ] && { echo "$now"; return 0; }
    before=$now
  done
  echo "$now"
}

read -r x y <<<"$(place)"
# Twelve steps of 4 by 3 pixels, 20 ms apart: 48 by 36 in all. The window system's move starts
# at the first motion of the press, so that step may be lost (the window then ends 4 by 3 short).
steps=12
step_x=4
step_y=3
px=$((x + title_x))
py=$((y + title_y))
xdotool mousemove "$px" "$py"
sleep 0.1
xdotool mousedown 1
sleep 0.05
for i in $(seq "$steps"); do
  xdotool mousemove "$((px + i * step_x))" "$((py + i * step_y))"
  sleep 0.02
done
sleep 0.1
xdotool mouseup 1
read -r dropped_x dropped_y <<<"$(settled)"
whole="$((x + steps * step_x)) $((y + steps * step_y))"
short="$((x + (steps - 1) * step_x)) $((y + (steps - 1) * step_y))"
[ "$dropped_x $dropped_y" = "$whole" ] || [ "$dropped_x $dropped_y" = "$short" ] ||
  fail "the drag left the window at $dropped_x $dropped_y, not at $whole (or $short)"

# The button is up: the pointer moves on, over the window and past it, and the window stays.
for i in $(seq 10); do
  xdotool mousemove "$((px + steps * step_x + i * 9))" "$((py + steps * step_y + i * 7))"
  sleep 0.03
done
sleep 0.2
[ "$(settled)" = "$dropped_x $dropped_y" ] ||
  fail "after the drag the window followed the pointer to $(place), from $dropped_x $dropped_y"

# The close button ends the program.
xdotool mousemove "$((dropped_x + close_x))" "$((dropped_y + close_y))"
sleep 0.1
xdotool click 1
# (Under the sanitizers the program takes a while to end: its leak check runs at exit.)
ended_within "$app" 20 || fail "the close button did not end the program"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "hand drag: '$name' moved by the drag to $dropped_x $dropped_y, stayed there, closed"
