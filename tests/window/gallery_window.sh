#!/usr/bin/env bash
# The gallery on a real X display (Xvfb with openbox): its form opens as a window of the form's
# size in pixels with the form's caption, and closing the window unloads the form, which ends
# the program with status 0.
#
#     tests/window/gallery_window.sh LUSTRIN_BINARY
set -euo pipefail
lustrin=$1
source "$(dirname "$0")/x_display.sh"
"$lustrin" gallery >"$work/gallery.log" 2>&1 &
app=$!
pids+=($app)

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lustrin gallery$' | head -n 1)
[ -n "$window" ] || { echo "the gallery's window did not appear"; cat "$work/gallery.log"; exit 1; }

# The form is 6600 x 4500 twips: 440 x 300 pixels at 15 twips a pixel.
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
if [ "$width" != 440 ] || [ "$height" != 300 ]; then
  echo "window is ${width}x${height}, expected 440x300"
  exit 1
fi

# Closing the window through the window manager unloads the form and ends the program.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
for _ in $(seq 150); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
  echo "the program did not end when its window closed"
  exit 1
fi
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; cat "$work/gallery.log"; exit 1; }
echo "gallery window: 440x300, closes and exits 0"
