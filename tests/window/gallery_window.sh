#!/usr/bin/env bash
# The gallery on a real X display (Xvfb with openbox): its borderless form opens as a window of
# the form's size in pixels with the form's caption; a click on a tab and the arrow keys switch
# the page shown; Detener stops the bars and Iniciar sets them going again; "Cargar piel..."
# opens a file chooser, and the file typed into it becomes the frame's skin; a click on the
# window frame's close button unloads the form, which ends the program with status 0. What the
# window shows is read back from the screen (grab_window) and compared part by part.
#
#     tests/window/gallery_window.sh LUSTRIN_BINARY GRAB_WINDOW_BINARY
set -euo pipefail
lustrin=$1
grab=$2
source "$(dirname "$0")/x_display.sh"
skin_source="$(dirname "$0")/../../window_frame/skin/frame_inactive.png"
"$lustrin" gallery >"$work/gallery.log" 2>&1 &
app=$!
pids+=($app)

window=$(await_window 20 --name '^Lustrin$' || true)
[ -n "$window" ] || { echo "the gallery's window did not appear"; cat "$work/gallery.log"; exit 1; }

fail() {
  echo "$1"
  "$grab" "$window" --png "$work/shown.png" >/dev/null 2>&1 || true
  cat "$work/gallery.log"
  # Kept where ctest runs, to look at.
  cp "$work/shown.png" "gallery_window_failed.png" 2>/dev/null || true
  exit 1
}

# The form is 9600 x 7200 twips: 640 x 480 pixels at 15 twips a pixel.
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x${height}, expected 640x480"

# Parts of the window, in its pixels: the row of tab headers, the top of the page (a label or a
# frame's caption on each tab, none of it animated), the first bar, the title bar, the skin's
# file name on the second tab.
headers=20,40,280,18
page_top=40,88,540,20
bar=40,112,559,19
title=100,4,300,20
skin_name=50,150,300,20
hash() { "$grab" "$window" "$1" | awk '{print $2}'; }
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.05
  xdotool mouseup 1
}
# Waits up to 5 s until the part $1 no longer shows $2; prints what it shows then.
changed() {
  local now
  for _ in $(seq 50); do
    now=$(hash "$1")
    [ "$now" != "$2" ] && { echo "$now"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits up to 5 s until the part $1 shows $2 again.
shows() {
  for _ in $(seq 50); do
    [ "$(hash "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to 10 s until the part $1 shows the same twice $2 seconds apart (a loaded machine may
# still be drawing the window, or handling a click); prints what it shows then.
still() {
  local before now
  before=$(hash "$1")
  for _ in $(seq $(awk -v w="$2" 'BEGIN { print int(10 / w) }')); do
    sleep "$2"
    now=$(hash "$1")
    [ "$now" = "$before" ] && { echo "$now"; return 0; }
    before=$now
  done
  return 1
}

headers_1=$(still $headers 0.3) || fail "the headers never settled"
page_1=$(still $page_top 0.3) || fail "the page never settled"

# A click on the second header switches to its page.
click 150 48
headers_2=$(changed $headers "$headers_1") || fail "the headers did not change on a click"
page_2=$(changed $page_top "$page_1") || fail "the page did not change on a click on a tab"

# The clicked header has the keys: Right goes to the third tab, Left twice back to the first,
# which looks as it did.
xdotool key Right
page_3=$(changed $page_top "$page_2") || fail "the right arrow did not switch the page"
[ "$page_3" != "$page_1" ] || fail "the right arrow went back to the first page"
xdotool key Left
changed $page_top "$page_3" >/dev/null || fail "the left arrow did not switch the page"
xdotool key Left
shows $page_top "$page_1" || fail "two left arrows did not bring back the first page"
# (The headers overlap by a pixel, stacked as the switches left them: only the page looks the
# same as at the start.)
[ "$(hash $headers)" != "$headers_2" ] || fail "the headers still show the second tab"

# Detener stops the bars: the first bar shows the same a while later. Iniciar starts them again.
# (The bars move at every tick of a timer much shorter than half a second.)
click 208 324
stopped=$(still $bar 0.5) || fail "the bars went on after Detener"
click 92 324
changed $bar "$stopped" >/dev/null || fail "the bars did not move after Iniciar"

# On the second tab, "Cargar piel..." asks for a file; the one typed in is the frame's new skin.
cp "$skin_source" "$work/piel.png"
# The second header still has the focus, and a click gives it no new one: the first header takes
# it first, and then the second.
click 65 48
sleep 0.3
click 150 48
changed $page_top "$page_1" >/dev/null || fail "the second tab did not come back"
title_before=$(hash $title)
name_before=$(hash $skin_name)
click 499 124
chooser=$(await_window 20 --name 'Una piel de 30 x 50' || true)
[ -n "$chooser" ] || fail "no file chooser appeared"
xdotool windowactivate --sync "$chooser" 2>/dev/null || true
sleep 0.5
# The chooser opens with its file name field focused.
xdotool type --delay 20 "$work/piel.png"
xdotool key Return
changed $title "$title_before" >/dev/null || fail "the frame did not take the chosen skin"
changed $skin_name "$name_before" >/dev/null || fail "the page did not name the chosen skin"

# The close button sits at the right end of the title bar (the frame is 640 pixels wide). The
# chooser has just closed: the gallery takes the input again, and its new look has been drawn.
xdotool windowactivate --sync "$window" 2>/dev/null || true
still $title 0.3 >/dev/null || fail "the title bar never settled after the chooser closed"
click 619 15
# (Under the sanitizers the program takes a while to end: its leak check runs at exit.)
ended_within "$app" 20 || fail "the gallery did not end when its close button was clicked"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || { echo "the gallery ended with status $status"; cat "$work/gallery.log"; exit 1; }
echo "gallery window: 640x480; tabs switch on a click and with the arrow keys; Detener and" \
  "Iniciar stop and start the bars; a chosen skin is taken; the close button closes it"
