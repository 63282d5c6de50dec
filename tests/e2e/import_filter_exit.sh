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

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps --with-display)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e-XXXXXX")
xvfb=
stop() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
mkdir "$work/app" "$work/bills"
cp "$program" "$work/app/Vostrel"
cp "$data/bills/one-owner.txt" "$work/bills/"

# An X server on a display it picks itself and writes to fd 3 once it takes
# connections, so that tests run side by side never race for one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
end=$((SECONDS + 60))
until grep -q '^[0-9][0-9]*$' "$work/display"; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ $SECONDS -ge $end ]; then
    echo "FAIL: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The program and the key and mouse events, as one script.
export QT_QPA_PLATFORM=xcb
if ! bash "$here/drive.sh" "$work/app" "$work/bills/one-owner.txt"; then
  # What the program said, for the one who reads the failure.
  echo "--- the program's output:" >&2
  cat "$work/program.log" >&2 || true
  ls -la "$work/app" >&2 || true
  exit 1
fi

/usr/bin/python3 "$here/check_files.py" "$work/app" "$work/bills" "$data" "$(dirname "$here")/dbf/walk_mdx.pl"
