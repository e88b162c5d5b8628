/*
 * Reads a volume into a MarkedVolume, either from a scene file or from an Analyze header with its
 * image file beside it. Each reader returns a ReadStatus and leaves *volume null until a read
 * succeeds.
 */
#include "app/open/marked_volume_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "imagecore/scn_file.h"
#include "import/analyze.h"

namespace {

// Compared with the header's byte order to decide whether samples must be swapped.
constexpr bool kHostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Closes the descriptor when the read is done, whichever way it ends.
class InputFile {
 public:
  // Takes ownership of the descriptor; a negative one is never closed.
  explicit InputFile(int fd) : fd_(fd) {}
  ~InputFile() {
    if (fd_ >= 0) close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The image file beside the header, under the same name with its extension in one of the three
// spellings that occur in practice.
int OpenAnalyzeImage(const char* hdr_path) {
  std::string name(hdr_path);
  // The last three characters are replaced in place for each spelling, so a header path ending in
  // "hdr" is tried as "img", "IMG" and "Img" in turn.
  if (name.size() < 3) return -1;
  for (const char* extension : {"img", "IMG", "Img"}) {
    name.replace(name.size() - 3, 3, extension);
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  return -1;
}

}  // namespace

ReadStatus ReadMarkedScene(const char* path, MarkedVolume** volume, const ReadProgress& progress) {
  *volume = nullptr;
  (void)progress;
  // The scene is freed after the conversion, whatever its status.
  Scene* scene = ReadScene(path);
  const ReadStatus status = MarkedVolumeFromScene(scene, volume);
  DestroyScene(scene);
  return status;
}

ReadStatus ReadMarkedAnalyze(const char* hdr_path, MarkedVolume** volume,
                             const ReadProgress& progress) {
  *volume = nullptr;
  // read_hdr fills the global hdr, which is copied at once.
  read_hdr(hdr_path, 16);
  const AnalyzeHeader header = hdr;
  InputFile image(OpenAnalyzeImage(hdr_path));
  if (image.fd() < 0) return ReadStatus::Failed(2, "** unable to open .img file.");
  // Any bitpix other than 8 or 32 is read as signed 16-bit.
  SampleKind kind = SampleKind::kSigned16;
  if (header.bitpix == 8) {
    kind = SampleKind::kUnsigned8;
  } else if (header.bitpix == 32) {
    // At 32 bits the datatype decides: 8 is signed integers, 16 is floats, and any other value
    // fails with code 4.
    if (header.datatype == 8) {
      kind = SampleKind::kSigned32;
    } else if (header.datatype == 16) {
      kind = SampleKind::kFloat32;
    } else {
      return ReadStatus::Failed(4, "** unknown datatype " + std::to_string(header.datatype) + ".");
    }
  }
  const StoredSamples samples{image.fd(),
                              0,
                              StoredSize{{header.dim[1], header.dim[2], header.dim[3]}},
                              kind,
                              (header.big_endian != 0) != kHostIsBigEndian,
                              true,
                              true};
  const ReadStatus status = ReadStretchedSamples(samples, volume, progress);
  // The voxel spacing is set only on success, when *volume holds a volume.
  if (status.ok()) {
    (*volume)->dx = header.pixdim[0];
    (*volume)->dy = header.pixdim[1];
    (*volume)->dz = header.pixdim[2];
  }
  return status;
}
