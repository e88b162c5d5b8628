#!/usr/bin/env bash
# End-to-end test of the real dorvane binary under an X server, driven by xdotool as a user would:
#   1. the axial Analyze phantom: L, its path typed into the file dialog, "Axial", the range
#      chosen with the arrow keys, the line moved on two slices, saved with Enter;
#   2. the sagittal SCN phantom: the same through "Sagittal", saved with the tool bar's Save MSP.
# Each point file is compared with the text worked out by hand below, and neither run may print
# a GTK warning (the dialogs and spin controls have the room they need).
# Usage: marking_e2e_test.sh DORVANE SAMPLES_DIR
set -euo pipefail
dorvane=$(realpath "$1")
samples=$(realpath "$2")
# shellcheck source=tests/app/xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
keep_work=${DORVANE_E2E_KEEP:-}

fail() {
  echo "marking_e2e_test: $*" >&2
  if [ -n "${DORVANE_E2E_SHOTS:-}" ]; then
    import -window root "$DORVANE_E2E_SHOTS/failure.png" 2>/dev/null || true
  fi
  exit 1
}

begin_session

# The volumes are copied: the point file is written beside the volume, and the Analyze import
# writes tmp.scn in the working directory.
mkdir "$work/volumes"
cp "$samples"/phantom_axial.hdr "$samples"/phantom_axial.img "$samples"/phantom_sagittal.scn \
  "$work/volumes/"

[ -n "${DISPLAY:-}" ] || start_xvfb

# Starts dorvane in the work folder and dismisses the welcome box; sets main_window.
start() {
  (cd "$work" && exec "$dorvane" >"$work/out.log" 2>"$work/err.log") &
  app_pid=$!
  dismiss_welcome
}

# L in the main window, then the path typed into the file dialog's location field.
open_with_l() {
  keys_to "$main_window" l
  local chooser
  chooser=$(window_of "^Choose a file\$") || true
  [ -n "$chooser" ] || fail "L did not show the file dialog"
  keys_to "$chooser" ctrl+l
  xdotool type --delay 20 "$1"
  # The location field completes as it is typed; a Return pressed while the completion is busy
  # is taken by it, so the dialog is given a moment first.
  sleep 0.5
  xdotool key Return
  wait_gone "$chooser" "the file dialog"
}

# Prints "Down" n times.
downs() {
  local i
  for ((i = 0; i < $1; i++)); do printf 'Down '; done
}

# Picks a line in the orientation dialog: Down presses from the preselected first choice.
choose_orientation() {
  local dialog
  dialog=$(window_of "^Step\$") || true
  [ -n "$dialog" ] || fail "no orientation dialog"
  # shellcheck disable=SC2046
  keys_to "$dialog" $(downs "$1") Return
  wait_gone "$dialog" "the orientation dialog"
}

# Range dialog: Down presses for the first row, Enter, Down presses for the last row, Enter.
choose_range() {
  local dialog
  dialog=$(window_of "^Step 3: Select range to be marked\$") || true
  [ -n "$dialog" ] || fail "no range dialog"
  # shellcheck disable=SC2046
  keys_to "$dialog" $(downs "$1") Return $(downs "$2") Return
  wait_gone "$dialog" "the range dialog"
}

# Run 1. The axial phantom is 112 x 128 x 80 as read; re-sliced, the marked volume has
# xsize 128, ysize 80, zsize 112: slices of 112 columns and 128 rows, 80 y values.
# Range dialog: rows start at 80/4 = 20 and 80/2 = 40; 5 Down give 30, 10 Down give 60.
# 5 slices over 31 rows (q = 6.2): y = 30, 36, 42, 48, 54. Lines start at column 112/2-1 = 55.
# Slice 1: a a a x x -> upper 52, lower 57. Slice 2: S S S S z -> upper 59, lower 54.
# Axial form: x = 112 - col - 1, y = row (0 or 127), z = 80 - slice - 1.
start
open_with_l "$work/volumes/phantom_axial.hdr"
choose_orientation 1
choose_range 5 10
keys_to "$main_window" a a a x x Right shift+s shift+s shift+s shift+s z Return
dismiss_saved_box
tab=$'\t'
check_file "$work/volumes/phantom_axial_msp.txt" "5
59.000000 0.000000 49.000000 $tab 54.000000 127.000000 49.000000
52.000000 0.000000 43.000000 $tab 57.000000 127.000000 43.000000
56.000000 0.000000 37.000000 $tab 56.000000 127.000000 37.000000
56.000000 0.000000 31.000000 $tab 56.000000 127.000000 31.000000
56.000000 0.000000 25.000000 $tab 56.000000 127.000000 25.000000
"
[ -e "$work/tmp.scn" ] && fail "the Analyze import left tmp.scn behind"
exit_app

# Run 2. The sagittal phantom is 128 x 128 x 96: slices of 96 columns and 128 rows, 128 y values.
# Range dialog: rows start at 32 and 64; 4 Down give 40, 8 Down give 80.
# 5 slices over 41 rows (q = 8.2): y = 40, 48, 56, 64, 72. Lines start at column 96/2-1 = 47.
# Slice 1: s s Z Z Z -> upper 49, lower 44. Slice 3: a x -> upper 46, lower 48; then back to
# slice 2, untouched. Sagittal form: x = row (0 or 127), y = slice, z = col.
start
open_with_l "$work/volumes/phantom_sagittal.scn"
choose_orientation 0
choose_range 4 8
keys_to "$main_window" s s shift+z shift+z shift+z Right Right a x Left
# The tool bar's second tool, Save MSP: 32-pixel tools below the menu bar.
xdotool mousemove --window "$main_window" 70 50 click 1
dismiss_saved_box
check_file "$work/volumes/phantom_sagittal_msp.txt" "5
0.000000 40.000000 49.000000 $tab 127.000000 40.000000 44.000000
0.000000 48.000000 47.000000 $tab 127.000000 48.000000 47.000000
0.000000 56.000000 46.000000 $tab 127.000000 56.000000 48.000000
0.000000 64.000000 47.000000 $tab 127.000000 64.000000 47.000000
0.000000 72.000000 47.000000 $tab 127.000000 72.000000 47.000000
"
exit_app

echo "marking_e2e_test: passed"
