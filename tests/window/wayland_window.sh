#!/usr/bin/env bash
# The window frame on Wayland, under Weston with the pixman renderer, a desktop of one colour,
# read back with weston-screenshooter. Skipped, with exit status 77, where weston is not
# installed.
#
# headless: Weston's headless compositor. The gallery maps at its size, its cut corners show the
# desktop and the pixels inside them the skin, as the headless PNG has them; a form whose code
# unloads it after a while maps, unloads, its window goes, and the program ends with status 0.
#
# input: Weston's X11 backend on Xvfb (with openbox), so that xdotool moves the compositor's
# pointer. The gallery's title dragged in small steps moves the window through the compositor,
# by the drag, and the window stays when the pointer moves on; the size toggle gives it its
# second height; the close button ends the program with status 0.
#
# Neither program writes anything on standard error.
#
#     tests/window/wayland_window.sh headless|input LUSTRIN_BINARY PNG_PIXELS_BINARY
set -euo pipefail
mode=$1
lustrin=$2
pixels=$3
if ! command -v weston >/dev/null; then
  echo "weston is not installed (scripts/install-deps installs it): the Wayland test is skipped"
  exit 77
fi
command -v weston-screenshooter >/dev/null || { echo "the Wayland test needs weston-screenshooter"; exit 1; }

case $mode in
  input)
    # An X display (sets work, pids and their clean-up), for the compositor's window.
    source "$(dirname "$0")/x_display.sh"
    backend=(--backend=x11-backend.so --width=800 --height=600)
    ;;
  headless)
    work=$(mktemp -d)
    pids=()
    cleanup() {
      for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
      wait 2>/dev/null || true
      rm -rf "$work"
    }
    trap cleanup EXIT
    unset DISPLAY
    backend=(--backend=headless-backend.so --width=1024 --height=768)
    ;;
  *)
    echo "usage: wayland_window.sh headless|input LUSTRIN_BINARY PNG_PIXELS_BINARY"
    exit 2
    ;;
esac

