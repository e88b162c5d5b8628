#pragma once
// The point file: the two end points of every marked line as voxel coordinates of the volume as
// it was read from disk, written as text beside the volume.
#include <string>
#include <vector>

#include "marking/volume/slice_axes.h"
#include "marking/volume/slice_line.h"

struct VoxelPoint {
  double x;
  double y;
  double z;
};

// Sizes of the volume being marked (after any re-slicing).
struct MarkedVolumeSize {
  int xsize;
  int ysize;
  int zsize;
};

// The end points of `line` as voxels of the volume as read, marked through the runs of
// `orientation` (SliceAxesFor) on a marked volume of `size`. Sagittal: (row, slice, col). Axial,
// where the marked volume was re-sliced into sagittal order: (zsize - col - 1, row,
// ysize - slice - 1) with the marked volume's sizes, which undoes the re-slicing.
void LineEndVoxels(const SliceLine& line, Orientation orientation, MarkedVolumeSize size,
                   VoxelPoint* upper, VoxelPoint* lower);

// The end points of `line` as voxels of the volume as stored (of size `stored`), marked through
// `axes`: SliceToStored of (col, row, slice) for each end point. The orientation form above is
// this with the orientation's runs.
void LineEndVoxels(const SliceLine& line, const SliceAxes& axes, StoredSize stored,
                   VoxelPoint* upper, VoxelPoint* lower);

// All end points of lines[0..count-1], upper then lower for each line, in that order.
std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, Orientation orientation,
                                     MarkedVolumeSize size);
std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, const SliceAxes& axes,
                                     StoredSize stored);

// The point file's name for a volume: the path with its last four characters replaced by
// "_msp.txt" (/data/p01.hdr -> /data/p01_msp.txt, /data/resultscn -> /data/resul_msp.txt). A
// gzipped NIfTI name loses its whole double extension: /data/head.nii.gz -> /data/head_msp.txt,
// as /data/head.nii does by the four-character rule.
// Never more than the file name is removed, so the point file always lands in the volume's folder:
// /data/abc gives /data/_msp.txt.
std::string PointFileName(const std::string& volume_path);

// The rule above read backwards: the volume names whose point file is `point_file`, its stem
// followed by each name ending of the volume kinds (VolumeKindEndings) that PointFileName maps back
// to it, in the kinds' table order, and last the stem itself, the folder of a DICOM series alone
// in it (DicomPointFileName): head_msp.txt gives head.nii, head.nii.gz, head.hdr, head.hdr.gz,
// head.scn, head. Empty when the name does not end with "_msp.txt".
std::vector<std::string> VolumeNamesOfPointFile(const std::string& point_file);

// The point file's name for a DICOM series: beside its folder, never inside it, since exports are
// often read-only and other tools scan them. /data/exam gives /data/exam_msp.txt, or
// /data/exam_s7_msp.txt for series number 7 when the folder holds several image series (the
// series UID stands in for a missing number). Trailing slashes of the folder are ignored; the
// caller gives the folder as an absolute path.
std::string DicomPointFileName(const std::string& folder, const std::string& series_number,
                               const std::string& series_uid, bool several_series);

// The file's text: "count\n", then per line "ux uy uz \t lx ly lz\n" with six decimals and a
// point as decimal separator whatever the locale.
std::string FormatPointFile(const SliceLine* lines, int count, Orientation orientation,
                            MarkedVolumeSize size);
// The same text for a volume marked through `axes`.
std::string FormatPointFile(const SliceLine* lines, int count, const SliceAxes& axes,
                            StoredSize stored);
