#!/usr/bin/env bash
# The gallery on a real X display (Xvfb with openbox): its form opens as a window of the form's
# size in pixels with the form's caption, and closing the window unloads the form, which ends
# the program with status 0.
#
#     tests/window/gallery_window.sh LUSTRIN_BINARY
set -euo pipefail
lustrin=$1
for tool in Xvfb openbox xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "window test needs $tool"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number of our own: the first one whose socket is free.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

unset QT_QPA_PLATFORM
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
