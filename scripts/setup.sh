#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Dorvane need, when missing.
# Safe to run again: it asks apt-get only for what is not installed yet.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  libwxgtk3.2-dev
  libnifti2-dev zlib1g-dev
  libgdcm-dev
  nlohmann-json3-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick libx11-dev
  desktop-file-utils
  locales
  time
  libpng-dev
  chromium
  snakemake
  # Tests only: the client tools that read what dorvane-msp align writes.
  libinsighttoolkit5-dev python3-nibabel
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# With their recommended packages (fonts, icon theme), as on the machines the GUI tests were
# written on.
$sudo apt-get install -y -qq "${missing[@]}"
