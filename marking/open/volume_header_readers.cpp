/*
 * Fills a caller's VolumeGeometry from an SCN, Analyze or NIfTI file, one function per kind, each
 * returning the reader's status instead of exiting. The SCN and Analyze readers write into
 * *geometry only after their header read succeeded, and prefix any failure with the path through
 * NamingTheFile. The NIfTI reader passes its own status through. IsNiftiVolume lets a caller tell
 * a NIfTI .hdr from an Analyze one.
 */
#include "marking/open/volume_header_readers.h"

#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "import/nifti_volume.h"

// Only the headers are read: the sizes and voxel sizes are all the command needs. A failure
// names the file and carries the reader's own message.
namespace {

// The path is prefixed on every failure, even when the reader's message already names it.
ReadStatus NamingTheFile(const std::string& path, const ReadStatus& status) {
  return ReadStatus::Failed(status.exit_status, path + ": " + status.message);
}

}  // namespace

ReadStatus ReadScnGeometry(const std::string& path, VolumeGeometry* geometry) {
  SceneHeader header;
  const ReadStatus status = TryReadSceneHeader(path.c_str(), &header);
  if (!status.ok()) return NamingTheFile(path, status);
  geometry->size[0] = header.xsize;
  geometry->size[1] = header.ysize;
  geometry->size[2] = header.zsize;
  geometry->voxel_size[0] = header.dx;
  geometry->voxel_size[1] = header.dy;
  geometry->voxel_size[2] = header.dz;
  return status;
}

ReadStatus ReadAnalyzeGeometry(const std::string& path, VolumeGeometry* geometry) {
  AnalyzeHeader header;
  const ReadStatus status = TryReadAnalyzeHeader(path.c_str(), &header);
  if (!status.ok()) return NamingTheFile(path, status);
  // dim[i + 1] skips dim[0], so i = 0 reads dim[1], the x size, while pixdim is read from index 0.
  for (int i = 0; i < 3; ++i) {
    geometry->size[i] = header.dim[i + 1];
    geometry->voxel_size[i] = header.pixdim[i];
  }
  return status;
}

ReadStatus ReadNiftiGeometry(const std::string& path, VolumeGeometry* geometry) {
  NiftiVolume volume;
  const ReadStatus status = TryReadNifti(path.c_str(), &volume);
  if (!status.ok()) return status;
  geometry->size[0] = volume.scene->xsize;
  geometry->size[1] = volume.scene->ysize;
  geometry->size[2] = volume.scene->zsize;
  geometry->voxel_size[0] = volume.scene->dx;
  geometry->voxel_size[1] = volume.scene->dy;
  geometry->voxel_size[2] = volume.scene->dz;
  // has_scanner follows the volume's own flag, and the affine is copied whether or not that flag
  // is set.
  geometry->has_scanner = volume.has_affine;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) geometry->voxel_to_scanner[r][c] = volume.affine[r][c];
  }
  // The scene that TryReadNifti allocated is destroyed once its sizes are copied; the geometry
  // keeps no pointer into it.
  DestroyScene(volume.scene);
  return ReadStatus::Ok();
}

bool IsNiftiVolume(const std::string& path) {
  return IsNiftiFile(path.c_str());
}
