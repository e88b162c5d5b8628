#!/usr/bin/env bash
# dorvane-msp propose as a user runs it, on small generated phantoms: where the point files go,
# the exit statuses, an existing point file kept until --force, and the CSV lines.
# Usage: propose_e2e_test.sh DORVANE_MSP MAKE_PROPOSE_SAMPLES WORK_FOLDER
set -euo pipefail
msp=$1
make_samples=$2
work=$3

fail() {
  echo "propose_e2e_test: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/samples" "$work/elsewhere"
cd "$work"
"$make_samples" samples

# run STATUS ARGS...: runs propose, checks its exit status; its streams in $out and $err.
run() {
  local want=$1
  shift
  local status=0
  "$msp" propose "$@" >out.txt 2>err.txt || status=$?
  out=$(cat out.txt)
  err=$(cat err.txt)
  [ "$status" -eq "$want" ] || fail "propose $* gave status $status, expected $want; stderr: $err"
}

expect_equal() {  # WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1 was [$2], expected [$3]"
}

# A relative volume keeps its folders under --out; the report names the file and the range.
run 0 samples/sagittal.scn --out out
expect_equal "first report line" "$(head -1 out.txt)" \
  "samples/sagittal.scn: out/samples/sagittal_msp.txt written, 5 slices from row 10 to row 20"
for field in orientation voxels millimetres confidence time; do
  grep -q "^  $field: " out.txt || fail "no $field line in: $out"
done
expect_equal stderr "$err" ""
expect_equal "point file lines" "$(wc -l <out/samples/sagittal_msp.txt)" 6
expect_equal "slice count line" "$(head -1 out/samples/sagittal_msp.txt)" 5
# Its sidecar says it is a proposal, on which volume file it was made.
grep -q '"Proposal": true' out/samples/sagittal_msp.json || fail "no proposal sidecar"
grep -q "\"VolumeSHA256\": \"$(sha256sum samples/sagittal.scn | cut -c1-64)\"" \
  out/samples/sagittal_msp.json || fail "sidecar without the volume's hash"

# Without --out, beside the volume; the orientation option for a header that does not say.
run 0 --orientation axial samples/axial.hdr
[ -f samples/axial_msp.txt ] || fail "no samples/axial_msp.txt"
grep -q "^  orientation: axial (--orientation)$" out.txt || fail "orientation not told: $out"

# A point file already there is kept, said so, and the status says so; --force replaces it.
echo "hand-made" >out/samples/sagittal_msp.txt
run 5 samples/sagittal.scn --out out
expect_equal stdout "$out" ""
expect_equal stderr "$err" \
  "dorvane-msp: out/samples/sagittal_msp.txt exists; not replaced (use --force)"
expect_equal "kept point file" "$(cat out/samples/sagittal_msp.txt)" "hand-made"
# A failure outranks a kept file.
run 3 samples/sagittal.scn samples/missing.scn --out out
expect_equal "kept point file" "$(cat out/samples/sagittal_msp.txt)" "hand-made"
run 0 samples/sagittal.scn --out out --force
expect_equal "replaced point file" "$(head -1 out/samples/sagittal_msp.txt)" 5

# CSV: one line per volume, the refused ones too; no midline is status 2 and writes nothing.
run 2 --csv samples/head.nii.gz samples/blank.scn --out csv
header="volume,point_file,result,slices,first_row,last_row,similarity,reliable,voxel_nx,voxel_ny,voxel_nz,voxel_offset,mm_nx,mm_ny,mm_nz,mm_offset,scanner_nx,scanner_ny,scanner_nz,scanner_offset,seconds,reason,orientation,orientation_from"
expect_equal "CSV header" "$(sed -n 1p out.txt)" "$header"
[[ "$(sed -n 2p out.txt)" =~ ^samples/head.nii.gz,csv/samples/head_msp.txt,written,5,8,16,[0-9.]+,(yes|no)(,-?[0-9]+\.[0-9]{6}){13},,axial,header$ ]] ||
  fail "CSV line of head.nii.gz: $(sed -n 2p out.txt)"
[[ "$(sed -n 3p out.txt)" == "samples/blank.scn,csv/samples/blank_msp.txt,refused,,,,,,,,,,,,,,,,,,,samples/blank.scn: no midline found ("*"); nothing written,sagittal,default" ]] ||
  fail "CSV line of blank.scn: $(sed -n 3p out.txt)"
expect_equal "CSV lines" "$(wc -l <out.txt)" 3
[[ "$err" == "dorvane-msp: samples/blank.scn: no midline found ("* ]] || fail "stderr: $err"
[ ! -e csv/samples/blank_msp.txt ] || fail "a point file for a volume without a head"

# Absolute paths and paths leading out with .. keep only their names; two volumes that would
# share a point file stop the run before anything is written.
(cd elsewhere && run 0 "$work/samples/head.nii" ../samples/sagittal.scn --out names)
[ -f elsewhere/names/head_msp.txt ] && [ -f elsewhere/names/sagittal_msp.txt ] ||
  fail "names kept wrongly: $(cd elsewhere && find names)"
run 1 "$work/samples/head.nii" "$work/samples/head.nii.gz" --out clash
expect_equal stderr "$err" \
  "dorvane-msp: $work/samples/head.nii and $work/samples/head.nii.gz would both write clash/head_msp.txt; nothing written"
[ ! -e clash ] || fail "something was written despite the clash"

# The range as given: 3 slices from row 30 up to row 2 (y 30, 21, 12), and ranges refused.
run 0 samples/sagittal.scn --out out --force --slices 3 --rows 30:2
expect_equal "slices" "$(awk 'NR > 1 { printf "%s ", $2 }' out/samples/sagittal_msp.txt)" \
  "30.000000 21.000000 12.000000 "
run 3 samples/sagittal.scn --out rows --rows 0:40
expect_equal stderr "$err" \
  "dorvane-msp: samples/sagittal.scn: --rows 0:40 lies outside its rows 0 to 39; nothing written"
run 1 samples/sagittal.scn --slices 21
expect_equal "first stderr line" "$(head -1 err.txt)" \
  "dorvane-msp: --slices takes a whole number from 2 to 20, not \"21\""
echo "propose_e2e_test: passed"
