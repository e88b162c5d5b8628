#!/usr/bin/env bash
# The run command's start: the window starts in the sample folder, and the paths given to it are
# those the caller typed, taken from the caller's folder. A stand-in for the window records the
# folder it starts in and the arguments it gets.
# Usage: start_in_samples_test.sh START_IN_SAMPLES WORK_DIR
set -euo pipefail
start=$1
work=$2

rm -rf "$work"
mkdir -p "$work/build/samples/data" "$work/build/app" "$work/caller/deeper"
cat >"$work/build/app/dorvane" <<'STANDIN'
#!/usr/bin/env bash
pwd
printf '%s\n' "$@"
STANDIN
chmod +x "$work/build/app/dorvane"

failures=0
# check FOLDER BUILD_DIR TYPED EXPECTED: the arguments typed in FOLDER and those the window gets,
# each list with '|' between arguments.
check() {
  local folder=$1 build=$2 typed=() expected=() got want
  [ -n "$3" ] && IFS='|' read -r -a typed <<<"$3"
  [ -n "$4" ] && IFS='|' read -r -a expected <<<"$4"
  got=$(cd "$folder" && bash "$start" "$build" "${typed[@]}" 2>&1) || true
  want=$(printf '%s\n' "$work/build/samples/data" "${expected[@]}")
  if [ "$got" != "$want" ]; then
    echo "start_in_samples_test: in $folder, typed [$3]:" >&2
    diff <(echo "$want") <(echo "$got") >&2 || true
    failures=$((failures + 1))
  fi
}

c=$work/caller
check "$c" ../build "" ""
check "$c" ../build "--study|build/samples/study" "--study|$c/build/samples/study"
check "$c" ../build "--study=study|--rater=alice|--out=marks" \
  "--study=$c/study|--rater=alice|--out=$c/marks"
check "$c" ../build "--study|/data/study|--rater|alice|--out|../marks" \
  "--study|/data/study|--rater|alice|--out|$c/../marks"
check "$c" ../build "head scan.nii.gz" "$c/head scan.nii.gz"
check "$c" ../build "../up/head.hdr" "$c/../up/head.hdr"
check "$c" ../build "/abs/head.nii" "/abs/head.nii"
# A rater named like a folder stays a name; options the window refuses reach it as typed.
check "$c" ../build "--study|s|--rater|study" "--study|$c/s|--rater|study"
check "$c" ../build "--verbose|--study" "--verbose|--study"
# The same words typed in another folder are other paths.
check "$c/deeper" "$work/build" "head.nii|--out|marks" "$c/deeper/head.nii|--out|$c/deeper/marks"

[ "$failures" -eq 0 ] || exit 1
