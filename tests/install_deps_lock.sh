#!/usr/bin/env bash
# scripts/install-deps against a stand-in package manager whose lock another process holds: it
# waits and says so once, then installs once the lock is free; and when the lock is never freed
# it gives up with the package manager's error and its own. No package is installed for real.
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"

# Nothing is installed yet, sudo runs the command as it is, and apt-get finds the lock held for
# its first LOCKED tries (all of them when LOCKED is "always").
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
tries=$(cat "$STATE" 2>/dev/null || echo 0)
tries=$((tries + 1))
echo "$tries" >"$STATE"
if [ "$LOCKED" = always ] || [ "$tries" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt)" >&2
  exit 100
fi
echo "apt-get $*" >>"$CALLS"
STUB
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" STATE="$work/tries" CALLS="$work/calls" LUSTRIN_LOCK_POLL=0.1

fail() {
  echo "install-deps lock test: $1" >&2
  printf '%s\n' "$2" >&2
  exit 1
}

output=$(LOCKED=2 LUSTRIN_LOCK_WAIT=30 bash "$source_dir/scripts/install-deps" 2>&1) ||
  fail "it failed although the lock was freed" "$output"
[ "$(grep -c 'holds the apt/dpkg lock; waiting' <<<"$output")" -eq 1 ] ||
  fail "it did not say once that it waits" "$output"
grep -q '^apt-get update' "$CALLS" && grep -q '^apt-get install -y -qq build-essential' "$CALLS" ||
  fail "it did not update and install after the wait" "$(cat "$CALLS" 2>/dev/null)"

rm -f "$STATE" "$CALLS"
if output=$(LOCKED=always LUSTRIN_LOCK_WAIT=1 bash "$source_dir/scripts/install-deps" 2>&1); then
  fail "it succeeded although the lock was never freed" "$output"
fi
grep -q 'Could not get lock' <<<"$output" && grep -q 'still held after 1 s; giving up' <<<"$output" ||
  fail "it did not give up with both errors" "$output"
[ ! -e "$CALLS" ] || fail "it ran apt-get without the lock" "$(cat "$CALLS")"
echo "install-deps waits for the lock and gives up in time"
