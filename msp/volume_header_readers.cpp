#include "msp/volume_header_readers.h"

#include <functional>

#include "imagecore/fatal_exit.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"

// Until the readers have forms that return their failure, a failed read is caught at the readers'
// one way out (FatalExit) and turned into a status; the reader has then printed its own message.
namespace {

struct ReaderEnded {
  int status;
};

[[noreturn]] void ThrowReaderEnded(int status) {
  throw ReaderEnded{status};
}

ReadStatus CatchReaderEnd(const std::function<void()>& read) {
  const FatalExitHook previous = SetFatalExitHook(ThrowReaderEnded);
  ReadStatus status;
  try {
    read();
  } catch (const ReaderEnded& ended) {
    status = ReadStatus::Failed(ended.status, "cannot be read (the reader's message is above)");
  }
  SetFatalExitHook(previous);
  return status;
}

}  // namespace

ReadStatus ReadScnGeometry(const std::string& path, VolumeGeometry* geometry) {
  return CatchReaderEnd([&] {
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
  return CatchReaderEnd([&] {
    read_hdr(path.c_str(), 16);
    for (int i = 0; i < 3; ++i) {
      geometry->size[i] = hdr.dim[i + 1];
      geometry->voxel_size[i] = hdr.pixdim[i];
    }
  });
}
