#!/usr/bin/env bash
# Smoke test of the real dorvane binary under an X server, driven by xdotool:
#   1. it starts with the main window and the welcome box over it; Enter dismisses the box;
#      "E&xit" in the File menu ends it with status 0;
#   2. a second run ends when the main window is asked to close (the close box of a window
#      manager, sent as WM_DELETE_WINDOW), with status 0.
# Neither run may print a GTK warning.
# Usage: smoke_test.sh DORVANE SEND_WM_DELETE
set -euo pipefail
dorvane=$1
send_wm_delete=$2
# shellcheck source=tests/app/xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

fail() {
  echo "smoke_test: $*" >&2
  exit 1
}

begin_session
[ -n "${DISPLAY:-}" ] || start_xvfb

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

# Starts the application and dismisses the welcome box over the main window; sets main_window.
start_and_dismiss_welcome() {
  "$dorvane" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  dismiss_welcome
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
check_no_gtk_warnings "$work/err.log"

# Run 2: the close box.
start_and_dismiss_welcome
"$send_wm_delete" "$main_window"
status=0
status_of_app || status=$?
[ "$status" -eq 0 ] || fail "closing ended with status $status; stderr: $(grep -v Gtk "$work/err.log")"
check_no_gtk_warnings "$work/err.log"

echo "smoke_test: passed"
