#!/usr/bin/env bash
# Makes the two pictures of the study walkthrough in the README from the sample study, the way a
# rater gets there: rater A marks sub-01 and sub-02 in the real window (keys sent with xdotool),
# `dorvane-msp propose` writes a proposal of every volume to derivatives/dorvane-proposal,
# `dorvane-msp agree` measures truth, A and the proposal against each other, and proposals go to
# A's own folder (sub-01 and sub-02 kept), where A corrects that of sub-03. It makes
#   docs/study_window.png     the study window on reopening (two marked, two proposal only)
#   docs/agreement_table.png  the agree command and its output in a terminal (xterm)
# and prints each command-line step with its output, as the README shows them. The study is
# copied to /tmp/dorvane-study first, so that no build path of this machine shows; the copy is
# left there to look at.
# xterm is installed with apt-get when missing (only this script needs it).
# Usage: scripts/study_screenshots.sh [BUILD_DIR]   (default build; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
study=/tmp/dorvane-study
docs=$PWD/docs
# shellcheck source=tests/app/xvfb_session.sh
source tests/app/xvfb_session.sh

fail() {
  echo "study_screenshots: $*" >&2
  exit 1
}

dorvane=$build/app/dorvane
[ -x "$dorvane" ] || fail "no $dorvane; build it first"
[ -x "$build/msp/dorvane-msp" ] || fail "no $build/msp/dorvane-msp; build it first"
[ -f "$build/samples/study/dataset_description.json" ] || fail "no sample study in $build/samples"
if ! command -v xterm >/dev/null; then
  echo "study_screenshots: installing xterm" >&2
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y --no-install-recommends xterm >/dev/null
  else sudo apt-get install -y --no-install-recommends xterm >/dev/null; fi
fi
export PATH=$build/msp:$PATH

begin_session
start_xvfb
rm -rf "$study"
cp -r "$build/samples/study" "$study"
cd "$study"

# Starts dorvane on the study as rater A and dismisses the welcome box; sets study_window.
start_study() {
  "$dorvane" --study "$study" --rater A >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  dismiss_welcome
  study_window=$(window_of "^Study - $study\$") || true
  [ -n "$study_window" ] || fail "no study window"
}

# Takes the range dialog's first and last row as offered.
take_range() {
  local range
  range=$(window_of '^Step 3: Select range to be marked$') || true
  [ -n "$range" ] || fail "no range dialog"
  keys_to "$range" Return Return
  wait_gone "$range" "the range dialog"
  sleep 0.5
}

start_study
# sub-01: Return in the list opens it; G puts the lines on the proposal, S moves the first
# slice's upper end point one column right, Enter saves.
keys_to "$study_window" Return
take_range
keys_to "$main_window" g s Return
dismiss_saved_box
# sub-02: N opens it; a slip (Z on the second slice) undone with Ctrl+Z before Enter.
keys_to "$main_window" n
take_range
keys_to "$main_window" g Right z ctrl+z x Return
dismiss_saved_box
exit_app
echo "--- \$ find derivatives/dorvane-A -type f | sort"
find derivatives/dorvane-A -type f | sort
echo "--- \$ cat derivatives/dorvane-A/sub-01/anat/sub-01_T1w_msp.json"
cat derivatives/dorvane-A/sub-01/anat/sub-01_T1w_msp.json

echo "--- \$ dorvane-msp propose sub-*/anat/*_T1w.nii.gz --out derivatives/dorvane-proposal | grep written"
dorvane-msp propose sub-*/anat/*_T1w.nii.gz --out derivatives/dorvane-proposal | grep written
agree="dorvane-msp agree derivatives/dorvane-truth derivatives/dorvane-A derivatives/dorvane-proposal"
echo "--- \$ $agree"
$agree | tee "$work/agree.txt"
# A's own proposals: sub-01 and sub-02, marked by hand, are kept (status 5).
echo "--- \$ dorvane-msp propose sub-*/anat/*_T1w.nii.gz --out derivatives/dorvane-A 2>&1 | grep -v '^ '"
status=0
dorvane-msp propose sub-*/anat/*_T1w.nii.gz --out derivatives/dorvane-A >"$work/own.txt" 2>&1 ||
  status=$?
grep -v '^ ' "$work/own.txt"
[ "$status" -eq 5 ] || fail "propose into A's folder ended with status $status, not 5"

start_study
sleep 1
eval "$(xdotool getwindowgeometry --shell "$study_window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$docs/study_window.png"
echo "study_screenshots: wrote docs/study_window.png (${WIDTH}x${HEIGHT})"
# N opens sub-03, the first volume not marked; its proposal is offered as saved marks, corrected
# (A on the first slice) and saved as A's own.
keys_to "$main_window" n
box=$(window_of '^Saved Marks$') || true
[ -n "$box" ] || fail "no Saved Marks question for the proposal"
keys_to "$box" Return
wait_gone "$box" "the Saved Marks question"
sleep 0.5
keys_to "$main_window" a Return
dismiss_saved_box
exit_app
grep -q '"Proposal": false' derivatives/dorvane-A/sub-03/anat/sub-03_T1w_msp.json ||
  fail "the corrected proposal of sub-03 is not saved as A's own"

# The agreement in a terminal: the command as typed, then its output.
lines=$(($(wc -l <"$work/agree.txt") + 2))
xterm -geometry "112x${lines}+0+0" -fa "DejaVu Sans Mono" -fs 10 -bg white -fg black \
  -title "agree" -e bash -c "printf '\\e[?25l%s\n' '\$ $agree'; cat '$work/agree.txt'; sleep 600" &
xterm_pid=$!
terminal=$(timeout 30 xdotool search --sync --onlyvisible --pid "$xterm_pid" --name '^agree$' | head -n1)
[ -n "$terminal" ] || fail "no terminal window"
sleep 1
import -window "$terminal" "$docs/agreement_table.png"
kill "$xterm_pid"
echo "study_screenshots: wrote docs/agreement_table.png"

echo "--- \$ grep Proposal derivatives/dorvane-A/sub-0*/anat/*.json"
grep Proposal derivatives/dorvane-A/sub-0*/anat/*.json
