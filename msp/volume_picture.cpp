/*
 * Builds a reviewer's picture of a marked volume. MarkedSlicesOf finds the slices the points fall
 * on, LayOutVolumePicture picks sections and places them left to right, and DrawVolumePicture
 * paints each in grey and overlays the planes. Sections are drawn in slice coordinates (col, row,
 * slice); these are converted to stored voxels only to test a plane. Widths come from zsize,
 * marked-slice heights from xsize and the coronal height from ysize.
 */
#include "msp/volume_picture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "imagecore/intensity.h"
#include "marking/volume/display_window.h"

namespace {

constexpr int kSectionGap = 4;

// Distinct from grey and from one another, and readable on a black background.
constexpr RgbColour kFolderColours[] = {
    {255, 64, 64},  {64, 224, 255}, {255, 208, 0}, {96, 255, 96},
    {255, 96, 255}, {255, 144, 32}, {160, 128, 255}, {0, 160, 96},
};

// The volume's value at slice coordinates (col, row, slice) through the display table.
struct SectionGrey {
  const MarkedVolume& volume;
  int table[256];

  // The table starts as the identity over the 8-bit values and is stretched in place so the
  // window's f1 to f2 maps onto 0 to 255; At then costs one lookup per pixel.
  explicit SectionGrey(const MarkedVolume& v) : volume(v) {
    for (int i = 0; i < 256; ++i) table[i] = i;
    const DisplayWindow window = ComputeDisplayWindow(MarkedRobustMaximum(&v, 0.1), 0, 0);
    LinearStretchValues(table, table, 256, window.f1, window.f2, 0, 255);
  }
  unsigned char At(int col, int row, int slice) const {
    // MarkedVoxel takes row, slice and col in that order.
    return static_cast<unsigned char>(table[MarkedVoxel(&volume, row, slice, col)]);
  }
};

// Slice coordinates (col, row, slice) of pixel (u, v) of a section.
void SectionToSlice(const PictureSection& section, double u, double v, double out[3]) {
  // A coronal section holds the row fixed and runs down through the slices; a marked slice holds
  // the slice fixed and runs down through the rows.
  if (section.coronal) {
    out[0] = u;
    out[1] = section.index;
    out[2] = v;
  } else {
    out[0] = u;
    out[1] = v;
    out[2] = section.index;
  }
}

void SetPixel(RgbPicture* picture, int x, int y, RgbColour colour) {
  unsigned char* p = &picture->rgb[(static_cast<size_t>(y) * picture->width + x) * 3];
  p[0] = colour.red;
  p[1] = colour.green;
  p[2] = colour.blue;
}

// The plane's line on `section`: n . stored(u, v) - offset is affine in u and v; solved for u on
// each row where it changes faster along u, else for v on each column, so the line has no gaps.
void DrawPlaneLine(const MarkedVolume& volume, const PictureSection& section, const Plane& plane,
                   RgbColour colour, RgbPicture* picture) {
  auto value = [&](double u, double v) {
    double slice[3], stored[3];
    SectionToSlice(section, u, v, slice);
    SliceToStored(volume.axes, volume.stored, slice[0], slice[1], slice[2], stored);
    return plane.normal[0] * stored[0] + plane.normal[1] * stored[1] +
           plane.normal[2] * stored[2] - plane.offset;
  };
  // The value is affine, f(u, v) = f0 + du * u + dv * v, so three samples give the whole line, and
  // f = 0 gives u = -(f0 + dv * v) / du. For example, with f0 = -10, du = 2 and dv = 0.5, row v =
  // 4 gets u = 4.
  const double f0 = value(0, 0);
  const double du = value(1, 0) - f0;
  const double dv = value(0, 1) - f0;
  if (std::fabs(du) < 1e-12 && std::fabs(dv) < 1e-12) return;  // the section lies in the plane
  // Solving along the faster-changing coordinate keeps successive pixels at most one step apart
  // across the other.
  if (std::fabs(du) >= std::fabs(dv)) {
    for (int v = 0; v < section.height; ++v) {
      const long u = std::lround(-(f0 + dv * v) / du);
      // Pixels outside the section are dropped, so a line never spills into the gap or a
      // neighbouring section.
      if (u >= 0 && u < section.width) SetPixel(picture, section.left + static_cast<int>(u), v, colour);
    }
  } else {
    for (int u = 0; u < section.width; ++u) {
      const long v = std::lround(-(f0 + du * u) / dv);
      if (v >= 0 && v < section.height) SetPixel(picture, section.left + u, static_cast<int>(v), colour);
    }
  }
}

}  // namespace

