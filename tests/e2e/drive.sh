#!/usr/bin/env bash
# Runs on the X server in DISPLAY: starts the program in its folder and drives it with
# xdotool. Every wait is for a window to show or go, with a time limit, and every
# call to the X server has its own (xserver.sh), so a slow machine only waits longer
# and a hang fails instead of blocking.
# Usage: drive.sh <program folder> <bill path>
set -euo pipefail

appdir=$1
bill=$2
title='Vostrel Detalization'
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

fail() {
  echo "FAIL: $*" >&2
  # A picture of the screen for the one who reads the failure, when asked for.
  if [ -n "${E2E_SCREENSHOT:-}" ] && command -v import >/dev/null; then
    bounded 30 import -window root "$E2E_SCREENSHOT" || true
  fi
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
  exit 1
}

# Visible windows with the program's title, largest first: the main window,
# then message boxes and menu popups. Popups carry the title only in
# _NET_WM_NAME, which getwindowname reads and "search --name" does not.
titled_windows() {
  local w geometry
  for w in $(xdo_quiet search --onlyvisible --name '' || true); do
    [ "$(xdo_quiet getwindowname "$w" || true)" = "$title" ] || continue
    geometry=$(xdo_quiet getwindowgeometry --shell "$w") || continue
    eval "$geometry"
    echo "$((WIDTH * HEIGHT)) $w"
  done | sort -rn | awk '{print $2}'
}

# The first visible window other than the main one, or nothing.
other_window() {
  titled_windows | grep -vx "$main" | head -1 || true
}

# Waits until a command prints something (at most $1 seconds).
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit)) out
  while [ $SECONDS -lt $end ]; do
    out=$("$@")
    if [ -n "$out" ]; then
      echo "$out"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

splash_visible() { xdo_quiet search --onlyvisible --name '^SplashForm$' || true; }

# "gone" once the file dialog is (xdotool search fails when it finds nothing).
dialog_gone() {
  local status=0
  xdo_quiet search --onlyvisible --name '^Open$' >/dev/null || status=$?
  [ $status -ne 1 ] || echo gone
}

cd "$appdir"
./Vostrel >"$appdir/../program.log" 2>&1 &
pid=$!

# The main window, or the program's end: one that ended before its window showed
# exits 3, so that the caller can tell it from a window that never came.
shown_or_ended() {
  kill -0 "$pid" 2>/dev/null || {
    echo ended
    return
  }
  titled_windows | head -1
}
main=$(wait_for 90 shown_or_ended) || fail "the main window did not show in 90 s"
if [ "$main" = ended ]; then
  echo "FAIL: the program ended before its main window showed" >&2
  exit 3
fi
sleep 1
# An empty folder gives no message at start.
[ -z "$(other_window)" ] || fail "a message showed at start"

# F3, the bill's path into the file dialog, Enter.
xdo windowfocus --sync "$main" || fail "the main window did not take the focus"
xdo key F3 || fail "F3 was not typed"
dialog=$(xdo search --sync --onlyvisible --name '^Open$' | head -1) || fail "the file dialog did not open"
xdo windowfocus --sync "$dialog" || fail "the file dialog did not take the focus"
xdo type --delay 10 "$bill" || fail "the bill's path was not typed"
xdo key Return || fail "Return was not typed"
wait_for 20 dialog_gone >/dev/null || fail "the file dialog did not close"

# Answer every message until none has shown and the progress window has been
# gone for a while: the import has ended.
answered=0
quiet_since=$SECONDS
end=$((SECONDS + 60))
while [ $SECONDS -lt $end ]; do
  box=$(other_window)
  if [ -n "$box" ]; then
    xdo_quiet windowfocus --sync "$box" || true
    xdo key Return || fail "Return was not typed on a message"
    answered=$((answered + 1))
    sleep 0.5
    quiet_since=$SECONDS
    continue
  fi
  if [ -n "$(splash_visible)" ]; then
    quiet_since=$SECONDS
  elif [ $((SECONDS - quiet_since)) -ge 3 ]; then
    break
  fi
  sleep 0.2
done
[ $SECONDS -lt $end ] || fail "the import did not end"
echo "answered $answered messages"
[ "$answered" -ge 2 ] || fail "expected the missing book's and the broken line's messages, got $answered"

# Tick Owner and press "Filtering" (the control panel is laid out at fixed places).
xdo windowfocus --sync "$main" || fail "the main window did not take the focus"
xdo mousemove --window "$main" 610 278 click 1 || fail "Owner was not clicked"
sleep 0.3
xdo mousemove --window "$main" 655 336 click 1 || fail "Filtering was not clicked"
sleep 1
[ -z "$(other_window)" ] || fail "a message showed after filtering"

# File, Exit: the last item of the menu.
xdo mousemove --window "$main" 19 7 click 1 || fail "the File menu was not clicked"
wait_for 10 other_window >/dev/null || fail "the File menu did not open"
xdo key Up Return || fail "Up Return was not typed"
end=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the program did not exit"
wait "$pid" || fail "the program exited with status $?"
echo "the program exited"
