#!/usr/bin/env bash
# Takes a screenshot of the main window: starts dorvane on a private X server, dismisses the
# welcome box and writes the window, cropped from the screen, as a PNG. Given a sagittal SCN
# volume, it first opens it with L, "Sagittal" and the range dialog's first and last row as
# offered, so that the picture shows the first slice with its line. The volume is opened from a
# copy in /tmp/dorvane-samples, so that the log shows that path rather than this machine's build
# folder.
# Usage: scripts/screenshot.sh [DORVANE_BINARY] [OUTPUT_PNG] [SCN_VOLUME]
#   defaults: build/app/dorvane and docs/main_window.png (build first with scripts/build.sh build)
#   docs/marking_window.png: scripts/screenshot.sh build/app/dorvane docs/marking_window.png \
#                              build/samples/data/phantom_sagittal.scn
set -euo pipefail
cd "$(dirname "$0")/.."
dorvane=${1:-build/app/dorvane}
output=${2:-docs/main_window.png}
volume=${3:-}
neutral_folder=/tmp/dorvane-samples
# shellcheck source=tests/app/xvfb_session.sh
source tests/app/xvfb_session.sh

fail() {
  echo "screenshot: $*" >&2
  exit 1
}

[ -x "$dorvane" ] || fail "no $dorvane; build it first"
[ -z "$volume" ] || [ -f "$volume" ] || fail "no $volume"
begin_session
if [ -n "$volume" ]; then
  trap 'end_session; rm -rf "$neutral_folder"' EXIT
  rm -rf "$neutral_folder"
  mkdir "$neutral_folder"
  cp "$volume" "$neutral_folder/"
  volume=$neutral_folder/$(basename "$volume")
fi
# Always a server of its own, so that nothing else on the screen gets into the picture.
start_xvfb

"$dorvane" >/dev/null 2>&1 &
app_pid=$!
dismiss_welcome
sleep 1  # let the window repaint where the box was

if [ -n "$volume" ]; then
  xdotool windowfocus --sync "$main_window" key l
  chooser=$(window_of '^Choose a file$')
  xdotool windowfocus --sync "$chooser" key ctrl+l
  xdotool type --delay 20 "$volume"
  sleep 0.5  # the location field completes while typing; let it settle before Enter
  xdotool key Return
  xdotool windowfocus --sync "$(window_of '^Step$')" key Return
  xdotool windowfocus --sync "$(window_of '^Step 3: Select range to be marked$')" key Return Return
  xdotool windowfocus --sync "$main_window"
  sleep 1
fi

eval "$(xdotool getwindowgeometry --shell "$main_window")"
mkdir -p "$(dirname "$output")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output"
echo "screenshot: wrote $output (${WIDTH}x${HEIGHT})"
