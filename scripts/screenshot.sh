#!/usr/bin/env bash
# Takes a screenshot of the main window: starts dorvane on a private X server, dismisses the
# welcome box and writes the window, cropped from the screen, as a PNG. Given a sagittal SCN
# volume, it first opens it with L, "Sagittal" and the range dialog's first and last row as
# offered, so that the picture shows the first slice with its line.
# Usage: scripts/screenshot.sh [DORVANE_BINARY] [OUTPUT_PNG] [SCN_VOLUME]
#   defaults: build/app/dorvane and docs/main_window.png (build first with scripts/build.sh build)
#   docs/marking_window.png: scripts/screenshot.sh build/app/dorvane docs/marking_window.png \
#                              build/samples/data/phantom_sagittal.scn
set -euo pipefail
cd "$(dirname "$0")/.."
dorvane=${1:-build/app/dorvane}
output=${2:-docs/main_window.png}
volume=${3:+$(realpath "$3")}
[ -x "$dorvane" ] || { echo "screenshot: no $dorvane; build it first" >&2; exit 1; }
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Always a server of its own, so that nothing else on the screen gets into the picture.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

"$dorvane" >/dev/null 2>&1 &
app_pid=$!
welcome=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$app_pid" \
  --name '^Welcome to Dorvane$' | head -n1)
xdotool windowfocus --sync "$welcome" key Return
main=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name '^Dorvane$' |
  head -n1)
sleep 1  # let the window repaint where the box was

# Finds this run's visible window with this title, waiting up to 30 s.
window_of() {
  timeout 30 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name "$1" | head -n1
}
if [ -n "$volume" ]; then
  xdotool windowfocus --sync "$main" key l
  chooser=$(window_of '^Choose a file$')
  xdotool windowfocus --sync "$chooser" key ctrl+l
  xdotool type --delay 20 "$volume"
  sleep 0.5  # the location field completes while typing; let it settle before Enter
  xdotool key Return
  xdotool windowfocus --sync "$(window_of '^Step$')" key Return
  xdotool windowfocus --sync "$(window_of '^Step 3: Select range to be marked$')" key Return Return
  xdotool windowfocus --sync "$main"
  sleep 1
fi

eval "$(xdotool getwindowgeometry --shell "$main")"
mkdir -p "$(dirname "$output")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output"
echo "screenshot: wrote $output (${WIDTH}x${HEIGHT})"
