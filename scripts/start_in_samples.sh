#!/usr/bin/env bash
# Starts a built Dorvane in the folder of the sample volumes, where its file dialog opens:
#   start_in_samples.sh BUILD_DIR [dorvane's arguments...]
# The arguments are paths as the caller typed them, so a relative volume, --study or --out path is
# made absolute against the caller's folder before the start changes folder. The options that take
# a value are those of marking/study/window_arguments.h.
set -euo pipefail
caller=$PWD

# PATH as seen from the caller's folder.
from_caller() {
  case $1 in
    "" | /*) printf '%s' "$1" ;;
    *) printf '%s/%s' "$caller" "$1" ;;
  esac
}

build=$(from_caller "$1")
shift
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --study=* | --out=*) args+=("${1%%=*}=$(from_caller "${1#*=}")") ;;
    --study | --out)
      args+=("$1")
      if [ $# -gt 1 ]; then
        shift
        args+=("$(from_caller "$1")")
      fi
      ;;
    --rater)
      args+=("$1")
      if [ $# -gt 1 ]; then
        shift
        args+=("$1")
      fi
      ;;
    --*) args+=("$1") ;;  # --rater=ID, or an option the window refuses itself
    *) args+=("$(from_caller "$1")") ;;
  esac
  shift
done

cd "$build/samples/data"
exec "$build/app/dorvane" "${args[@]}"
