#!/usr/bin/env bash
# The gallery read by a screen reader's client over AT-SPI, on a display of its own (Xvfb with
# openbox) and a session bus of its own with the accessibility bus on it (atspi_gallery.py says
# what it checks). Before that, with no bus at all, `lustrin gallery` prints nothing on standard
# error, whether or not accessibility is asked for. Skipped (77) where the tools are absent:
# dbus-run-session, the AT-SPI bus launcher, pyatspi for the system's Python.
#
#     tests/window/atspi_window.sh LUSTRIN
set -euo pipefail
lustrin=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3

missing=()
command -v dbus-run-session >/dev/null || missing+=("dbus-run-session (dbus-daemon)")
[ -x "$launcher" ] || missing+=("$launcher (at-spi2-core)")
{ [ -x "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null; } || missing+=("pyatspi (python3-pyatspi)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: the AT-SPI test needs ${missing[*]}; scripts/install-deps installs them"
  exit 77
fi

# A session bus of our own, for this script and all it starts; the bus daemon's complaint that
# it may not raise its file limit is no news.
if [ -z "${LUSTRIN_OWN_SESSION_BUS:-}" ]; then
  LUSTRIN_OWN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi

source "$here/x_display.sh"

# Without a bus: nothing on standard error, as a normal run, and with accessibility asked for.
for always in "" 1; do
  env -u DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=$always \
    "$lustrin" gallery >"$work/quiet.out" 2>"$work/quiet.err" &
  app=$!
  pids+=($app)
  window=$(await_window 20 --name '^Lustrin$' || true)
  [ -n "$window" ] || { echo "the gallery's window did not appear"; cat "$work/quiet.err"; exit 1; }
  sleep 1
  close_and_expect_exit "$app" "$window" "$work/quiet.err"
  if [ -s "$work/quiet.err" ]; then
    echo "lustrin gallery without a bus (QT_LINUX_ACCESSIBILITY_ALWAYS_ON='$always') printed:"
    cat "$work/quiet.err"
    exit 1
  fi
done

"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$lustrin" gallery >"$work/gallery.log" 2>"$work/gallery.err" &
app=$!
pids+=($app)
"$python" "$here/atspi_gallery.py" || { cat "$work/gallery.err"; exit 1; }
# The client's last press was on the frame's close button.
ended_within "$app" 20 || { echo "the gallery did not end when Cerrar was pressed"; exit 1; }
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || { echo "the gallery ended with status $status"; cat "$work/gallery.err"; exit 1; }
# Read by a screen reader, it still says nothing on standard error.
[ ! -s "$work/gallery.err" ] || { echo "the gallery on the bus printed:"; cat "$work/gallery.err"; exit 1; }
