#!/usr/bin/env bash
# The time limit of form code on a real X display (Xvfb with openbox). The window is closed while
# a timer's call loops: once the time limit ends the call, the close is done (the form's window is
# gone) and the error's message box shows; dismissing it ends the program with status 0. A
# message box that a control shows during a call waits for the user longer than the limit: the
# call goes on once it is dismissed and unloads the form, with no error.
#
#     tests/window/limits_window.sh LUSTRIN_BINARY FOLDER
# FOLDER holds form.json and the codes loop_while_closed.lua and box_during_a_call.lua.
set -euo pipefail
lustrin=$1
folder=$2
source "$(dirname "$0")/x_display.sh"

fail() {
  echo "$1"
  echo "--- program output:"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}

# Runs the form with the code $1 and the time limit $2 in seconds; sets $app and $window.
start_form() {
  cp "$folder/form.json" "$work/$1.json"
  cp "$folder/$1.lua" "$work/$1.lua"
  "$lustrin" run --time-limit "$2" "$work/$1.json" >"$work/app.log" 2>&1 &
  app=$!
  pids+=($app)
  window=$(await_window 20 --name '^Bucle$' || true)
  [ -n "$window" ] || fail "the form's window did not appear"
}

# Waits up to 30 s for a visible window named $1 and prints its id.
message_box() {
  local box
  box=$(await_window 30 --name "$1" || true)
  [ -n "$box" ] || fail "no message box named '$1' showed"
  echo "$box"
}

dismiss() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers Return
}

expect_exit() {
  ended_within "$app" 15 || fail "the program did not end: $1"
  local status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# --- closed during a loop
start_form loop_while_closed 5
# The program is idle but for the loop: it is looping once it has used a third of a second of
# processor time since its window showed.
cpu() { awk '{ print $14 }' "/proc/$app/stat"; }
ticks=$(getconf CLK_TCK)
start=$(cpu)
for _ in $(seq 200); do
  [ $(($(cpu) - start)) -ge $((ticks / 3)) ] && break
  sleep 0.1
done
[ $(($(cpu) - start)) -ge $((ticks / 3)) ] || fail "the timer's loop did not start"
xdotool key --clearmodifiers alt+F4
box=$(message_box '^Lustrin$')
still_open=$(visible_windows --name '^Bucle$') || fail "no search of the display got through"
[ -z "$still_open" ] || fail "the form's window is still open after its call ended"
dismiss "$box"
expect_exit "once the error's message box was dismissed"

# --- a message box during a call, open longer than the limit
start_form box_during_a_call 1
box=$(message_box '^lustrin$')
sleep 2
dismiss "$box"
expect_exit "once the control's message box was dismissed, the call should have unloaded the form"
