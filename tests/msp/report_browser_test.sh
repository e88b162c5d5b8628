#!/usr/bin/env bash
# The report of the sample study in a real browser (headless Chromium), opened from the file
# system: every picture decodes at its own size (the page records each image's natural size), a
# header click sorts the table, the console stays empty, and a screenshot shows the known planes'
# pixels exactly where the picture has them (the picture itself is checked against the known
# planes in report_test.cpp).
# Usage: report_browser_test.sh DORVANE_MSP SAMPLE_STUDY WORK_FOLDER
set -euo pipefail
msp=$1
sample_study=$2
work=$3

fail() {
  echo "report_browser_test: $*" >&2
  exit 1
}
command -v chromium >/dev/null || fail "chromium is not installed (scripts/setup.sh installs it)"

rm -rf "$work"
mkdir -p "$work"
cp -r "$sample_study" "$work/study"
cd "$work"
"$msp" report study/derivatives/dorvane-truth --out report >/dev/null

# browse URL ARGS...: headless Chromium on a page of the report, 800 x 1400, its console on
# browser.log; the page's images load within the virtual time given.
browse() {
  local url=$1
  shift
  # As root Chromium runs only without its sandbox; a profile of its own keeps it off ~/.config.
  timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --user-data-dir="$work/profile" --window-size=800,1400 --virtual-time-budget=5000 \
    --enable-logging=stderr --v=0 "$@" "file://$work/report/index.html$url" 2>>browser.log
}

# Clicking the first header twice sorts the volumes by name, descending.
browse "?click=0,0" --dump-dom >dom.html
grep -q '<body data-ready="yes"' dom.html || fail "the page's script did not finish: $(grep -o '<body[^>]*>' dom.html)"
images=$(grep -o '<img class="picture"[^>]*>' dom.html)
[ "$(grep -c . <<<"$images")" -eq 4 ] || fail "expected 4 pictures: $images"
while read -r img; do
  size=$(sed -E 's/.* width="([0-9]+)" height="([0-9]+)".*/\1x\2/' <<<"$img")
  grep -q "data-natural=\"$size\"" <<<"$img" || fail "a picture not decoded at $size: $img"
done <<<"$images"
order=$(grep -o '<tr data-order="[0-9]*"' dom.html | grep -o '[0-9]*' | tr '\n' ' ')
[ "$order" = "3 2 1 0 " ] || fail "rows after two clicks on the first header: $order"
grep -q '<th data-dir="desc">volume</th>' dom.html || fail "the header does not show the order"
if grep ':CONSOLE' browser.log; then fail "the console was not empty"; fi

# The first picture where the page put it, pixel for pixel, with the truth's red on it.
at=$(grep -o '<img class="picture" id="v0"[^>]*>' dom.html | sed -E 's/.*data-at="([0-9]+),([0-9]+)".*/+\1+\2/')
size=$(grep -o '<img class="picture" id="v0"[^>]*>' dom.html | sed -E 's/.* width="([0-9]+)" height="([0-9]+)".*/\1x\2/')
browse "" --screenshot="$work/shot.png" >/dev/null
convert shot.png -crop "$size$at" +repage shown.png
differing=$(compare -metric AE shown.png report/pictures/v00000.png null: 2>&1 || true)
[ "$differing" = "0" ] || fail "the screenshot at $size$at differs from the picture in $differing pixels"
red=$(convert shown.png -fill black +opaque 'rgb(255,64,64)' -fill white -opaque 'rgb(255,64,64)' \
  -format '%[fx:mean*w*h]' info:)
[ "${red%.*}" -gt 100 ] || fail "only $red pixels of the truth's colour on the screenshot"
echo "report_browser_test: passed"
