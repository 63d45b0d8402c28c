#!/usr/bin/env bash
# Tool tips on a real X display (Xvfb with openbox): the pointer resting on the gallery frame's
# size toggle shows its tool tip, "Muestra más Opciones", in a tip window seen on the screen (the
# tip's light background, with dark text on it); resting on a bar, which has none, shows nothing;
# once the toggle has switched to the second height its tip is the shorter "Oculta Opciones".
# The window frame as a Qt widget shows its toggle's tip too. The screen is grabbed (grab_window)
# and read back (png_pixels).
#
#     tests/window/tooltip_window.sh LUSTRIN FRAME_WIDGET GRAB_WINDOW PNG_PIXELS
set -euo pipefail
lustrin=$1
frame_widget=$2
grab=$3
pixels=$4
source "$(dirname "$0")/x_display.sh"
root=$(xwininfo -root | awk '/Window id/ {print $4}')

fail() {
  echo "$1"
  "$grab" "$root" --png "$work/screen.png" >/dev/null 2>&1 || true
  cp "$work/screen.png" "tooltip_window_failed.png" 2>/dev/null || true
  cat "$work"/*.log 2>/dev/null || true
  exit 1
}

# Prints "X Y W H" of the tip window of the program whose window class is $1 and whose main
# window is $2, once one shows (within 5 s); nothing and status 1 when none does. A tip is a
# window of its own: a visible window of the class that is not the main one.
tip_shown() {
  local id geometry
  for _ in $(seq 50); do
    for id in $(visible_windows --classname "$1"); do
      [ "$id" = "$2" ] && continue
      # A window found by the search may be gone by the time it is asked about (a tip that
      # closes, a helper window Qt drops): it is passed over.
      geometry=$(xwininfo -id "$id" 2>/dev/null |
                 awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                 /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}') || continue
      # (Qt keeps a few tiny helper windows of its own.)
      [ "$(awk '{print $3 + 0}' <<<"$geometry")" -gt 20 ] && { echo "$geometry"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Whether a tip of class $1 (main window $2) shows now.
tip_now() {
  local id width
  for id in $(visible_windows --classname "$1"); do
    [ "$id" = "$2" ] && continue
    width=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {print $2 + 0}') || continue
    [ "${width:-0}" -gt 20 ] && return 0
  done
  return 1
}

# Fails unless the tip of class $1 (main window $2) that may show goes within 2 s (Qt hides a tip
# a moment after the pointer leaves its element) and none shows for the 1.5 s after, well past
# the toolkit's delay before a tip.
no_tip() {
  local gone=0
  for _ in $(seq 20); do
    tip_now "$1" "$2" || { gone=1; break; }
    sleep 0.1
  done
  [ "$gone" = 1 ] || return 1
  for _ in $(seq 15); do
    tip_now "$1" "$2" && return 1
    sleep 0.1
  done
  return 0
}

# Rests the pointer on the point $2,$3 of the window $1, coming from a point beside it, so that
# the toolkit sees it arrive and then stay.
rest_on() {
  xdotool mousemove --window "$1" $(($2 - 6)) $(($3 - 3))
  sleep 0.2
  xdotool mousemove --window "$1" "$2" "$3"
}

# The tip at "X Y W H" ($1) as the screen shows it: its background is the tip's light colour
# (Qt's FFFFDC) beside the text, and its middle row holds dark pixels, the text. Prints the
# count of those.
check_tip_pixels() {
  local x y w h
  read -r x y w h <<<"$1"
  "$grab" "$root" --png "$work/screen.png" >/dev/null
  local points=() i
  for ((i = 3; i < w - 3; i++)); do points+=("$((x + i)),$((y + h / 2))"); done
  local background dark
  background=$("$pixels" "$work/screen.png" "$((x + 2)),$((y + h / 2))" | awk '{print $2}')
  [ "$background" = FFFFDC ] || fail "the tip's background is $background, not the tip colour"
  dark=0
  local point colour c
  while read -r point colour; do
    c=$((16#$colour))
    ((c >> 16 < 128 && (c >> 8 & 255) < 128 && (c & 255) < 128)) && dark=$((dark + 1))
  done < <("$pixels" "$work/screen.png" "${points[@]}")
  [ "$dark" -gt 5 ] || fail "the tip shows no text (dark pixels in its middle row: $dark)"
  echo "$dark"
}

# The gallery: 640 x 480, its size toggle at the bottom right corner, the first bar at the top.
"$lustrin" gallery >"$work/gallery.log" 2>&1 &
app=$!
pids+=($app)
window=$(await_window 20 --name '^Lustrin$' || true)
[ -n "$window" ] || fail "the gallery's window did not appear"
sleep 0.5

rest_on "$window" 623 475
grow_tip=$(tip_shown lustrin "$window") || fail "no tip showed on the size toggle"
check_tip_pixels "$grow_tip" >/dev/null
grow_width=$(awk '{print $3}' <<<"$grow_tip")

# A bar has no tip: the one shown goes, and none comes.
rest_on "$window" 300 120
no_tip lustrin "$window" || fail "a tip showed on a progress bar, which has none"

# A click on the toggle takes the window to its second height (552 pixels), where the toggle
# says what it does now: the shorter "Oculta Opciones".
xdotool mousemove --window "$window" 623 475
sleep 0.1
xdotool click 1
for _ in $(seq 50); do
  [ "$(xwininfo -id "$window" | awk '/Height:/ {print $2}')" = 552 ] && break
  sleep 0.1
done
[ "$(xwininfo -id "$window" | awk '/Height:/ {print $2}')" = 552 ] ||
  fail "the toggle did not take the window to its second height"
rest_on "$window" 300 120
no_tip lustrin "$window" || fail "a tip stayed after the pointer left the toggle"
rest_on "$window" 623 547
shrink_tip=$(tip_shown lustrin "$window") || fail "no tip showed on the toggle at the second height"
check_tip_pixels "$shrink_tip" >/dev/null
shrink_width=$(awk '{print $3}' <<<"$shrink_tip")
[ "$shrink_width" -lt "$grow_width" ] ||
  fail "the tip at the second height is $shrink_width pixels wide, not narrower than $grow_width"
kill "$app"

# The frame as a Qt widget, 626 x 356 at 100, 100: its toggle at the bottom right shows the tip
# that the frame's layout gives it.
"$frame_widget" >"$work/frame_widget.log" 2>&1 &
pids+=($!)
frame=$(await_window 20 --name '^Marco en Qt$' || true)
[ -n "$frame" ] || fail "the frame widget's window did not appear"
sleep 0.5
rest_on "$frame" 609 350
widget_tip=$(tip_shown frame_widget "$frame") || fail "no tip showed on the frame widget's toggle"
check_tip_pixels "$widget_tip" >/dev/null

echo "tool tips: the size toggle's (${grow_width} and ${shrink_width} pixels wide at the two" \
  "heights) in the gallery, none on a bar, and the frame widget's toggle's"
