#!/usr/bin/env bash
# The proposal workflow run as a user runs it, with --cores 2, on a tiny study: a BIDS tree with
# and without sessions, and volumes lying flat in its top folder, one of which already has a
# point file made by hand and one holds no head. Checks the gathered CSV and the point files.
# Usage: workflow_test.sh SNAKEFILE DORVANE_MSP MAKE_PROPOSE_SAMPLES WORK_FOLDER
set -euo pipefail
snakefile=$1
msp=$2
make_samples=$3
work=$4

fail() {
  echo "workflow_test: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/samples"
cd "$work"
"$make_samples" samples
mkdir -p study/sub-01/anat study/sub-02/ses-1/anat proposals
cp samples/head.nii.gz study/sub-01/anat/sub-01_T1w.nii.gz
cp samples/head.nii study/sub-02/ses-1/anat/sub-02_ses-1_T1w.nii
cp samples/head.nii.gz study/sub-02/ses-1/anat/sub-02_ses-1_T2w.nii.gz  # not a T1w: left alone
echo "participant_id" >study/participants.tsv
# Volumes lying directly in the folder, as in a flat folder of volumes.
cp samples/head.nii.gz study/a.nii.gz
cp samples/sagittal.scn study/b.scn
cp samples/blank.scn study/blank.scn
echo "hand-made" >proposals/a_msp.txt

snakemake --snakefile "$snakefile" --cores 2 --quiet \
  --config input=study output=proposals dorvane_msp="$msp" >snakemake.log 2>&1 ||
  fail "snakemake failed: $(cat snakemake.log)"

# The gathered CSV: dorvane-msp's header once, then one line per volume in the order of their
# paths: the volume, its point file and what became of it.
csv=proposals/proposals.csv
header=$("$msp" propose --csv samples/head.nii.gz --out header_only | head -1)
[ "$(head -1 "$csv")" = "$header" ] || fail "header of $csv: $(head -1 "$csv")"
expected="a.nii.gz,$work/proposals/a_msp.txt,kept
b.scn,$work/proposals/b_msp.txt,written
blank.scn,$work/proposals/blank_msp.txt,refused
sub-01/anat/sub-01_T1w.nii.gz,$work/proposals/sub-01/anat/sub-01_T1w_msp.txt,written
sub-02/ses-1/anat/sub-02_ses-1_T1w.nii,$work/proposals/sub-02/ses-1/anat/sub-02_ses-1_T1w_msp.txt,written"
[ "$(tail -n +2 "$csv" | cut -d, -f1-3)" = "$expected" ] || fail "$csv: $(cat "$csv")"

# The point files: the written ones as the command writes them, the hand-made one untouched.
for point_file in b_msp.txt sub-01/anat/sub-01_T1w_msp.txt sub-02/ses-1/anat/sub-02_ses-1_T1w_msp.txt; do
  [ "$(head -1 "proposals/$point_file")" = 5 ] || fail "no point file $point_file"
done
[ "$(cat proposals/a_msp.txt)" = hand-made ] || fail "the hand-made point file was replaced"
[ ! -e proposals/blank_msp.txt ] || fail "a point file for a volume without a head"
[ ! -e proposals/sub-02/ses-1/anat/sub-02_ses-1_T2w_msp.txt ] || fail "a T2w volume was proposed"
# The report of the proposals: a picture of every volume with a point file, the hand-made file
# (not a point file) listed as not measured.
[ -f proposals/report/index.html ] || fail "no report: $(cat proposals/logs/report.log)"
[ "$(ls proposals/report/pictures | wc -l)" -eq 4 ] || fail "pictures: $(ls proposals/report/pictures)"
grep -q "not measured: .*a_msp.txt" proposals/report/index.html || fail "the hand-made file is not listed"
grep -q "Flagged: the point file of proposals not measured" proposals/report/index.html ||
  fail "the volume of the hand-made file is not flagged"
# A second run with other options proposes again, keeps every point file now there, and loses
# none of the first run's figures: a kept file's line gives its plane and mirror similarity.
first_b=$(grep '^b.scn,' "$csv")
snakemake --snakefile "$snakefile" --cores 2 --quiet \
  --config input=study output=proposals dorvane_msp="$msp" options="--slices 5" >snakemake.log 2>&1 ||
  fail "second snakemake run failed: $(cat snakemake.log)"
second_b=$(grep '^b.scn,' "$csv")
[ "$(cut -d, -f3 <<<"$second_b")" = kept ] || fail "b.scn on the second run: $second_b"
# Slices, rows, similarity, reliability: as the first run wrote them (the plane is fitted through
# the written points, so it is near the proposed one but not equal).
[ "$(cut -d, -f4-6,8 <<<"$second_b")" = "$(cut -d, -f4-6,8 <<<"$first_b")" ] ||
  fail "b.scn's figures lost: [$first_b] then [$second_b]"
[[ "$(cut -d, -f7,9-12 <<<"$second_b")" =~ ^0\.[0-9]{6}(,-?[0-9]+\.[0-9]{6}){4}$ ]] ||
  fail "b.scn's similarity and plane on the second run: $second_b"
[ ! -e proposals/aligned.csv ] || fail "aligned although align is off by default"

# A third run with align on: each volume aligned on its point file, the hand-made one refused.
snakemake --snakefile "$snakefile" --cores 2 --quiet \
  --config input=study output=proposals dorvane_msp="$msp" align=true >snakemake.log 2>&1 ||
  fail "snakemake with align failed: $(cat snakemake.log)"
aligned=proposals/aligned.csv
expected="b.scn,$work/proposals/b_msp.txt,written
sub-01/anat/sub-01_T1w.nii.gz,$work/proposals/sub-01/anat/sub-01_T1w_msp.txt,written
sub-02/ses-1/anat/sub-02_ses-1_T1w.nii,$work/proposals/sub-02/ses-1/anat/sub-02_ses-1_T1w_msp.txt,written"
[ "$(tail -n +2 "$aligned" | cut -d, -f1,2,15 | grep -v '^a.nii.gz')" = "$expected" ] ||
  fail "$aligned: $(cat "$aligned")"
grep -q '^a.nii.gz,.*,refused,' "$aligned" || fail "the hand-made file aligned: $(cat "$aligned")"
for prefix in b sub-01/anat/sub-01_T1w sub-02/ses-1/anat/sub-02_ses-1_T1w; do
  for ending in _xfm.txt _xfm.mat _aligned.nii.gz; do
    [ -s "proposals/$prefix$ending" ] || fail "no proposals/$prefix$ending"
  done
done
echo "workflow_test: passed"
