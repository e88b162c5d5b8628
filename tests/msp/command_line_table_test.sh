#!/usr/bin/env bash
# The command-line programs as a new user meets them, one table: each row's exit status, the
# first line of its standard error and, where it matters, a line its standard output must hold.
# Run without a display, as on a server.
# Usage: command_line_table_test.sh DORVANE_MSP ANA2SCN DORVANE MAKE_PROPOSE_SAMPLES WORK VERSION
set -uo pipefail
msp=$1
ana2scn=$2
dorvane=$3
make_samples=$4
work=$5
version=$6

rm -rf "$work"
mkdir -p "$work/samples" "$work/folder"
cd "$work" || exit 1
"$make_samples" samples || exit 1
unset DISPLAY WAYLAND_DISPLAY

# Damaged and odd inputs beside the generated samples.
scn_bytes=$(stat -c %s samples/sagittal.scn)
head -c $((scn_bytes - 1000)) samples/sagittal.scn >cut.scn
cp samples/axial.hdr lone.hdr                      # no image file beside it
cp samples/axial.hdr cut_axial.hdr
head -c 1000 samples/axial.img >cut_axial.img
echo "not a volume" >text.nii
"$ana2scn" samples/axial.hdr keep.scn 16 >/dev/null && cp keep.scn keep_before.scn
"$msp" propose samples/sagittal.scn --out marked >/dev/null
printf 'marked/samples/sagittal_msp.txt\tmarked/samples/sagittal_msp.txt\nonly_one_field\n' >pairs.txt

# status | first line of standard error | line standard output holds | program and arguments
# (programs: msp, ana2scn, dorvane; arguments split at spaces)
table=$(cat <<EOF
0|||msp propose samples/float_axial.hdr --orientation axial --out o
0||  note:        Values 0 to 1 shown as 0 to 32767|msp propose samples/float_head.nii --orientation axial --out o
3|dorvane-msp: cut.scn is shorter than its header says ($((scn_bytes - 1000)) of $scn_bytes bytes)||msp propose cut.scn --out o
3|dorvane-msp: cut.scn is shorter than its header says ($((scn_bytes - 1000)) of $scn_bytes bytes)||msp fit marked/samples/sagittal_msp.txt --volume cut.scn
0||  note:        the volume's voxel sizes are not all above 0; its voxels were taken as 1 mm cubes|msp propose samples/flat_voxels.scn --out o
0||  millimetres: none, the voxel sizes are not all positive numbers|msp propose samples/negative_voxels.scn --out o
0||  orientation: sagittal (default: the header does not say)|msp propose samples/axial.hdr --out o
0||  orientation: axial (--orientation)|msp propose samples/axial.hdr --orientation axial --out o2
1|dorvane-msp: --out needs a folder, found the option --force||msp propose samples/sagittal.scn --out --force
1|dorvane-msp: --volume needs a file, found the option --csv||msp fit a_msp.txt --volume --csv
1|dorvane-msp: --pairs needs a file, found the option -x||msp compare --pairs -x
1|dorvane-msp: --out needs a folder, found the option --flag-mm||msp report marked --out --flag-mm 3
1|dorvane-msp: --rows 10:10 is too narrow for 5 slices, each of which needs a row of its own; the smallest range that works is 10:14||msp propose samples/sagittal.scn --rows 10:10
1|dorvane-msp: --rows 30:28 is too narrow for 3 slices, each of which needs a row of its own; the smallest range that works is 30:26||msp propose samples/sagittal.scn --slices 3 --rows 30:28
3|dorvane-msp: Cannot open missing.scn: No such file or directory||msp propose missing.scn
3|dorvane-msp: Cannot open missing.nii.gz: No such file or directory||msp propose missing.nii.gz
3|dorvane-msp: ** unable to open missing.hdr for reading: No such file or directory.||msp propose missing.hdr
3|dorvane-msp: lone.hdr: ** unable to open the image file lone.img: No such file or directory.||msp propose lone.hdr
3|dorvane-msp: text.nii has no readable NIfTI header||msp propose text.nii
3|dorvane-msp: folder: a folder without a DICOM series in it, the only volume a folder can hold; nothing written|folder,,refused,,,,,,,,,,,,,,,,,,,"folder: a folder without a DICOM series in it, the only volume a folder can hold; nothing written",,|msp propose folder --csv
2|dorvane-msp: pairs.txt:2: expected two point files and an optional volume, found 1 fields|  angle between the planes: 0.0000 degrees|msp compare --pairs pairs.txt
0||dorvane-msp $version|msp --version
1|dorvane-msp: --marks needs a file, found the option --propose||msp align samples/sagittal.scn --marks --propose
2|dorvane-msp: samples/blank.scn: no marks at samples/blank_msp.txt (mark the volume, or give --marks or --propose); nothing written||msp align samples/blank.scn
0||usage: dorvane-msp fit POINTFILE... [--volume VOLUME] [--csv]|msp -h
0||Usage: dorvane [VOLUME]|dorvane --help
0||dorvane $version|dorvane --version
4|** read error.||ana2scn cut_axial.hdr keep.scn 16
EOF
)

failures=0
while IFS='|' read -r want_status want_err want_out words; do
  read -r -a argv <<<"$words"
  case ${argv[0]} in
    msp) argv[0]=$msp ;;
    ana2scn) argv[0]=$ana2scn ;;
    dorvane) argv[0]=$dorvane ;;
  esac
  status=0
  "${argv[@]}" >out.txt 2>err.txt || status=$?
  err=$(head -1 err.txt)
  problem=""
  [ "$status" = "$want_status" ] || problem="status $status, expected $want_status"
  [ "$err" = "$want_err" ] || problem="$problem; first stderr line [$err], expected [$want_err]"
  if [ -n "$want_out" ] && ! grep -qxF -- "$want_out" out.txt; then
    problem="$problem; no stdout line [$want_out] in: $(cat out.txt)"
  fi
  if [ -n "$problem" ]; then
    echo "command_line_table_test: $words: ${problem#; }" >&2
    failures=$((failures + 1))
  fi
done <<<"$table"

# The conversion that failed left the earlier output whole, and nothing beside it.
cmp -s keep.scn keep_before.scn || { echo "command_line_table_test: keep.scn changed" >&2; failures=$((failures + 1)); }
leftovers=$(find . -maxdepth 1 -name '.*' ! -name . | head -1)
[ -z "$leftovers" ] || { echo "command_line_table_test: left beside the output: $leftovers" >&2; failures=$((failures + 1)); }

[ "$failures" = 0 ] || exit 1
echo "command_line_table_test: passed"
