/*
 * Reads only a volume's header to learn its grid. ReadVolumeGeometry asks VolumeKindOf which
 * reader applies and hands the path to the matching per-kind helper. It copies that helper's
 * result into the caller's geometry only when the helper succeeded. Each helper builds a local
 * VolumeGeometry through GridGeometry, which sets the sizes and voxel sizes and leaves the scanner
 * mapping off; the NIfTI and DICOM helpers then add the voxel to scanner affine. Failures from
 * readers whose messages lack the path get it prefixed by NamingTheFile.
 */
#include "marking/open/volume_geometry.h"

#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "import/dicom_apart.h"
#include "import/nifti_volume.h"
#include "import/volume_kind.h"

namespace {

// Most of the SCN, Analyze and DICOM readers' messages do not name the path asked for; the NIfTI
// reader's do.
ReadStatus NamingTheFile(const std::string& path, const ReadStatus& status) {
  // A message that already contains the path is returned untouched, so the path never appears
  // twice; the exit status is kept either way.
  if (status.message.find(path) != std::string::npos) return status;
  return ReadStatus::Failed(status.exit_status, path + ": " + status.message);
}

ReadStatus ReadScnGeometry(const std::string& path, VolumeGeometry* geometry) {
  SceneHeader header;
  ReadStatus status = TryReadSceneHeader(path.c_str(), &header);
  if (!status.ok()) return NamingTheFile(path, status);
  // Its message names the file already.
  status = CheckSceneLength(path.c_str(), header);
  // The length check takes the header just read, so it can only run after the header read has
  // succeeded.
  if (!status.ok()) return status;
  *geometry = GridGeometry(header.xsize, header.ysize, header.zsize, header.dx, header.dy,
                           header.dz);
  return status;
}

ReadStatus ReadAnalyzeGeometry(const std::string& path, VolumeGeometry* geometry) {
  AnalyzeHeader header;
  // dim is read from index 1 onward, as in an Analyze 7.5 header, where dim[0] holds the number of
  // dimensions rather than a size.
  const ReadStatus status = TryReadAnalyzeHeader(path.c_str(), &header);
  if (!status.ok()) return NamingTheFile(path, status);
  *geometry = GridGeometry(header.dim[1], header.dim[2], header.dim[3], header.pixdim[0],
                           header.pixdim[1], header.pixdim[2]);
  return status;
}

ReadStatus ReadNiftiGeometry(const std::string& path, VolumeGeometry* geometry) {
  NiftiHeader header;
  const ReadStatus status = TryReadNiftiHeader(path.c_str(), &header);
  // The NIfTI reader's messages name the path already, so its status passes through unchanged.
  if (!status.ok()) return status;
  *geometry = GridGeometry(header.size[0], header.size[1], header.size[2], header.voxel_size[0],
                           header.voxel_size[1], header.voxel_size[2]);
  // The twelve affine entries are copied even when has_affine is false, so callers must check
  // has_scanner before using voxel_to_scanner.
  geometry->has_scanner = header.has_affine;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) geometry->voxel_to_scanner[r][c] = header.affine[r][c];
  }
  return status;
}

// The series the path opens, placed from its headers alone; its scanner coordinates are RAS, as
// a NIfTI header's.
ReadStatus ReadDicomGeometry(const std::string& path, VolumeGeometry* geometry) {
  DicomSeriesEntry series;
  int series_in_folder = 0;
  DicomSeriesLayout layout;
  // The series of the file, or the folder's only series, is found and laid out from its headers;
  // series and series_in_folder are filled, but only the layout's grid is used here.
  const ReadStatus status = CheckDicomSeriesOfPathApart(path, &series, &series_in_folder, &layout);
  if (!status.ok()) return NamingTheFile(path, status);
  // Columns give x, rows give y and the count of sorted slices gives z: a series of 40 images of
  // 512 by 512 gives sizes 512, 512, 40.
  const DicomGrid& grid = layout.grid;
  *geometry = GridGeometry(grid.columns, grid.rows, static_cast<int>(grid.sorted.size()),
                           grid.voxel_size[0], grid.voxel_size[1], grid.voxel_size[2]);
  // A DICOM series always gets a scanner mapping, the grid's to_ras, unlike an SCN or Analyze
  // volume.
  geometry->has_scanner = true;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) geometry->voxel_to_scanner[r][c] = grid.to_ras[r][c];
  }
  return status;
}

}  // namespace

// Sizes and voxel sizes are copied as given; has_scanner and the affine keep their struct
// defaults, false and zeros.
VolumeGeometry GridGeometry(int xsize, int ysize, int zsize, double dx, double dy, double dz) {
  VolumeGeometry geometry;
  geometry.size[0] = xsize;
  geometry.size[1] = ysize;
  geometry.size[2] = zsize;
  geometry.voxel_size[0] = dx;
  geometry.voxel_size[1] = dy;
  geometry.voxel_size[2] = dz;
  return geometry;
}

ReadStatus ReadVolumeGeometry(const std::string& path, VolumeGeometry* geometry) {
  // The reader writes into a local first, so that *geometry is left as it was on any failure.
  VolumeGeometry read;
  ReadStatus status;
  switch (VolumeKindOf(path)) {
    case VolumeKind::kScn:
      status = ReadScnGeometry(path, &read);
      break;
    case VolumeKind::kAnalyze:
      status = ReadAnalyzeGeometry(path, &read);
      break;
    case VolumeKind::kNifti:
      status = ReadNiftiGeometry(path, &read);
      break;
    case VolumeKind::kDicom:
      status = ReadDicomGeometry(path, &read);
      break;
    case VolumeKind::kUnknown:
      // An unknown kind returns at once with status 2, before the copy below can run.
      return ReadStatus::Failed(2, path + ": not a volume Dorvane reads");
  }
  if (status.ok()) *geometry = read;
  return status;
}
