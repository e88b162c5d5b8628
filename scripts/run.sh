#!/usr/bin/env bash
# Sets up, builds and starts Dorvane in the folder of the sample volumes, where its file dialog
# opens. Paths given to it are taken from the folder it is run in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build
exec bash "$root/scripts/start_in_samples.sh" "$root/build" "$@"
