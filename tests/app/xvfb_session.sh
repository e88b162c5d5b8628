# shellcheck shell=bash
# Sourced by the scripts that drive the real dorvane binary under an X server with xdotool.
# The sourcing script defines fail MESSAGE (it must exit), calls begin_session, starts the
# application in the background and puts its pid in app_pid.

# A scratch folder in `work`, removed at exit unless keep_work is set; the X server and the
# application, ended at exit if still running.
begin_session() {
  export NO_AT_BRIDGE=1 GDK_BACKEND=x11
  work=$(mktemp -d)
  # The window's remembered size and place stay in this run's folder.
  export XDG_CONFIG_HOME="$work/config"
  # Unsaved marks kept against a crash too.
  export XDG_STATE_HOME="$work/state"
  xvfb_pid=""
  app_pid=""
  trap end_session EXIT
}

end_session() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${keep_work:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}

# A private Xvfb, waited for up to 10 s; DISPLAY points at it.
start_xvfb() {
  # The server writes the display number it picked to descriptor 3 once it accepts clients.
  # -noreset: without it the server resets when its last client leaves, and a program started
  # at that moment is refused ("Unable to initialize GTK+").
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Prints the id of this run's visible window whose title matches the pattern, waiting up to 30 s.
# GTK message boxes have no title: "^$" finds them.
window_of() {
  timeout 30 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name "$1" | head -n1
}

# Waits up to 10 s for the window to be unmapped.
wait_gone() {
  for _ in $(seq 100); do
    xdotool getwindowgeometry "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable" || return 0
    sleep 0.1
  done
  fail "$2 did not close"
}

# Gives the window the input focus (there is no window manager to do it) and presses the keys.
keys_to() {
  local window=$1
  shift
  timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus window $window"
  xdotool key --delay 40 "$@"
}

# Checks the welcome box over the main window and dismisses it with Enter; sets main_window.
dismiss_welcome() {
  local welcome
  welcome=$(window_of "^Welcome to Dorvane\$") || true
  [ -n "$welcome" ] || fail "no welcome box"
  main_window=$(window_of "^Dorvane\$") || true
  [ -n "$main_window" ] || fail "the main window is not shown under the welcome box"
  keys_to "$welcome" Return
  wait_gone "$welcome" "the welcome box"
}

# Answers the "File Saved Succesfully" box.
dismiss_saved_box() {
  local box
  box=$(window_of "^\$") || true
  [ -n "$box" ] || fail "no box after the save"
  keys_to "$box" Return
  wait_gone "$box" "the saved box"
}

# Checks that the point file (first argument) holds exactly the text given (second argument).
check_file() {
  [ -f "$1" ] || fail "no point file $1 ($(ls "$(dirname "$1")"))"
  diff <(printf '%s' "$2") "$1" || fail "$1 differs from the expected text"
}

# Exits through the File menu of main_window: the process must end with status 0, without a
# GTK warning in its standard error ($work/err.log).
exit_app() {
  keys_to "$main_window" alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "Exit ended with status $status"
  check_no_gtk_warnings "$work/err.log"
}

# Fails if the application's standard error (the file given) holds a GTK warning or critical,
# which GTK prints when a control is given less room than it needs to draw.
check_no_gtk_warnings() {
  if grep -E "Gtk-(CRITICAL|WARNING)" "$1" >&2; then
    fail "GTK printed the warnings above"
  fi
}
