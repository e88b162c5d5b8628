/*
 * Converts a PlaneAlignment into an ITK transform and a FLIRT matrix, and into their texts. The
 * ITK transform is the inverse motion, from corrected to original, conjugated by the LPS flip when
 * scanner coordinates exist. The FLIRT matrix is the forward motion in voxels, conjugated into
 * FSL's scaled-voxel coordinates.
 */
#include "marking/align/transform_files.h"

#include <cstdio>

namespace {

// LPS from RAS and back: the scanner's x and y negated.
Affine3 LpsFlip() {
  Affine3 flip;
  flip.m[0][0] = -1;
  flip.m[1][1] = -1;
  return flip;
}

double Determinant(const Affine3& a) {
  const double(*m)[4] = a.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// A number as the C locale writes it, whatever the process's locale: %.17g gives the double back.
std::string Number(double value, const char* format) {
  char text[64];
  // Zero is passed as 0.0 so that -0.0 is written as 0, and commas become dots for locales that
  // use a decimal comma.
  std::snprintf(text, sizeof text, format, value == 0 ? 0.0 : value);
  std::string out = text;
  for (char& c : out)
    if (c == ',') c = '.';
  return out;
}

}  // namespace

Affine3 ItkTransform(const PlaneAlignment& alignment) {
  Affine3 to_original;
  Invert(alignment.to_corrected, &to_original);
  if (!alignment.scanner) return to_original;
  // The flip is its own inverse, so F T F takes LPS points to RAS, applies the RAS map, and
  // returns to LPS.
  return Compose(LpsFlip(), Compose(to_original, LpsFlip()));
}

std::string ItkTransformText(const PlaneAlignment& alignment) {
  const Affine3 t = ItkTransform(alignment);
  std::string text =
      "#Insight Transform File V1.0\n#Transform 0\nTransform: AffineTransform_double_3_3\n"
      "Parameters:";
  // The nine linear entries are written row by row, followed by the three translations.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) text += " " + Number(t.m[r][c], "%.17g");
  for (int r = 0; r < 3; ++r) text += " " + Number(t.m[r][3], "%.17g");
  // The centre is 0, so the parameters' translation is the map's own.
  text += "\nFixedParameters: 0 0 0\n";
  return text;
}

Affine3 FslScaledVoxels(const VolumeGeometry& grid) {
  Affine3 scaled;
  for (int i = 0; i < 3; ++i) scaled.m[i][i] = grid.voxel_size[i];
  // For example, nx = 256 at 1 mm puts voxel 0 at 255 and voxel 255 at 0.
  if (grid.has_scanner && Determinant(VoxelToWorld(grid)) > 0) {
    scaled.m[0][0] = -grid.voxel_size[0];
    scaled.m[0][3] = (grid.size[0] - 1) * grid.voxel_size[0];
  }
  return scaled;
}

Affine3 FlirtMatrix(const PlaneAlignment& alignment, const VolumeGeometry& grid) {
  const Affine3 scaled = FslScaledVoxels(grid);
  Affine3 unscaled, world_to_voxel;
  Invert(scaled, &unscaled);
  Invert(alignment.voxel_to_world, &world_to_voxel);
  const Affine3 voxel_motion =
      Compose(world_to_voxel, Compose(alignment.to_corrected, alignment.voxel_to_world));
  // Read right to left: scaled original coordinates go to voxels, through the voxel motion, then
  // back to scaled coordinates.
  return Compose(scaled, Compose(voxel_motion, unscaled));
}

std::string FlirtMatrixText(const Affine3& matrix) {
  std::string text;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) text += Number(matrix.m[r][c], "%.10f") + "  ";
    text += "\n";
  }
  text += "0  0  0  1  \n";
  return text;
}
