#!/usr/bin/env bash
# Makes the README's picture of a report, docs/report_page.png, from the sample study: the
# proposal of every volume written to derivatives/dorvane-proposal, then `dorvane-msp report` of
# the known planes (rater truth) and the proposals, opened in headless Chromium from the file
# system. The study is copied to /tmp/dorvane-report first, so that no build path of this machine
# shows; the copy and the report are left there to look at.
# Usage: scripts/report_screenshot.sh [BUILD_DIR]   (default build; build dorvane-msp first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
study=/tmp/dorvane-report
docs=$PWD/docs

fail() {
  echo "report_screenshot: $*" >&2
  exit 1
}

msp=$build/msp/dorvane-msp
[ -x "$msp" ] || fail "no $msp; build it first"
[ -f "$build/samples/study/dataset_description.json" ] || fail "no sample study in $build/samples"
command -v chromium >/dev/null || fail "chromium is not installed (scripts/setup.sh installs it)"

rm -rf "$study"
cp -r "$build/samples/study" "$study"
cd "$study"
echo "--- \$ dorvane-msp propose sub-*/anat/*_T1w.nii.gz --out derivatives/dorvane-proposal"
"$msp" propose sub-*/anat/*_T1w.nii.gz --out derivatives/dorvane-proposal >/dev/null
echo "--- \$ dorvane-msp report derivatives/dorvane-truth derivatives/dorvane-proposal --out report"
"$msp" report derivatives/dorvane-truth derivatives/dorvane-proposal --out report
# As root Chromium runs only without its sandbox; a profile of its own keeps it off ~/.config.
timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
  --user-data-dir="$study/profile" --window-size=1100,1300 --virtual-time-budget=5000 \
  --screenshot="$docs/report_page.png" "file://$study/report/index.html" 2>/dev/null
echo "report_screenshot: wrote $docs/report_page.png"
