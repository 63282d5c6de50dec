#!/usr/bin/env bash
# The end-to-end test's start-up check on a display whose "server" takes a client
# and never answers: the check must fail within its deadline, naming the display and
# what it waited for, rather than hold the test until ctest ends it.
# Exits 77 (skipped) when xdotool is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if ! command -v xdotool >/dev/null; then
  echo "SKIP: xdotool is not installed (scripts/deps --with-display)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-startup-check-XXXXXX")
fake=
stop() {
  if [ -n "$fake" ]; then
    kill "$fake" 2>/dev/null || true
    wait "$fake" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT

# A display of its own in the abstract namespace, where a client looks first, far
# above the numbers the X servers pick: it listens, and no one answers.
/usr/bin/python3 - "$work/display" <<'EOF' &
import os, socket, sys, time
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
for number in range(4000, 5000):
    try:
        listener.bind("\0/tmp/.X11-unix/X%d" % number)
        break
    except OSError:
        continue
else:
    sys.exit("no free display number")
listener.listen(4)
with open(sys.argv[1] + ".new", "w") as out:
    out.write(str(number))
os.rename(sys.argv[1] + ".new", sys.argv[1])
time.sleep(300)
EOF
fake=$!
end=$((SECONDS + 10))
until [ -s "$work/display" ]; do
  if ! kill -0 "$fake" 2>/dev/null || [ $SECONDS -ge $end ]; then
    echo "FAIL: the fake server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The check's deadline is 3 s; past 20 it would hang.
status=0
# shellcheck disable=SC2016  # the inner shell expands it
timeout -k 2 20 bash -c 'source "$1"; screen_answers "1280 1024" 3' _ "$here/xserver.sh" 2>"$work/said" || status=$?
said=$(cat "$work/said")
echo "the check said: $said"
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
  echo "FAIL: the check did not return in 20 s" >&2
  exit 1
fi
[ $status -ne 0 ] || {
  echo "FAIL: the check passed on a server that never answers" >&2
  exit 1
}
for words in "$DISPLAY " "in 3 s" "setup"; do
  case $said in
    *"$words"*) ;;
    *)
      echo "FAIL: the message does not say '$words'" >&2
      exit 1
      ;;
  esac
done
echo "the check failed in time and said what it waited for"
