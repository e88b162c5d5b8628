#!/usr/bin/env bash
# Two real dorvane processes of one rater on one study volume, under an X server, driven by
# xdotool: the first opens the volume with N; the second, asked for the same volume, shows the
# "Volume In Use" box, whose default (Enter) opens nothing; once the first is killed with kill -9,
# the second takes the gone process's lock over and opens the volume without a word.
# Usage: study_lock_e2e_test.sh DORVANE SAMPLES_DIR
set -euo pipefail
dorvane=$(realpath "$1")
samples=$(realpath "$2")
# shellcheck source=tests/app/xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
keep_work=${DORVANE_E2E_KEEP:-}

fail() {
  echo "study_lock_e2e_test: $*" >&2
  [ -n "${first_pid:-}" ] && kill "$first_pid" 2>/dev/null
  exit 1
}

begin_session
mkdir -p "$work/study"
cp "$samples"/phantom_head.nii.gz "$work/study/"
[ -n "${DISPLAY:-}" ] || start_xvfb
locks="$work/study/derivatives/dorvane-alice/.locks"

# Starts a window on the study as alice and opens its first volume with N; sets app_pid and
# main_window.
start_window() {
  "$dorvane" --study "$work/study" --rater alice >>"$work/out.log" 2>>"$work/err.log" &
  app_pid=$!
  dismiss_welcome
  window_of "^Study - " >/dev/null || fail "no study list"
}

open_with_n() {
  keys_to "$main_window" n
  local range
  range=$(window_of "^Step 3: Select range to be marked\$") || true
  [ -n "$range" ] || fail "no range dialog after N"
  keys_to "$range" Return Return
  wait_gone "$range" "the range dialog"
}

start_window
first_pid=$app_pid
open_with_n
grep -qx "process $first_pid" "$locks"/*.lock || fail "the first window holds no lock"

start_window
keys_to "$main_window" n
box=$(window_of "^Volume In Use\$") || true
[ -n "$box" ] || fail "the second window did not say the volume is in use"
keys_to "$box" Return
wait_gone "$box" "the Volume In Use box"
sleep 0.5
if xdotool search --all --onlyvisible --pid "$app_pid" --name "^Step 3" >/dev/null 2>&1; then
  fail "Enter on the Volume In Use box opened the volume"
fi
grep -qx "process $first_pid" "$locks"/*.lock || fail "the first window's lock was touched"

kill -9 "$first_pid"
wait "$first_pid" 2>/dev/null || true
first_pid=""
open_with_n
grep -qx "process $app_pid" "$locks"/*.lock || fail "the gone window's lock was not taken over"
exit_app
[ -z "$(ls -A "$locks")" ] || fail "the lock outlived its window: $(ls -A "$locks")"
echo "study_lock_e2e_test: passed"
