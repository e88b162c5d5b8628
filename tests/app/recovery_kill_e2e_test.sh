#!/usr/bin/env bash
# Unsaved marks through kill -9 of the real dorvane binary, under an X server, driven by xdotool
# as a user would:
#   1. a volume marked with real keys, the program killed a second later, started again: the box
#      offers the kept marks, Enter restores them and Enter saves them, to the very bytes a save
#      before the kill would have written (those of nifti_e2e_test.sh for the same keys);
#   2. twenty runs killed at moments drawn from a fixed seed, after keys, sometimes after a save:
#      the state folder never holds a torn kept file or anything else, after a save it holds
#      nothing, and the next run offers kept marks only when some were kept.
# Usage: recovery_kill_e2e_test.sh DORVANE SAMPLES_DIR
set -euo pipefail
dorvane=$(realpath "$1")
samples=$(realpath "$2")
# shellcheck source=tests/app/xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
keep_work=${DORVANE_E2E_KEEP:-}

fail() {
  echo "recovery_kill_e2e_test: $*" >&2
  exit 1
}

begin_session
mkdir "$work/volumes"
cp "$samples"/phantom_head.nii.gz "$work/volumes/"
[ -n "${DISPLAY:-}" ] || start_xvfb
state="$XDG_STATE_HOME/dorvane"
point_file="$work/volumes/phantom_head_msp.txt"

start_app() {
  (cd "$work" && exec "$dorvane" volumes/phantom_head.nii.gz >>"$work/out.log" 2>>"$work/err.log") &
  app_pid=$!
  dismiss_welcome
}

kill_app() {
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# The kept file, or "" when there is none.
kept_file() {
  find "$state" -maxdepth 1 -name 'recovery-*.txt' 2>/dev/null | head -n1
}

# The state folder holds at most the one kept file, and that one whole: its first line, then as
# many lines of marks as its count says, then "end" and a line break.
check_state() {
  local files
  files=$(ls -A "$state" 2>/dev/null || true)
  [ -z "$files" ] && return 0
  [ "$(printf '%s\n' "$files" | wc -l)" -eq 1 ] || fail "the state folder holds: $files"
  [[ $files == recovery-*.txt ]] || fail "the state folder holds $files"
  local kept="$state/$files"
  [ "$(tail -c 1 "$kept" | od -An -c | tr -d ' ')" = '\n' ] || fail "torn kept file: $(cat "$kept")"
  awk 'NR == 1 && $0 != "Dorvane recovery 1" { bad = 1 }
       NR == 7 { count = $1 }
       { last = $0; lines = NR }
       END { exit (bad || last != "end" || lines != 8 + count) }' "$kept" ||
    fail "torn kept file: $(cat "$kept")"
}

# Answers with Enter the one box the open shows: "Unsaved Marks Found" while marks are kept, else
# the question about the saved marks; saved marks are never offered as unsaved ones.
answer_open_box() {
  local box title="^(|Saved Marks)\$"
  [ -n "$(kept_file)" ] && title="^Unsaved Marks Found\$"
  box=$(window_of "$title") || true
  [ -n "$box" ] || fail "no box matching $title about earlier marks"
  if xdotool search --all --onlyvisible --pid "$app_pid" --name "^Unsaved Marks Found\$" \
    >/dev/null 2>&1 && [ -z "$(kept_file)" ]; then
    fail "saved marks offered as unsaved ones"
  fi
  keys_to "$box" Return
  wait_gone "$box" "the box about earlier marks"
}

# 1. The keys of nifti_e2e_test.sh, then a kill once they are kept.
start_app
range=$(window_of "^Step 3: Select range to be marked\$") || true
[ -n "$range" ] || fail "no range dialog after the welcome box"
keys_to "$range" Down Down Down Down Return Down Down Down Down Down Down Down Down Return
wait_gone "$range" "the range dialog"
keys_to "$main_window" a a a x x Right shift+s shift+s shift+s shift+s z
sleep 1.5
kill_app
check_state
[ -n "$(kept_file)" ] || fail "nothing kept a second after the last key"
[ ! -e "$point_file" ] || fail "a point file was written without a save"

start_app
answer_open_box
if xdotool search --all --onlyvisible --pid "$app_pid" --name "^Step 3" >/dev/null 2>&1; then
  fail "the range dialog came after the kept marks were restored"
fi
keys_to "$main_window" Return
dismiss_saved_box
tab=$'\t'
check_file "$point_file" "5
63.000000 0.000000 59.000000 $tab 58.000000 135.000000 59.000000
56.000000 0.000000 53.000000 $tab 61.000000 135.000000 53.000000
60.000000 0.000000 47.000000 $tab 60.000000 135.000000 47.000000
60.000000 0.000000 40.000000 $tab 60.000000 135.000000 40.000000
60.000000 0.000000 34.000000 $tab 60.000000 135.000000 34.000000
"
[ -z "$(kept_file)" ] || fail "the save left the kept marks behind"
exit_app

# 2. Kills at moments drawn from a fixed seed.
RANDOM=7
marking_keys=(a s z x Right Left)
offered=0
saves=0
for run in $(seq 20); do
  [ -z "$(kept_file)" ] || offered=$((offered + 1))
  start_app
  answer_open_box
  keys=()
  for _ in $(seq $((RANDOM % 8))); do keys+=("${marking_keys[RANDOM % 6]}"); done
  [ ${#keys[@]} -eq 0 ] || keys_to "$main_window" "${keys[@]}"
  saved=""
  if [ $((RANDOM % 3)) -eq 0 ]; then
    keys_to "$main_window" Return
    dismiss_saved_box
    saved=yes
    saves=$((saves + 1))
  fi
  sleep "0.$((RANDOM % 10))"
  kill_app
  check_state
  if [ -n "$saved" ] && [ -n "$(kept_file)" ]; then
    fail "run $run: marks kept after their save would be offered as unsaved"
  fi
done
# What the fixed seed exercised, for whoever changes it.
echo "recovery_kill_e2e_test: passed (kept marks offered in $offered runs, a save before $saves kills)"
