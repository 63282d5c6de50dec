#!/usr/bin/env bash
# End to end on a real X server: the program binary starts in an empty folder,
# imports a bill through F3 and its file dialog, answers the messages, filters
# by owner, exits through the File menu; then its files are checked.
# Usage: import_filter_exit.sh <program> <tests/data folder>
# Exits 77 (skipped) when Xvfb or xdotool is missing. With E2E_SCREENSHOT
# set to a .png path, a failing step leaves a picture of the screen there.
set -euo pipefail

program=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/xserver.sh
source "$here/xserver.sh"

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps --with-display)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e-XXXXXX")
xvfb=
stop() {
  [ -z "$xvfb" ] || stop_server
  rm -rf "$work"
}
trap stop EXIT
mkdir "$work/app" "$work/bills"
cp "$program" "$work/app/Vostrel"
cp "$data/bills/one-owner.txt" "$work/bills/"

# An X server on a display it picks itself and writes to fd 3 once it takes
# connections, so that tests run side by side never race for one. It counts as
# started only once a client has reached it and found its screen, and a server
# that never gets there is replaced.
start_server() {
  local end=$((SECONDS + 30))
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  until grep -q '^[0-9][0-9]*$' "$work/display"; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
      echo "Xvfb ended before it wrote its display number" >&2
      return 1
    fi
    if [ $SECONDS -ge $end ]; then
      echo "Xvfb wrote no display number in 30 s" >&2
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  screen_answers "1280 1024" 30
}

# A server that does not end on its own within 10 s is ended.
stop_server() {
  local end=$((SECONDS + 10))
  kill "$xvfb" 2>/dev/null || true
  while kill -0 "$xvfb" 2>/dev/null && [ $SECONDS -lt $end ]; do
    sleep 0.1
  done
  ! kill -0 "$xvfb" 2>/dev/null || kill -KILL "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

# What the X side looked like, for the one who reads a failure.
describe_server() {
  echo "--- the X server (${DISPLAY:-no display}):" >&2
  if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then echo "running" >&2; else echo "not running" >&2; fi
  echo "a client now sees the screen as: $(bounded 10 xdotool getdisplaygeometry 2>&1 || true)" >&2
  ls -la /tmp/.X11-unix >&2 2>/dev/null || true
  cat "$work/xvfb.log" >&2 || true
}

# The program and the key and mouse events, as one script. A program that could
# not reach the server it was given says so and runs once more on a new one: the
# test is of the program, not of the machine's X sockets.
export QT_QPA_PLATFORM=xcb
for attempt in 1 2; do
  servers=0
  until start_server; do
    servers=$((servers + 1))
    describe_server
    stop_server
    if [ $servers -ge 3 ]; then
      echo "FAIL: Xvfb did not start" >&2
      exit 1
    fi
  done
  status=0
  bash "$here/drive.sh" "$work/app" "$work/bills/one-owner.txt" || status=$?
  [ $status -ne 0 ] || break
  # What the program said, for the one who reads the failure.
  echo "--- the program's output:" >&2
  cat "$work/program.log" >&2 || true
  describe_server
  ls -la "$work/app" >&2 || true
  if [ $status -eq 3 ] && [ $attempt -eq 1 ] && grep -q 'could not connect to display' "$work/program.log"; then
    echo "--- once more on a new X server" >&2
    stop_server
    find "$work/app" -mindepth 1 ! -name Vostrel -delete
    continue
  fi
  exit 1
done

/usr/bin/python3 "$here/check_files.py" "$work/app" "$work/bills" "$data" "$(dirname "$here")/dbf/walk_mdx.pl"
