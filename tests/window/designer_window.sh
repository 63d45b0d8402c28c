#!/usr/bin/env bash
# The designer on a real X display (Xvfb with openbox): a click selects the control under the
# pointer (a text box too, whose keys then stay the designer's; a label inside a frame rather than
# the frame), F4 asks for the selected
# control's property page, Ctrl+S writes the form file (the frame's label inside it), and closing without changes asks nothing
# and ends with status 0. A form file that does not parse is refused with its line and column
# and left untouched.
#
#     tests/window/designer_window.sh LUSTRIN_BINARY
set -euo pipefail
lustrin=$1
source "$(dirname "$0")/x_display.sh"

# Waits until the designer's trace has a line matching $1 and prints it.
wait_for() { wait_for_line "$work/design.log" "$1"; }

form="$work/copia.json"
original='{"form":{"name":"Copia","caption":"Copiando","width":6000,"height":2400},"controls":[
{"progid":"Faldren.Progreso","name":"barra","left":240,"top":240,"width":3945,"height":390,"settings":{"Value":40}},
{"kind":"TextBox","name":"txtDestino","left":240,"top":1260,"width":3000,"height":315,"settings":{"Text":"/copias"}},
{"kind":"Frame","name":"fraGrupo","left":4500,"top":240,"width":1200,"height":1200,"settings":{"Caption":"Grupo"},"controls":[
{"kind":"Label","name":"lblDentro","left":120,"top":360,"width":900,"height":255,"settings":{"Caption":"Dentro"}}]}]}'
printf '%s\n' "$original" >"$form"

"$lustrin" design --trace "$form" >"$work/design.log" 2>&1 &
app=$!
pids+=($app)
read -r _ x y < <(wait_for '^ready ')
window=$(await_window 20 --name '^copia\.json - Lustrin designer$' || true)
[ -n "$window" ] || { echo "the designer's window did not appear"; cat "$work/design.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true

# The bar lies at 16, 16 px (240 twips) and is 263 x 26 px; the text box at 16, 84, 21 px high.
xdotool mousemove --window "$window" $((x + 100)) $((y + 29)) click 1
wait_for '^selected barra$' >/dev/null
xdotool mousemove --window "$window" $((x + 60)) $((y + 94)) click 1
wait_for '^selected txtDestino$' >/dev/null
xdotool type --delay 50 "zz"
# The frame lies at 300, 16 px and is 80 px square; its label at 8, 24 px inside it.
xdotool mousemove --window "$window" $((x + 330)) $((y + 48)) click 1
wait_for '^selected lblDentro$' >/dev/null
xdotool mousemove --window "$window" $((x + 320)) $((y + 85)) click 1
wait_for '^selected fraGrupo$' >/dev/null
xdotool mousemove --window "$window" $((x + 60)) $((y + 94)) click 1
wait_for '^selected txtDestino$' >/dev/null
xdotool key F4
wait_for '^no page txtDestino$' >/dev/null
xdotool key ctrl+s
wait_for '^saved ' >/dev/null

saved=$(cat "$form")
[ "$saved" != "$original" ] || { echo "the form file was not written"; exit 1; }
grep -q '"Text": "/copias"' "$form" || { echo "typing reached the text box in design mode:"; cat "$form"; exit 1; }
grep -q '"progid": "Faldren.Progreso"' "$form" || { echo "the bar was not saved:"; cat "$form"; exit 1; }
# The frame keeps its label inside it.
[ "$(grep -c '"controls"' "$form")" = 2 ] && grep -q '"name": "lblDentro"' "$form" ||
  { echo "the frame's label was not saved inside it:"; cat "$form"; exit 1; }

# Nothing changed since the save: closing asks nothing.
close_and_expect_exit "$app" "$window" "$work/design.log"

# A form file that does not parse: refused with its place, untouched, and no window.
bad="$work/bad.json"
printf '{ "form": {\n  "width": 10,, } }\n' >"$bad"
before=$(cat "$bad")
if "$lustrin" design "$bad" >"$work/bad.log" 2>&1; then echo "a malformed form file was opened"; exit 1; fi
grep -q 'bad.json:2:15: not JSON' "$work/bad.log" || { echo "no line and column:"; cat "$work/bad.log"; exit 1; }
[ "$(cat "$bad")" = "$before" ] || { echo "the malformed file was changed"; exit 1; }
echo "designer window: selects, saves, closes; refuses a malformed file"
