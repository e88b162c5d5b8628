/*
 * Fills a VolumeGeometry from an SCN scene, an Analyze header or a NIfTI file. The SCN and Analyze
 * readers can only fail by calling FatalExit, so their work runs inside CatchReaderEnd, which
 * turns that exit into a failed status. The NIfTI reader returns its own status and also supplies
 * the voxel-to-scanner mapping. In each reader the fields are written only after the read has
 * succeeded, so a failure leaves the geometry as it was.
 */
#include "msp/volume_header_readers.h"

#include <functional>

#include "imagecore/fatal_exit.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "import/nifti_volume.h"

// Until the readers have forms that return their failure, a failed read is caught at the readers'
// one way out (FatalExit) and turned into a status; the reader has then printed its own message.
namespace {

struct ReaderEnded {
  int status;
};

[[noreturn]] void ThrowReaderEnded(int status) {
  throw ReaderEnded{status};
}

ReadStatus CatchReaderEnd(const std::string& path, const std::function<void()>& read) {
  // The hook turns the reader's exit into an exception carrying its exit status, which unwinds out
  // of `read` to the catch below instead of ending the program.
  const FatalExitHook previous = SetFatalExitHook(ThrowReaderEnded);
  ReadStatus status;
  try {
    read();
  } catch (const ReaderEnded& ended) {
    status =
        ReadStatus::Failed(ended.status, path + ": cannot be read (the reader's message is above)");
  }
  // Restored on both the success and the failure path, so fatal exits outside this read behave as
  // before.
  SetFatalExitHook(previous);
  return status;
}

}  // namespace

ReadStatus ReadScnGeometry(const std::string& path, VolumeGeometry* geometry) {
  return CatchReaderEnd(path, [&] {
    Scene* scene = ReadScene(path.c_str());
    geometry->size[0] = scene->xsize;
    geometry->size[1] = scene->ysize;
    geometry->size[2] = scene->zsize;
    geometry->voxel_size[0] = scene->dx;
    geometry->voxel_size[1] = scene->dy;
    geometry->voxel_size[2] = scene->dz;
    DestroyScene(scene);
  });
}

ReadStatus ReadAnalyzeGeometry(const std::string& path, VolumeGeometry* geometry) {
  return CatchReaderEnd(path, [&] {
    read_hdr(path.c_str(), 16);
    for (int i = 0; i < 3; ++i) {
      // The sizes start at dim[1], so dim[0] is skipped.
      geometry->size[i] = hdr.dim[i + 1];
      geometry->voxel_size[i] = hdr.pixdim[i];
    }
  });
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
  geometry->has_scanner = volume.has_affine;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) geometry->voxel_to_scanner[r][c] = volume.affine[r][c];
  }
  // Only the header values are kept; the scene is released once they are copied.
  DestroyScene(volume.scene);
  return ReadStatus::Ok();
}

bool IsNiftiVolume(const std::string& path) {
  return IsNiftiFile(path.c_str());
}
