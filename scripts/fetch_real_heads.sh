#!/usr/bin/env bash
# Fetches the real head volumes of the real-head tests and benchmark into a folder:
#   bash scripts/fetch_real_heads.sh [DIR]      (DIR defaults to build/real_heads)
# They are the Colin27 templates of Debian's mricron-data package: ch2.nii.gz (the whole head,
# 181 x 217 x 181 voxels of 1 mm) and ch2better.nii.gz (the brain, 301 x 370 x 316 of 0.5 mm). The
# package is downloaded with apt-get and unpacked into DIR, never installed; nothing is fetched when
# both files are there already.
set -euo pipefail
dir=${1:-build/real_heads}
files=(ch2.nii.gz ch2better.nii.gz)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

missing=0
for f in "${files[@]}"; do [ -s "$dir/$f" ] || missing=1; done
[ "$missing" -eq 0 ] && exit 0

work=$(mktemp -d "$dir/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
download() { (cd "$work" && apt-get download -q mricron-data); }
if ! download; then
  # A fresh system may not have read the package lists yet.
  echo "fetch_real_heads: reading the package lists, then trying again"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  download
fi
dpkg-deb -x "$work"/mricron-data_*.deb "$work/unpacked"
for f in "${files[@]}"; do
  # Copied under a temporary name first, so that an interrupted fetch leaves no partial volume.
  cp "$work/unpacked/usr/share/mricron/templates/$f" "$dir/$f.part"
  mv "$dir/$f.part" "$dir/$f"
done
echo "fetch_real_heads: ${files[*]} in $dir"