fail() {
  echo "$1"
  for log in "$work"/*.err "$work/weston.log"; do
    [ -s "$log" ] && { echo "--- $(basename "$log"):"; cat "$log"; }
  done
  # Kept where ctest runs, to look at.
  cp "$work/shot/screen.png" "wayland_window_${mode}_failed.png" 2>/dev/null || true
  exit 1
}

# A compositor of our own: its socket in a runtime folder of our own.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_SOCKET
desktop=336699
cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff$desktop
background-image=
panel-position=none
locking=false
INI
socket="lustrin-test-$$"
# --debug offers the screenshooter to any client.
weston "${backend[@]}" --use-pixman --debug --socket="$socket" --config="$work/weston.ini" --log="$work/weston.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start"
export WAYLAND_DISPLAY=$socket

# Takes a screenshot into $work/shot/screen.png.
mkdir "$work/shot"
screenshot() {
  rm -f "$work/shot/"*.png
  (cd "$work/shot" && weston-screenshooter >/dev/null 2>&1) || return 1
  local taken=("$work/shot/"*.png)
  [ -e "${taken[0]}" ] && mv "${taken[0]}" "$work/shot/screen.png"
}
# Where the compositor draws its pointer ("X,Y,W,H"), when it draws one on its screen.
pointer_area=""
# Prints "X Y W H" of the one window on the desktop, or "none".
window_box() {
  screenshot || { echo none; return 0; }
  local ignore=()
  [ -z "$pointer_area" ] || ignore=(--ignore "$pointer_area")
  "$pixels" "$work/shot/screen.png" --box "$desktop" "${ignore[@]}" | awk '{print ($2 == "none") ? $2 : $2 " " $3 " " $4 " " $5}'
}
# Waits up to 20 s until the window box is "$1" (W H) on two screenshots running; prints X Y.
mapped() {
  local box last=""
  for _ in $(seq 100); do
    box=$(window_box)
    if [ "${box#* * }" = "$1" ] && [ "$box" = "$last" ]; then echo "${box% * *}"; return 0; fi
    last=$box
    sleep 0.2
  done
  return 1
}
# The colour of each point (X,Y in the window, whose corner is at $1 $2) on the last screenshot.
colours_at() {
  local x=$1 y=$2
  shift 2
  local points=()
  for p in "$@"; do points+=("$((x + ${p%,*})),$((y + ${p#*,}))"); done
  "$pixels" "$work/shot/screen.png" "${points[@]}" | awk '{print $2}'
}

if [ "$mode" = input ]; then
  compositor=$(await_window 20 --class '^Weston Compositor$' || true)
  [ -n "$compositor" ] || fail "the compositor's window did not appear on the X display"
  # The pointer, at a point of the compositor's screen, where the compositor draws it (its
  # picture is at most 32 pixels square, its hot spot a few pixels inside it).
  point() {
    xdotool mousemove --window "$compositor" "$1" "$2"
    pointer_area="$(($1 - 8)),$(($2 - 8)),48,48"
  }
  # The compositor takes the pointer from the moment it enters its window.
  xdotool mousemove 0 0
  sleep 0.1
  point 790 590
  sleep 0.2
fi

# The desktop is drawn before any window comes.
for _ in $(seq 100); do [ "$(window_box)" = "none" ] && break; sleep 0.1; done
[ "$(window_box)" = "none" ] || fail "the desktop never showed in its colour"

# The outline of a frame W pixels wide: the pixels its round top corners cut, and pixels of the
# skin beside them.
cut_points() { echo "0,0 4,0 1,1 $(($1 - 1)),0 $(($1 - 4)),0 $(($1 - 2)),1"; }
kept_points() { echo "5,0 3,1 0,5 $(($1 - 6)),0 $(($1 - 4)),1 $(($1 - 1)),5 0,$(($2 - 1))"; }
# Checks the corners of the window ($1 its name) at $2 $3, $4 x $5 pixels: the cut pixels show
# the desktop, and the kept ones show what the headless picture $6 has there, not the desktop.
check_outline() {
  local name=$1 x=$2 y=$3 w=$4 h=$5 reference=$6
  local cut kept
  read -ra cut <<<"$(cut_points "$w")"
  read -ra kept <<<"$(kept_points "$w" "$h")"
  local i=0
  while read -r colour; do
    [ "$colour" = "$desktop" ] ||
      fail "$name: pixel ${cut[$i]} shows $colour, not the desktop ($desktop) behind the cut corner"
    i=$((i + 1))
  done < <(colours_at "$x" "$y" "${cut[@]}")
  local shown expected
  mapfile -t shown < <(colours_at "$x" "$y" "${kept[@]}")
  mapfile -t expected < <("$pixels" "$reference" "${kept[@]}" | awk '{print $2}')
  for i in "${!kept[@]}"; do
    [ "${shown[$i]}" != "$desktop" ] && [ "${shown[$i]}" = "${expected[$i]}" ] ||
      fail "$name: pixel ${kept[$i]} shows ${shown[$i]}, not the skin's ${expected[$i]}"
  done
}

# --- The gallery: 640 x 480 pixels.
QT_QPA_PLATFORM=offscreen "$lustrin" gallery --png "$work/gallery.png" >/dev/null
export QT_QPA_PLATFORM=wayland
# To know whether it may draw window decorations, Qt's Wayland client starts EGL, which loads
# Mesa's driver and unloads it at exit: what the driver's set-up keeps goes unmapped with it, and
# a leak check reports that memory with no module to name it. The forms here are frameless and
# drawn by the raster engine, so they use neither decorations nor EGL; without decorations Qt
# does not start EGL at all.
export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
"$lustrin" gallery >"$work/gallery.out" 2>"$work/gallery.err" &
app=$!
pids+=($app)
read -r x y < <(mapped "640 480") || fail "the gallery did not map as a 640 x 480 window (last: $(window_box))"
check_outline gallery "$x" "$y" 640 480 "$work/gallery.png"

if [ "$mode" = input ]; then
  # Twelve steps of 4 by 3 pixels, 20 ms apart, on the title; the compositor's move starts at
  # the first, which may be lost.
  px=$((x + 200))
  py=$((y + 12))
  point "$px" "$py"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.05
  for i in $(seq 12); do
    point "$((px + i * 4))" "$((py + i * 3))"
    sleep 0.02
  done
  sleep 0.1
  xdotool mouseup 1
  sleep 0.5
  read -r dx dy < <(mapped "640 480") || fail "the gallery did not come back from the drag"
  [ "$dx $dy" = "$((x + 48)) $((y + 36))" ] || [ "$dx $dy" = "$((x + 44)) $((y + 33))" ] ||
    fail "the drag left the gallery at $dx $dy, not at $((x + 48)) $((y + 36))"
  for i in $(seq 10); do
    point "$((px + 48 + i * 9))" "$((py + 36 + i * 7))"
    sleep 0.03
  done
  sleep 0.3
  [ "$(window_box)" = "$dx $dy 640 480" ] ||
    fail "after the drag the gallery followed the pointer: $(window_box), from $dx $dy"

  # The size toggle at the bottom right gives the form its second height, 8280 twips, cut at the
  # bottom of the compositor's screen (on Wayland a program cannot move its window up).
  point "$((dx + 640 - 17))" "$((dy + 480 - 6))"
  sleep 0.2
  xdotool click 1
  second=$((dy + 552 > 600 ? 600 - dy : 552))
  mapped "640 $second" >/dev/null ||
    fail "the size toggle did not give the gallery its second height: $(window_box), not 640 x $second"

  # The close button ends the program.
  point "$((dx + 619))" "$((dy + 15))"
  sleep 0.2
  xdotool click 1
  ended_within "$app" 20 || fail "the close button did not end the gallery"
  status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "the gallery ended with status $status"
  [ ! -s "$work/gallery.err" ] || fail "the gallery wrote on standard error"
  echo "wayland input: the gallery moves through the compositor by the drag and stays there," \
    "takes its second height and closes"
  exit 0
fi

kill "$app"
wait "$app" 2>/dev/null || true
[ ! -s "$work/gallery.err" ] || fail "the gallery wrote on standard error"

# --- A form whose code unloads it 4 s after it has loaded: 400 x 220 pixels.
cat >"$work/adios.json" <<'JSON'
{ "form": { "name": "Adios", "caption": "Adios", "width": 6000, "height": 3300, "border": "none" },
  "controls": [
    { "progid": "VentanasGlaucia.formulario", "name": "marco", "left": 0, "top": 0,
      "width": 6000, "height": 3300 } ] }
JSON
cat >"$work/adios.lua" <<'LUA'
function Form_Load()
  marco.Titulo = "Adios"
  lustrin.timer(4000, function() form:Unload() end)
end
LUA
QT_QPA_PLATFORM=offscreen "$lustrin" run "$work/adios.json" --png "$work/adios.png" >/dev/null
"$lustrin" run "$work/adios.json" >"$work/adios.out" 2>"$work/adios.err" &
app=$!
pids+=($app)
read -r x y < <(mapped "400 220") || fail "the form did not map as a 400 x 220 window (last: $(window_box))"
check_outline form "$x" "$y" 400 220 "$work/adios.png"
for _ in $(seq 150); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$app" 2>/dev/null || fail "the form did not unload"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "lustrin run ended with status $status"
[ ! -s "$work/adios.err" ] || fail "lustrin run wrote on standard error"
[ "$(window_box)" = "none" ] || fail "the form's window stayed on the desktop after it unloaded"
echo "wayland window: the gallery maps with the desktop at its cut corners and the skin inside" \
  "them; a form unloads, its window goes, and the program ends with status 0"
