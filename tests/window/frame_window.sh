#!/usr/bin/env bash
# The window frame on a real X display (Xvfb), driven by xdotool. With openbox: the borderless
# form shows with its frame; the pixels outside the rounded top corners are not part of the
# window (the pointer there is over the root window); dragging the title with the left button
# moves the window by the drag, with two buttons held it does not; a double click on the title
# raises Minimizate; a click on the close button raises BotonCerrarclick and closes the window.
# Without a window manager: the drag still moves the window, by the frame's own move.
#
#     tests/window/frame_window.sh LUSTRIN_BINARY FRAME_SCRIPT
set -euo pipefail
lustrin=$1
script=$2
# The display with openbox, the work folder and the clean-up.
source "$(dirname "$0")/x_display.sh"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

fail() {
  echo "$1"
  echo "--- program output:"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}

# A second display, with no window manager on it.
start_bare_display() {
  display=$(free_display 141 190) || { echo "$display"; exit 1; }
  start_xvfb "$display" "$work/xvfb-bare.log"
}

# Starts the frame's script and waits for its window; sets $app and $window.
start_frame() {
  "$lustrin" script "$script" >"$work/app.log" 2>&1 &
  app=$!
  pids+=($app)
  window=$(await_window 20 --name '^Ventana con marco$' || true)
  [ -n "$window" ] || fail "the frame's window did not appear"
  sleep 0.3
}

place() {
  xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'
}

# Waits until the window stands at "$1" (x y), for up to 3 seconds.
wait_place() {
  for _ in $(seq 30); do [ "$(place)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

# A press, a first step of one pixel to the right (the motion that starts the move: the window
# follows the pointer from there), a move on by (dx, dy) and a release of the buttons given, with
# pauses between them so that the window manager takes the pointer before the press is over.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4
  shift 4
  xdotool mousemove "$x" "$y"
  sleep 0.05
  for b in "$@"; do xdotool mousedown "$b"; sleep 0.05; done
  xdotool mousemove "$((x + 1))" "$y"
  sleep 0.1
  xdotool mousemove "$((x + 1 + dx / 2))" "$((y + dy / 2))"
  sleep 0.05
  xdotool mousemove "$((x + 1 + dx))" "$((y + dy))"
  sleep 0.05
  for b in "$@"; do xdotool mouseup "$b"; sleep 0.05; done
  sleep 0.2
}

# The top-level window under a point of the screen.
window_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool getmouselocation | sed 's/.*window://'
}

# --- With a window manager.
start_frame
read -r x y <<<"$(place)"
geometry=$(xwininfo -id "$window")
[ "$(awk '/Width:/ {print $2}' <<<"$geometry")" = 400 ] || fail "the window is not 400 pixels wide"
[ "$(awk '/Height:/ {print $2}' <<<"$geometry")" = 300 ] || fail "the window is not 300 pixels high"

# The outline: row 0 keeps columns 5 to 395, row 1 columns 3 to 397; rows from 5 down are whole.
inside=$(window_at "$((x + 200))" "$((y + 150))")
for corner in "0 0" "4 0" "1 1" "399 0" "396 0" "398 1"; do
  read -r cx cy <<<"$corner"
  [ "$(window_at "$((x + cx))" "$((y + cy))")" != "$inside" ] ||
    fail "pixel ($cx, $cy) of the window is not cut away"
done
for kept in "5 0" "395 0" "3 1" "0 5" "399 5" "0 299"; do
  read -r cx cy <<<"$kept"
  [ "$(window_at "$((x + cx))" "$((y + cy))")" = "$inside" ] ||
    fail "pixel ($kept) of the window is cut away"
done

# Dragging the title bar with the left button moves the window by the drag.
drag "$((x + 200))" "$((y + 12))" 60 40 1
wait_place "$((x + 60)) $((y + 40))" || fail "a left-button drag moved the window to $(place), not $((x + 60)) $((y + 40))"
read -r x y <<<"$(place)"

# With the left and right buttons held together the window stays.
drag "$((x + 200))" "$((y + 12))" 50 30 1 3
sleep 0.5
[ "$(place)" = "$x $y" ] || fail "a drag with two buttons moved the window to $(place)"

# A double click on the title raises Minimizate and leaves the window where it is.
xdotool mousemove "$((x + 60))" "$((y + 14))"
sleep 0.05
xdotool click --repeat 2 --delay 80 1
for _ in $(seq 30); do grep -q '^Minimizate$' "$work/app.log" && break; sleep 0.1; done
grep -q '^Minimizate$' "$work/app.log" || fail "a double click on the title raised no Minimizate"

# A click on the close button (19 x 23 pixels at 370, 5) raises BotonCerrarclick and closes.
xdotool mousemove "$((x + 379))" "$((y + 16))"
sleep 0.05
xdotool click 1
ended_within "$app" 5 || fail "the close button did not close the window"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q '^BotonCerrarclick$' "$work/app.log" || fail "the close button raised no BotonCerrarclick"
[ "$(grep -n . "$work/app.log" | grep -E 'BotonCerrarclick|closed' | cut -d: -f2 | tr '\n' ' ')" = "BotonCerrarclick closed " ] ||
  fail "BotonCerrarclick did not come before the form closed"

# --- Without a window manager: the frame's own move follows the pointer.
start_bare_display
start_frame
read -r x y <<<"$(place)"
drag "$((x + 200))" "$((y + 12))" 70 50 1
wait_place "$((x + 70)) $((y + 50))" || fail "without a window manager the drag moved the window to $(place), not $((x + 70)) $((y + 50))"
xdotool mousemove "$((x + 70 + 379))" "$((y + 50 + 16))"
sleep 0.05
xdotool click 1
ended_within "$app" 5 || fail "the close button did not close the window without a window manager"
echo "frame window: outline cut, drags move (not with two buttons), Minimizate, BotonCerrarclick and close; own move without a window manager"
