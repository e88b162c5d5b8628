#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each one for a bounded time on a copy of
# its seed corpus and regression inputs. Prints one summary line per target and fails when any
# target finds a crash, a sanitizer report, a leak, a timeout or an out-of-memory.
#   fuzz/run_bounded.sh [seconds per target, default 60] [more cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz
targets=(read_scene analyze_import fio point_file nifti_read dicom_file)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_NODIRECT=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DDORVANE_FUZZ=ON -DDORVANE_GUI=OFF -DDORVANE_TESTS=OFF -DDORVANE_BENCH=OFF "$@" &&
  cmake --build "$build" -j 2 --target "${targets[@]/#/fuzz_}"; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "fuzz: building the fuzz targets failed" >&2
  exit 1
fi
findings="$build/findings"
failed=0
for target in "${targets[@]}"; do
  corpus="$work/corpus-$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  if [ -d fuzz/regressions/"$target" ]; then cp fuzz/regressions/"$target"/* "$corpus"/; fi
  log="$work/$target.log"
  # Leaks are checked after every input: a returning reader must release what it allocated.
  if ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1" \
    "$build/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=1024 -max_len=4096 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$work/$target-" >"$log" 2>&1; then
    verdict="no findings"
  else
    verdict="FAILED"
    failed=1
    mkdir -p "$findings"
    cp "$log" "$findings/" && cp "$work/$target"-* "$findings/" 2>/dev/null || true
    tail -n 40 "$log" >&2
  fi
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  echo "fuzz $target: $verdict; ${runs:-?} runs in ${seconds}s, cov ${cov:-?}, ft ${ft:-?}"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings kept in $findings" >&2
fi
exit "$failed"
