"""nibabel reads what dorvane-msp align wrote, and the aligned head is straight.

  aligned_volume_check.py ORIGINAL MARKS PREFIX HEADER_PREFIX REPROPOSED

ORIGINAL the volume aligned (NIfTI, a DICOM series' folder: its aligned file carries the series'
scanner coordinates, or SCN / Analyze: their aligned files carry none); MARKS its point file;
PREFIX and HEADER_PREFIX the outputs of align and of align --header-only; REPROPOSED what
dorvane-msp propose --csv reported for PREFIX_aligned.nii.gz (its plane, not the point file, whose
lines stand on whole voxels). Checks:
- the aligned volume has the original's grid, data type and header mapping, and no values below
  the original's minimum when the original has no negative values;
- the header-only volume holds the original's voxels, and its sform and qform both put the marks
  on x = 0;
- the aligned volume's own plane, proposed again, lies within 0.3 degrees and 0.3 mm of the
  grid's middle plane.
Exits 1 with what differs.
"""
import os
import sys

import nibabel as nib
import numpy as np

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def points(path):
    with open(path) as f:
        lines = f.read().split("\n")
    rows = [l.replace("\t", " ").split() for l in lines[1:] if l.strip()]
    return np.array([[float(v) for v in r[i:i + 3]] for r in rows for i in (0, 3)])


def fit(world):
    centre = world.mean(axis=0)
    normal = np.linalg.svd(world - centre)[2][2]
    return normal, centre


def world_of(image, voxels):
    header = image.header
    if header["sform_code"] == 0 and header["qform_code"] == 0:
        return voxels * header.get_zooms()[:3]
    return nib.affines.apply_affine(image.affine, voxels)


original_path, marks_path, prefix, header_prefix, reproposed_path = sys.argv[1:6]
aligned = nib.load(prefix + "_aligned.nii.gz")
header_only = nib.load(header_prefix + "_aligned.nii.gz")
is_nifti = original_path.endswith((".nii", ".nii.gz"))
is_dicom = os.path.isdir(original_path)
scanner = is_nifti or is_dicom
marks = points(marks_path)

if is_nifti:
    original = nib.load(original_path)
    values = np.asanyarray(original.dataobj)
    check(aligned.shape == original.shape, "aligned grid %s, not %s" % (aligned.shape, original.shape))
    check(aligned.get_data_dtype() == original.get_data_dtype(), "aligned data type changed")
    check(np.allclose(aligned.get_sform(), original.get_sform()) and
          np.allclose(aligned.get_qform(), original.get_qform()), "aligned sform or qform changed")
    check(np.array_equal(np.asanyarray(header_only.dataobj), values), "header-only voxels changed")
    if values.min() >= 0:
        check(np.asanyarray(aligned.dataobj).min() >= values.min(), "aligned values below the minimum")
if is_dicom:
    check(aligned.shape == header_only.shape, "aligned and header-only grids differ")
    check(aligned.get_sform(coded=True)[1] != 0 and aligned.get_qform(coded=True)[1] != 0 and
          np.allclose(aligned.get_sform(), aligned.get_qform(), atol=1e-4),
          "aligned sform and qform are not the series' scanner coordinates")

# The header-only form: the marks at x = 0 through the sform and through the qform, where set.
for name, (affine, code) in (("sform", header_only.get_sform(coded=True)),
                             ("qform", header_only.get_qform(coded=True))):
    if not code:
        continue
    world = nib.affines.apply_affine(affine, marks)
    normal, centre = fit(world)
    axis = 0 if scanner else int(np.argmax(np.abs(normal)))
    check(abs(abs(normal[axis]) - 1) < 1e-6, "%s: the marks' plane is not normal to x" % name)
    check(np.abs(world[:, axis]).max() < 1e-3, "%s: the marks lie off x = 0 by %.4f mm"
          % (name, np.abs(world[:, axis]).max()))

# The aligned head's own plane against the grid's middle plane, at the grid's centre: in scanner
# coordinates, or in millimetres (voxels times sizes) for a volume without them.
with open(reproposed_path) as f:
    report = dict(zip(*[line.rstrip("\n").split(",") for line in f.readlines()[:2]]))
space = "scanner" if scanner else "mm"
normal = np.array([float(report[space + "_n" + a]) for a in "xyz"])
offset = float(report[space + "_offset"])
axis = 0 if scanner else int(np.argmax(np.abs(normal)))
middle = world_of(aligned, (np.array(aligned.shape[:3]) - 1) / 2.0)
angle = np.degrees(np.arccos(min(1.0, abs(normal[axis]))))
distance = abs(np.dot(normal, middle) - offset)
print("re-proposed plane: %.3f degrees and %.3f mm from the grid's middle plane" % (angle, distance))
check(angle <= 0.3, "the re-proposed plane is %.3f degrees off" % angle)
check(distance <= 0.3, "the re-proposed plane is %.3f mm off" % distance)

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
