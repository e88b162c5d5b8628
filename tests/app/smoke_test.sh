#!/usr/bin/env bash
# Smoke test of the real dorvane binary under an X server, driven by xdotool:
#   1. it starts with the main window and the welcome box over it; Enter dismisses the box;
#      "E&xit" in the File menu ends it with status 0;
#   2. a second run ends when the main window is asked to close (the close box of a window
#      manager, sent as WM_DELETE_WINDOW), with status 0.
# Usage: smoke_test.sh DORVANE SEND_WM_DELETE
set -euo pipefail
dorvane=$1
send_wm_delete=$2
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "smoke_test: $*" >&2
  exit 1
}

if [ -z "${DISPLAY:-}" ]; then
  # The server writes the display number it picked to descriptor 3 once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
fi

# Prints the id of this run's visible window with exactly this title, waiting up to 30 s.
window_of() {
  timeout 30 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name "^$1\$" |
    head -n1
}

# Waits up to 30 s for the application to end and returns its exit status.
status_of_app() {
  for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "dorvane did not end"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  return "$status"
}

# Starts the application, checks the welcome box over the main window and dismisses it with
# Enter. Leaves the main window's id in main_window.
start_and_dismiss_welcome() {
  "$dorvane" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  local welcome
  welcome=$(window_of "Welcome to Dorvane") || true
  [ -n "$welcome" ] || fail "no welcome box"
  main_window=$(window_of "Dorvane") || true
  [ -n "$main_window" ] || fail "the main window is not shown under the welcome box"
  xdotool windowfocus --sync "$welcome" key Return
  for _ in $(seq 100); do
    xdotool search --all --onlyvisible --pid "$app_pid" --name "^Welcome to Dorvane\$" \
      >/dev/null || break
    sleep 0.1
  done
  xdotool search --all --onlyvisible --pid "$app_pid" --name "^Welcome to Dorvane\$" \
    >/dev/null && fail "Enter did not dismiss the welcome box"
  return 0
}

# Run 1: Exit through the File menu, by its mnemonics.
start_and_dismiss_welcome
xdotool windowfocus --sync "$main_window"
xdotool key alt+f
sleep 0.5
xdotool key x
status=0
status_of_app || status=$?
[ "$status" -eq 0 ] || fail "Exit ended with status $status; stderr: $(grep -v Gtk "$work/err.log")"

# Run 2: the close box.
start_and_dismiss_welcome
"$send_wm_delete" "$main_window"
status=0
status_of_app || status=$?
[ "$status" -eq 0 ] || fail "closing ended with status $status; stderr: $(grep -v Gtk "$work/err.log")"

echo "smoke_test: passed"
