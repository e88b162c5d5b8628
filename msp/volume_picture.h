#pragma once
// One picture of a marked volume for a reviewer: three of its marked slices (axial sections when
// the header gives the anatomy) and a coronal section through the head's centre, side by side,
// in the window's grey (the 8-bit volume through the window's default display window), with each
// folder's plane drawn in the folder's colour where it cuts each section.
#include <cstddef>
#include <vector>

#include "marking/points/point_file.h"
#include "marking/volume/marked_volume.h"
#include "msp/plane_geometry.h"
#include "msp/rgb_picture.h"

// The colour of folder `folder` on every picture and plot of a report.
RgbColour FolderColour(size_t folder);

struct PictureSection {
  bool coronal = false;  // false: marked slice `index`; true: the section at row `index`
  int index = 0;
  int left = 0;  // where it starts in the picture; its top is the picture's top
  int width = 0;
  int height = 0;
};

struct VolumePictureLayout {
  std::vector<PictureSection> sections;
  int width = 0;
  int height = 0;
};

// The marked slices of a marking (points in stored voxels, as the point file holds them) seen
// through the volume's slice axes: each slice index holding a point, once, ascending.
std::vector<int> MarkedSlicesOf(const MarkedVolume& volume, const std::vector<VoxelPoint>& points);

// The sections to show: the first, middle and last of `marked_slices` (fewer when fewer are
// marked; the volume's middle slice when none is), then the coronal section at the mean row of
// `points` (the marked midline runs from the front of the head to its back), or the middle row
// without points. Left to right with a gap between them.
VolumePictureLayout LayOutVolumePicture(const MarkedVolume& volume,
                                        const std::vector<int>& marked_slices,
                                        const std::vector<VoxelPoint>& points);

struct FolderPlane {
  size_t folder = 0;  // its colour
  Plane in_voxels;    // in stored voxels
};

// The picture of `layout`: the sections in grey, then every plane drawn as one pixel per row (or
// per column where it runs closer to the rows) where it cuts the section, the planes drawn last
// to first so that the first folder's stays on top.
RgbPicture DrawVolumePicture(const MarkedVolume& volume, const VolumePictureLayout& layout,
                             const std::vector<FolderPlane>& planes);
