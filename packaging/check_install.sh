#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks what lands there:
#   check_install.sh BUILD_DIR PREFIX WRITE_DICOM_SERIES     (PREFIX is emptied first)
# WRITE_DICOM_SERIES is the build tree's program that writes a small DICOM series into a folder.
set -euo pipefail
build=$1
prefix=$2
write_dicom_series=$3

fail() {
  echo "check_install: $*" >&2
  exit 1
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# Exactly these files, nothing more (no static libraries, test programs or build leftovers), and
# the sample study as the build made it.
expected=$({ (cd "$build/samples/study" && find . -type f | sed 's|^\./|share/dorvane/samples/study/|')
  printf '%s\n' \
  bin/ana2scn \
  bin/dorvane \
  bin/dorvane-msp \
  libexec/dorvane/dorvane-dicom-reader \
  share/applications/dorvane.desktop \
  share/dorvane/samples/phantom_axial.hdr \
  share/dorvane/samples/phantom_axial.img \
  share/dorvane/samples/phantom_axial_known_msp.txt \
  share/dorvane/samples/phantom_axial_plane.txt \
  share/dorvane/samples/phantom_head.nii.gz \
  share/dorvane/samples/phantom_head_known_msp.txt \
  share/dorvane/samples/phantom_head_plane.txt \
  share/dorvane/samples/phantom_sagittal.scn \
  share/dorvane/samples/phantom_sagittal_known_msp.txt \
  share/dorvane/samples/phantom_sagittal_plane.txt \
  share/icons/hicolor/32x32/apps/dorvane.png \
  share/mime/packages/dorvane-volumes.xml; } | LC_ALL=C sort)
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"

for program in bin/dorvane bin/ana2scn bin/dorvane-msp libexec/dorvane/dorvane-dicom-reader; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
  if ldd "$prefix/$program" | grep -q 'not found'; then
    fail "$program has unresolved libraries: $(ldd "$prefix/$program" | grep 'not found')"
  fi
done

help=$("$prefix/bin/ana2scn" --help) || fail "ana2scn --help exited with $?"
[[ $help == "usage: ana2scn INPUT.hdr OUTPUT.scn"* ]] || fail "ana2scn --help printed: $help"
help=$("$prefix/bin/dorvane-msp" --help) || fail "dorvane-msp --help exited with $?"
[[ $help == "usage: dorvane-msp fit POINTFILE"* ]] || fail "dorvane-msp --help printed: $help"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/dorvane" --help) ||
  fail "dorvane --help without a display exited with $?"
[[ $help == "Usage: dorvane [VOLUME]"* ]] || fail "dorvane --help printed: $help"

# The installed converter reads the installed Analyze sample.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$prefix/bin/ana2scn" "$prefix/share/dorvane/samples/phantom_axial.hdr" "$work/axial.scn" \
  || fail "ana2scn could not convert the installed axial sample"
[ "$(head -n 1 "$work/axial.scn")" = SCN ] || fail "the converted sample is not an SCN file"

# The installed plane command fits a marking in millimetres with the installed sagittal sample.
printf '2\n0 40 64 \t 127 40 64\n0 80 64 \t 127 80 65\n' >"$work/marks_msp.txt"
fit=$("$prefix/bin/dorvane-msp" fit "$work/marks_msp.txt" \
  --volume "$prefix/share/dorvane/samples/phantom_sagittal.scn") \
  || fail "dorvane-msp could not fit a marking with the installed sagittal sample"
[[ $fit == *"millimetres: normal"* ]] || fail "dorvane-msp fit printed: $fit"

# The installed plane command reads a DICOM series through the installed reader.
"$write_dicom_series" "$work/series" || fail "the DICOM series for the check could not be written"
printf '2\n0 1 1 \t 3 1 1\n0 3 1 \t 3 3 2\n' >"$work/series_msp.txt"
fit=$("$prefix/bin/dorvane-msp" fit "$work/series_msp.txt" --volume "$work/series") \
  || fail "dorvane-msp could not fit a marking with a DICOM series"
[[ $fit == *"scanner:     normal"* ]] || fail "dorvane-msp fit with a DICOM series printed: $fit"

desktop=$prefix/share/applications/dorvane.desktop
desktop-file-validate "$desktop" || fail "dorvane.desktop does not validate"
for key in 'Type=Application' 'Exec=dorvane %f' 'Icon=dorvane' 'Terminal=false' \
  'MimeType=image/x-nifti;image/x-analyze;image/x-scn;'; do
  grep -qx "$key" "$desktop" || fail "dorvane.desktop lacks $key"
done

# Every type the entry lists is defined by the installed MIME package.
mime=$prefix/share/mime/packages/dorvane-volumes.xml
for type in image/x-nifti image/x-analyze image/x-scn; do
  grep -q "<mime-type type=\"$type\">" "$mime" || fail "dorvane-volumes.xml does not define $type"
done

# A 32 x 32 PNG: the signature, then the IHDR chunk's width and height (big-endian).
icon=$prefix/share/icons/hicolor/32x32/apps/dorvane.png
[ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
[ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = 0000002000000020 ] \
  || fail "the icon is not 32 x 32"

echo "check_install: $prefix holds the expected files"
