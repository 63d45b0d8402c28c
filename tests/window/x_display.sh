# Sourced by the window tests: a display of their own (Xvfb with openbox), a work folder, and the
# clean-up of both when the test ends. Sets DISPLAY, `work` and `pids` (add background processes
# to it to have them ended too).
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

# On a real display Qt opens D-Bus connections (accessibility, the platform theme) whose state
# its D-Bus thread keeps for the life of the process. Under the sanitizers, leaks are traced
# with the slow unwinder, which walks through Qt's frames, so that such state is known by its
# library (the suppression file names it) instead of by a stack cut short in Qt's core.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"; fi

# Closes the window $2 through the window manager (Alt+F4) and expects the program $1 to end with
# status 0 within 15 s; $3 is its log, shown when it does not.
close_and_expect_exit() {
  local app=$1 window=$2 log=$3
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
  local status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || { echo "the program ended with status $status"; cat "$log"; exit 1; }
}

# Waits up to 10 s until the file $1 has a line matching the extended regex $2, and prints it.
wait_for_line() {
  local line
  for _ in $(seq 100); do
    if line=$(grep -m1 -E "$2" "$1"); then echo "$line"; return 0; fi
    sleep 0.1
  done
  echo "never found '$2' in:" >&2
  cat "$1" >&2
  return 1
}
