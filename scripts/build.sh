#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...]
# Compiles through ccache where it is installed: a build tree built again, or another clone of the
# tree on this machine, then recompiles only what changed. Objects are found by the preprocessed
# source only (no direct mode): a header list remembered from another clone could otherwise name
# that clone's headers and hand back an object built from them.
set -euo pipefail
dir=$1; shift
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_NODIRECT=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
