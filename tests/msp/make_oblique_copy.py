"""Writes a copy of a NIfTI volume whose header puts it obliquely in the scanner.

  make_oblique_copy.py VOLUME COPY

The voxels are kept; the sform and qform (both set) turn the head 12 degrees about the scanner's
up-down axis and 8 about its front-back axis and move it by (6, -4, 3) mm, so that its plane, on
the same voxels, lies far from the scanner's left-right axis.
"""
import sys

import nibabel as nib
import numpy as np

image = nib.load(sys.argv[1])
a, b = np.radians(12), np.radians(8)
turn = np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]]) @ \
    np.array([[np.cos(b), 0, np.sin(b)], [0, 1, 0], [-np.sin(b), 0, np.cos(b)]])
motion = np.eye(4)
motion[:3, :3] = turn
motion[:3, 3] = [6, -4, 3]
affine = motion @ image.affine
copy = nib.Nifti1Image(np.asanyarray(image.dataobj), affine, image.header)
copy.set_sform(affine, code=1)
copy.set_qform(affine, code=1)
nib.save(copy, sys.argv[2])
