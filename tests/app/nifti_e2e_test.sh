#!/usr/bin/env bash
# End-to-end test of the real dorvane binary opening a gzipped NIfTI volume named on its command
# line, under an X server, driven by xdotool as a user would: the welcome box, then straight to
# the range dialog (the header knows the orientation, so no question), the line moved on two
# slices with the keys, saved with Enter. The point file is compared with the text worked out by
# hand below.
# Usage: nifti_e2e_test.sh DORVANE SAMPLES_DIR
set -euo pipefail
dorvane=$(realpath "$1")
samples=$(realpath "$2")
# shellcheck source=tests/app/xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
keep_work=${DORVANE_E2E_KEEP:-}

fail() {
  echo "nifti_e2e_test: $*" >&2
  exit 1
}

begin_session
mkdir "$work/volumes"
cp "$samples"/phantom_head.nii.gz "$work/volumes/"
[ -n "${DISPLAY:-}" ] || start_xvfb

# A path relative to the working folder, as typed in a terminal.
(cd "$work" && exec "$dorvane" volumes/phantom_head.nii.gz >"$work/out.log" 2>"$work/err.log") &
app_pid=$!
dismiss_welcome

# The phantom is stored 120 x 136 x 90, x to the left, y to the back, z up: marked as axial
# sections of 120 columns (col = 119 - x) and 136 rows (row = y), 90 slices (slice = 89 - z).
# Range dialog: rows start at 90/4 = 22 and 90/2 = 45, two per Down; 4 Down give 30, 8 give 61.
# 5 slices over 32 rows (q = 6.4): 30, 36, 42, 49, 55. Lines start at column 120/2-1 = 59.
# Slice 1: a a a x x -> upper 56, lower 61. Slice 2: S S S S z -> upper 63, lower 58.
range=$(window_of "^Step 3: Select range to be marked\$") || true
[ -n "$range" ] || fail "no range dialog after the welcome box"
if xdotool search --all --onlyvisible --pid "$app_pid" --name "^Step\$" >/dev/null 2>&1; then
  fail "the orientation question was asked for a volume whose header knows it"
fi
keys_to "$range" Down Down Down Down Return Down Down Down Down Down Down Down Down Return
wait_gone "$range" "the range dialog"
keys_to "$main_window" a a a x x Right shift+s shift+s shift+s shift+s z Return
dismiss_saved_box

tab=$'\t'
check_file "$work/volumes/phantom_head_msp.txt" "5
63.000000 0.000000 59.000000 $tab 58.000000 135.000000 59.000000
56.000000 0.000000 53.000000 $tab 61.000000 135.000000 53.000000
60.000000 0.000000 47.000000 $tab 60.000000 135.000000 47.000000
60.000000 0.000000 40.000000 $tab 60.000000 135.000000 40.000000
60.000000 0.000000 34.000000 $tab 60.000000 135.000000 34.000000
"
exit_app
echo "nifti_e2e_test: passed"
