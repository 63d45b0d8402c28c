#!/usr/bin/env bash
# The gallery on a real X display (Xvfb with openbox): its borderless form opens as a window of
# the form's size in pixels with the form's caption, and a click on the window frame's close
# button unloads the form, which ends the program with status 0.
#
#     tests/window/gallery_window.sh LUSTRIN_BINARY
set -euo pipefail
lustrin=$1
source "$(dirname "$0")/x_display.sh"
"$lustrin" gallery >"$work/gallery.log" 2>&1 &
app=$!
pids+=($app)

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lustrin$' | head -n 1)
[ -n "$window" ] || { echo "the gallery's window did not appear"; cat "$work/gallery.log"; exit 1; }

# The form is 9600 x 7200 twips: 640 x 480 pixels at 15 twips a pixel.
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
if [ "$width" != 640 ] || [ "$height" != 480 ]; then
  echo "window is ${width}x${height}, expected 640x480"
  exit 1
fi

# The close button sits at the right end of the title bar (the frame is 640 pixels wide).
xdotool mousemove --window "$window" 619 15
sleep 0.2
xdotool mousedown 1
sleep 0.05
xdotool mouseup 1
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
  echo "the gallery did not end when its close button was clicked"
  cat "$work/gallery.log"
  exit 1
fi
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || { echo "the gallery ended with status $status"; cat "$work/gallery.log"; exit 1; }
echo "gallery window: 640x480, its close button closes it and the program exits 0"