RgbColour FolderColour(size_t folder) {
  // The eight colours repeat, so folder 9 gets folder 1's colour.
  return kFolderColours[folder % (sizeof kFolderColours / sizeof kFolderColours[0])];
}

std::vector<int> MarkedSlicesOf(const MarkedVolume& volume, const std::vector<VoxelPoint>& points) {
  std::set<int> slices;
  for (const VoxelPoint& p : points) {
    const double xyz[3] = {p.x, p.y, p.z};
    double col, row, slice;
    StoredToSlice(volume.axes, volume.stored, xyz, &col, &row, &slice);
    const long s = std::lround(slice);
    // The set drops repeats and keeps slices ascending; slice indices are rounded and kept only
    // within 0 to ysize - 1.
    if (s >= 0 && s < volume.ysize) slices.insert(static_cast<int>(s));
  }
  return {slices.begin(), slices.end()};
}

VolumePictureLayout LayOutVolumePicture(const MarkedVolume& volume,
                                        const std::vector<int>& marked_slices,
                                        const std::vector<VoxelPoint>& points) {
  std::vector<int> shown;
  if (marked_slices.empty()) {
    shown.push_back(volume.ysize / 2);
  } else {
    shown.push_back(marked_slices.front());
    // For [2, 4, 6, 8, 10] this shows 2, then 6 (index 5 / 2 = 2), then 10.
    if (marked_slices.size() > 2) shown.push_back(marked_slices[marked_slices.size() / 2]);
    if (marked_slices.size() > 1) shown.push_back(marked_slices.back());
  }
  double rows = 0;
  for (const VoxelPoint& p : points) {
    const double xyz[3] = {p.x, p.y, p.z};
    double col, row, slice;
    StoredToSlice(volume.axes, volume.stored, xyz, &col, &row, &slice);
    rows += row;
  }
  // The mean row is rounded and clamped to 0 to xsize - 1, so the coronal section always falls
  // inside the volume.
  const int centre_row =
      points.empty() ? volume.xsize / 2
                     : std::clamp(static_cast<int>(std::lround(rows / points.size())), 0,
                                  volume.xsize - 1);

  VolumePictureLayout layout;
  auto add = [&layout](bool coronal, int index, int width, int height) {
    PictureSection section;
    section.coronal = coronal;
    section.index = index;
    // Each section starts four pixels after the previous one ends. With zsize 96 the lefts are 0,
    // 100, 200 and 300, for a width of 396.
    section.left = layout.width == 0 ? 0 : layout.width + kSectionGap;
    section.width = width;
    section.height = height;
    layout.width = section.left + width;
    layout.height = std::max(layout.height, height);
    layout.sections.push_back(section);
  };
  for (const int slice : shown) add(false, slice, volume.zsize, volume.xsize);
  add(true, centre_row, volume.zsize, volume.ysize);
  return layout;
}

RgbPicture DrawVolumePicture(const MarkedVolume& volume, const VolumePictureLayout& layout,
                             const std::vector<FolderPlane>& planes) {
  RgbPicture picture;
  picture.width = layout.width;
  picture.height = layout.height;
  // Zero fill leaves the gaps, and anything below a shorter section, black.
  picture.rgb.assign(static_cast<size_t>(layout.width) * layout.height * 3, 0);
  const SectionGrey grey(volume);
  for (const PictureSection& section : layout.sections) {
    for (int v = 0; v < section.height; ++v) {
      unsigned char* row = &picture.rgb[(static_cast<size_t>(v) * picture.width + section.left) * 3];
      for (int u = 0; u < section.width; ++u) {
        const unsigned char g = section.coronal ? grey.At(u, section.index, v)
                                                : grey.At(u, v, section.index);
        row[u * 3] = row[u * 3 + 1] = row[u * 3 + 2] = g;
      }
    }
    // Each section's lines go on right after its grey; since sections do not overlap, no later
    // grey covers them.
    for (auto plane = planes.rbegin(); plane != planes.rend(); ++plane)
      DrawPlaneLine(volume, section, plane->in_voxels, FolderColour(plane->folder), &picture);
  }
  return picture;
}
