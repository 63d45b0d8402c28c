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

# Prints ":N" for the first display number from $1 to $2 whose socket is free.
free_display() {
  local n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then echo ":$n"; return 0; fi
  done
  echo "no free X display number"
  return 1
}

# Starts Xvfb on the display $1 (its log in $2) and makes it DISPLAY once it answers. Another
# test run may take the same free number at the same moment; the server that loses exits, so the
# display counts as ours only once our own server has written its number (-displayfd), which it
# does when it is ready, and the next free number is tried otherwise.
start_xvfb() {
  local display=$1 pid ready n
  for _ in $(seq 10); do
    ready="$work/xvfb-ready.${display#:}"
    Xvfb "$display" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ready" >"$2" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      if [ -s "$ready" ]; then
        pids+=("$pid")
        export DISPLAY=$display
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    n=${display#:}
    display=$(free_display $((n + 1)) $((n + 50))) || break
  done
  echo "Xvfb did not start (see $2)"
  exit 1
}

# Waits up to $2 seconds for the process $1 to end; fails when it is still running then.
ended_within() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

# A display of our own.
display=$(free_display 90 140) || { echo "$display"; exit 1; }
start_xvfb "$display" "$work/xvfb.log"
# Windows are managed (xdotool activates them, Alt+F4 closes them) once openbox has started, when
# it runs its --startup command; on a loaded machine that can take seconds.
openbox --startup "touch '$work/openbox.ready'" >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -e "$work/openbox.ready" ] && break; sleep 0.1; done
[ -e "$work/openbox.ready" ] || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
unset QT_QPA_PLATFORM

# On a real display Qt opens D-Bus connections (accessibility, the platform theme) whose state
# its D-Bus thread keeps for the life of the process. Under the sanitizers, leaks are traced
# with the slow unwinder, which walks through Qt's frames, so that such state is known by its
# library (the suppression file names it) instead of by a stack cut short in Qt's core.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"; fi

# Prints the ids of the visible windows that `xdotool search` finds with the arguments given,
# none when it finds none. A search dies on an X error when a window that it walks through goes
# meanwhile (a tip that closes, a helper window of Qt's, a program that ends): it is run again.
# Status 1 when no search got through.
visible_windows() {
  local ids
  for _ in $(seq 50); do
    ids=$(xdotool search --onlyvisible "$@" 2>"$work/search.err") || true
    grep -q 'X Error' "$work/search.err" || { [ -z "$ids" ] || echo "$ids"; return 0; }
  done
  return 1
}

# Prints the id of the first visible window that `xdotool search` finds with the arguments
# given after $1, once one shows (within $1 seconds); nothing and status 1 when none does.
await_window() {
  local seconds=$1 ids
  shift
  for _ in $(seq $((seconds * 10))); do
    ids=$(visible_windows "$@") || true
    [ -n "$ids" ] && { head -n 1 <<<"$ids"; return 0; }
    sleep 0.1
  done
  return 1
}

# Closes the window $2 through the window manager (Alt+F4) and expects the program $1 to end with
# status 0 within 15 s; $3 is its log, shown when it does not.
close_and_expect_exit() {
  local app=$1 window=$2 log=$3
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
  if ! ended_within "$app" 15; then
    if xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; then
      echo "the window stayed open after Alt+F4"
    else
      echo "the program did not end when its window closed"
    fi
    cat "$log"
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
