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
close_and_expect_exit "$app" "$window" "$work/gallery.log"
echo "gallery window: 440x300, closes and exits 0"
