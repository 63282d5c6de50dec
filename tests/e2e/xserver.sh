# shellcheck shell=bash
# The calls of the end-to-end scripts that wait on the X server, each with a deadline:
# a server that takes a client and never answers fails the step, saying what it
# waited for, instead of holding the test until ctest ends it. Sourced.

# Passes on a command's status, saying so when the command was ended at its deadline.
said_if_ended() {
  local status=$1 limit=$2
  shift 2
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "no answer from '$*' on ${DISPLAY:-no display} in $limit s" >&2
  fi
  return "$status"
}

# Runs a command for at most $1 seconds.
bounded() {
  local limit=$1 status=0
  shift
  timeout -k 2 "$limit" "$@" || status=$?
  said_if_ended $status "$limit" "$@"
}

# xdotool, at most 20 s a call (a --sync wait included).
xdo() { bounded 20 xdotool "$@"; }

# As xdo, without xdotool's own complaints (about a window that went meanwhile).
xdo_quiet() {
  local status=0
  timeout -k 2 20 xdotool "$@" 2>/dev/null || status=$?
  said_if_ended $status 20 xdotool "$@"
}

# True once a client on DISPLAY finds a screen of "$1" ("width height") within $2
# seconds; else false, having said what it waited for and what it saw last.
screen_answers() {
  local want=$1 limit=$2 seen='' left status
  local end=$((SECONDS + limit))
  while left=$((end - SECONDS)) && [ $left -gt 0 ]; do
    status=0
    seen=$(timeout -k 2 "$left" xdotool getdisplaygeometry 2>&1) || status=$?
    [ $status -ne 124 ] && [ $status -ne 137 ] || seen="no answer to a client's setup"
    [ "$seen" != "$want" ] || return 0
    sleep 0.2
  done
  echo "no client found a $want screen on ${DISPLAY:-no display} in $limit s (last: ${seen:-nothing})" >&2
  return 1
}
