#!/usr/bin/env bash
# Sets up, builds and starts Dorvane in the folder of the sample volumes, where its file dialog
# opens.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
root=$PWD
cd build/samples/data
exec "$root/build/app/dorvane" "$@"
