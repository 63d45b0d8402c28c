#!/usr/bin/env bash
# A keyboard-only user on a real X display (Xvfb with openbox, Qt's default input), driven by
# xdotool's keys. In the settings example: the window starts with the focus on its first field;
# Tab goes through the page's fields and the buttons to the tab headers, and a header that takes
# the focus switches to its tab; Shift+Tab goes back; the header's arrow keys, Ctrl+Tab and
# Ctrl+PageUp switch the tabs; Escape presses the cancel button, which closes the form. In the
# login example: Alt+L goes to the key's field, which shows the same for any text of the same
# length (a character for each one typed); Enter presses the default button (its code greets
# the user in the frame's title); Tab reaches the frame's close button, which shows the focus
# mark, and Enter on it closes the form.
#
#     tests/window/keyboard_window.sh LUSTRIN_BINARY GRAB_WINDOW_BINARY DRIVER_SCRIPT EXAMPLES
set -euo pipefail
lustrin=$1
grab=$2
driver=$3
examples=$4
source "$(dirname "$0")/x_display.sh"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

log="$work/app.log"
errors="$work/errors.log"
fail() {
  echo "$1"
  [ -n "${window:-}" ] && "$grab" "$window" --png "$work/shown.png" >/dev/null 2>&1 &&
    cp "$work/shown.png" keyboard_window_failed.png 2>/dev/null || true
  echo "--- program output:"; cat "$log" "$errors" 2>/dev/null || true
  exit 1
}
# Sends keys to the window, which has the input focus.
keys() {
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.15
  done
}
# Waits for a line of the log after the $1 lines already read, matching $2 exactly.
seen=0
expect_line() {
  for _ in $(seq 100); do
    if tail -n +$((seen + 1)) "$log" | grep -qxF "$2"; then
      seen=$(grep -nxF "$2" "$log" | tail -n 1 | cut -d: -f1)
      return 0
    fi
    sleep 0.1
  done
  fail "$1: never saw '$2'"
}
# Waits until the program has said where the focus is, and that it is $1.
focus_is() {
  for _ in $(seq 100); do
    [ "$(grep '^focus ' "$log" | tail -n 1)" = "focus $1" ] && return 0
    sleep 0.1
  done
  fail "the focus is not on $1: $(grep '^focus ' "$log" | tail -n 1)"
}
start() {
  window=""
  seen=0
  "$@" >"$log" 2>"$errors" &
  app=$!
  pids+=($app)
}
find_window() {
  window=$(await_window 20 --name "$1" || true)
  [ -n "$window" ] || fail "the window '$1' did not appear"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  sleep 0.5
}
ends_with_status_0() {
  ended_within "$app" 20 || fail "$1"
  local status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "ended with status $status"
  [ ! -s "$errors" ] || fail "the program wrote on standard error"
}

# --- The settings dialog.
start "$lustrin" script "$driver" "$examples"
find_window '^Ajustes$'
focus_is txtNombre
keys Tab
focus_is cboIdioma
keys Tab Tab Tab
focus_is solapas.Pestana\(1\)
keys Tab
focus_is solapas.Pestana\(2\)
expect_line "the second header took the focus" "tab 2"
keys Tab
expect_line "the third header took the focus" "tab 3"
keys Tab
focus_is txtCarpeta
keys shift+Tab
focus_is solapas.Pestana\(3\)
keys Left
expect_line "the left arrow on a header" "tab 2"
keys ctrl+Tab
expect_line "Ctrl+Tab" "tab 3"
keys ctrl+Tab
expect_line "Ctrl+Tab round to the first tab" "tab 1"
keys ctrl+Prior
expect_line "Ctrl+PageUp round to the last tab" "tab 3"
# From a field of a page, as from the headers.
keys Tab
focus_is txtCarpeta
keys ctrl+Next
expect_line "Ctrl+PageDown from a page's field" "tab 1"
# Its page is hidden now: the focus goes on to the stop after it.
focus_is cmdAceptar
keys Escape
expect_line "Escape presses the cancel button" "cancel"
ends_with_status_0 "the settings dialog did not close on its cancel button"

# --- The login box, with its own code.
start "$lustrin" run "$examples/login/login.json"
find_window '^Entrar$'
# Parts of the window, in its pixels: the key's field, the title, the close button.
key_field=41,109,278,22
title=20,4,280,18
close_button=328,4,22,26
hash() { "$grab" "$window" "$1" | awk '{print $2}'; }
# A field with the focus blinks its cursor every half second, so a part is known by what it shows
# over more than a whole blink: the set of pictures seen in 1.2 s of samples taken less than half
# a blink apart (a slow build's grab takes a good part of that). It has settled when two such sets
# in a row are the same.
seen() {
  local end=$(($(date +%s%1N) + 12)) t
  {
    while :; do
      hash "$1"
      t=$(date +%s%1N)
      [ "$t" -ge "$end" ] && break
      sleep 0.05
    done
  } | sort -u | tr '\n' '+'
}
settled() {
  local before now
  before=$(seen "$1")
  for _ in $(seq 10); do
    now=$(seen "$1")
    [ "$now" = "$before" ] && { echo "$now"; return 0; }
    before=$now
  done
  return 1
}
empty=$(settled $key_field) || fail "the key's field never settled"
keys alt+l
xdotool type --delay 30 "secreto"
first=$(settled $key_field) || fail "the key's field never settled"
[ "$first" != "$empty" ] || fail "Alt+L did not take the typing to the key's field"
keys ctrl+a
xdotool type --delay 30 "abcdefg"
second=$(settled $key_field) || fail "the key's field never settled"
[ "$first" = "$second" ] || fail "the key's field shows what is typed, not a mask"
title_before=$(settled $title) || fail "the title never settled"
keys Return
for _ in $(seq 50); do [ "$(hash $title)" != "$title_before" ] && break; sleep 0.1; done
[ "$(hash $title)" != "$title_before" ] || fail "Enter did not press the default button"
# Tab from the key's field: Entrar, Cancelar, then the frame's close button, marked.
close_before=$(settled $close_button) || fail "the close button never settled"
keys Tab Tab
close_unmarked=$(settled $close_button) || fail "the close button never settled"
[ "$close_unmarked" = "$close_before" ] || fail "the close button changed before it had the focus"
keys Tab
close_marked=$(settled $close_button) || fail "the close button never settled"
[ "$close_marked" != "$close_before" ] || fail "the close button shows no focus mark"
keys Return
ends_with_status_0 "the login box did not close on Enter on its close button"
echo "keyboard window: Tab, Shift+Tab, the headers' arrows, Ctrl+Tab, Ctrl+PageUp/Down and" \
  "Escape in the settings dialog; Alt+L, a masked key, Enter and the close button's focus" \
  "mark in the login box"
