#!/usr/bin/env bash
# The designer with a tab container on a real X display (Xvfb with openbox): select the container,
# open its property page with a double click, add a tab with "+", type a name for tab 1, Apply
# (enabled while the page is marked, disabled after), OK; closing with the change unsaved asks,
# and Save writes the form file, which loads again with those tabs.
#
#     tests/window/designer_page_window.sh LUSTRIN_BINARY
set -euo pipefail
lustrin=$1
source "$(dirname "$0")/x_display.sh"

# Waits until the designer's trace has a line matching $1 and prints it.
wait_for() { wait_for_line "$work/design.log" "$1"; }

form="$work/fichas.json"
cat >"$form" <<'JSON'
{ "form": { "name": "Fichas", "caption": "Fichas", "width": 7200, "height": 4200 },
  "controls": [
    { "progid": "SolapasLustrin.Solapa", "name": "tabs", "left": 240, "top": 240,
      "width": 6600, "height": 3000,
      "bag": { "SolapaBag": 3, "NombreSolapa1": "Uno", "NombreSolapa2": "Dos",
               "NombreSolapa3": "Tres" } } ] }
JSON

"$lustrin" design --trace "$form" >"$work/design.log" 2>&1 &
app=$!
pids+=($app)
read -r _ x y < <(wait_for '^ready ')
window=$(await_window 20 --name '^fichas\.json - Lustrin designer$' || true)
[ -n "$window" ] || { echo "the designer's window did not appear"; cat "$work/design.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true

# The container covers 16, 16 to 456, 216 px of the form: a double click in its panel selects it
# and opens its page.
xdotool mousemove --window "$window" $((x + 200)) $((y + 150)) click --repeat 2 --delay 80 1
wait_for '^selected tabs$' >/dev/null
read -r _ _ px py _ ax ay _ ox oy < <(wait_for '^page ready ')
dialog=$(await_window 20 --name '^Zandor Fellamir: Propiedades de Tessivar$' || true)
[ -n "$dialog" ] || { echo "the page's dialog did not appear"; cat "$work/design.log"; exit 1; }

# The page opens with 1 in the tab count: "+" at 2235, 60 twips (149, 4 px, 21 x 20) sends 2,
# then 3, then 4.
for _ in 1 2 3; do
  xdotool mousemove --window "$dialog" $((px + 159)) $((py + 14)) click 1
  sleep 0.2
done
# The name box at 945, 810 twips (63, 54 px, 152 x 25): typed over its whole text, each key names
# tab 1 (the active tab's field reads 1).
xdotool mousemove --window "$dialog" $((px + 139)) $((py + 66)) click 1
xdotool key ctrl+a
xdotool type --delay 60 "Nueva"
sleep 0.3
xdotool mousemove --window "$dialog" "$ax" "$ay" click 1
wait_for '^applied$' >/dev/null
# Apply cleared the mark, and nothing marked the page since: Apply is disabled.
wait_for '^apply disabled$' >/dev/null
xdotool mousemove --window "$dialog" "$ox" "$oy" click 1
wait_for '^page closed$' >/dev/null

# Closing with the change unsaved asks first; Save, the default, writes the file.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
question=$(await_window 20 --name '^Lustrin designer$' || true)
[ -n "$question" ] || { echo "closing with changes did not ask"; cat "$work/design.log"; exit 1; }
xdotool windowactivate --sync "$question" 2>/dev/null || true
xdotool key Return
wait_for '^saved ' >/dev/null
ended_within "$app" 15 || { echo "the designer did not end after saving on close"; exit 1; }
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || { echo "the designer ended with status $status"; cat "$work/design.log"; exit 1; }

# The saved file loads with four tabs, the first named as typed.
cat >"$work/check.lua" <<LUA
local form = lustrin.load("$form")
local tabs = form.Controls("tabs")
local saved = lustrin.save(tabs)
assert(saved.SolapaBag == 4, "tabs saved: " .. tostring(saved.SolapaBag))
assert(saved.NombreSolapa1 == "Nueva", "name of tab 1: " .. tostring(saved.NombreSolapa1))
assert(lustrin.child(tabs, "Pestana(4)").Visible)
LUA
QT_QPA_PLATFORM=offscreen "$lustrin" script "$work/check.lua" || { cat "$form"; exit 1; }
echo "designer page window: selects, opens the page, adds a tab, names one, applies, saves"
