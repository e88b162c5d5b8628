#include "import/volume_kind.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "imagecore/regular_file.h"

namespace {

// One row per name ending, in the order they are tried.
struct KindByName {
  const char* ending;      // lower case; a name matches it in any case
  VolumeKind kind;         // what the name alone says
  bool nifti_magic_wins;   // a header carrying the NIfTI magic is NIfTI whatever the name says
};

constexpr KindByName kKinds[] = {
    {".nii", VolumeKind::kNifti, false},
    {".nii.gz", VolumeKind::kNifti, false},
    {".hdr", VolumeKind::kAnalyze, true},
    // A gzipped Analyze header is not read; a gzipped NIfTI pair is.
    {".hdr.gz", VolumeKind::kUnknown, true},
    {".scn", VolumeKind::kScn, false},
    {".dcm", VolumeKind::kDicom, false},
};

bool EndsWithIgnoringCase(const std::string& name, const char* ending) {
  const size_t n = std::strlen(ending);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != ending[i])
      return false;
  }
  return true;
}

// The header sizes and magic positions of the two NIfTI versions.
constexpr int kNifti1HeaderBytes = 348;
constexpr int kNifti1MagicAt = 344;
constexpr int kNifti2HeaderBytes = 540;
constexpr int kNifti2MagicAt = 4;

// The first field, sizeof_hdr, in either byte order.
bool SizeofHdrIs(const unsigned char* bytes, int size) {
  const unsigned b0 = size & 0xFF, b1 = (size >> 8) & 0xFF;
  const bool little = bytes[0] == b0 && bytes[1] == b1 && bytes[2] == 0 && bytes[3] == 0;
  const bool big = bytes[3] == b0 && bytes[2] == b1 && bytes[1] == 0 && bytes[0] == 0;
  return little || big;
}

// "n+1\0" (single file) or "ni1\0" (pair), with the version's digit: what the NIfTI library
// takes for its version.
bool MagicIs(const unsigned char* magic, char version) {
  return magic[0] == 'n' && (magic[1] == '+' || magic[1] == 'i') && magic[2] == version &&
         magic[3] == '\0';
}

// Whether the regular file at `path`, gzipped or not, starts with a NIfTI-1 or NIfTI-2 header.
bool HasNiftiMagic(const std::string& path) {
  // Only a regular file is read: reading a named pipe would wait for a writer.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  gzFile file = gzopen(path.c_str(), "rb");  // reads a plain file as it is
  if (file == nullptr) return false;
  unsigned char header[kNifti2HeaderBytes];
  const int got = gzread(file, header, sizeof header);
  gzclose(file);
  if (got >= kNifti1HeaderBytes && SizeofHdrIs(header, kNifti1HeaderBytes))
    return MagicIs(header + kNifti1MagicAt, '1');
  if (got >= kNifti2HeaderBytes && SizeofHdrIs(header, kNifti2HeaderBytes))
    return MagicIs(header + kNifti2MagicAt, '2');
  return false;
}

// Whether the folder at `path` holds a DICOM file of its own.
bool FolderHoldsDicom(const std::string& path) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end;
       it.increment(error)) {
    if (HasDicomPreamble(it->path().string())) return true;
  }
  return false;
}

}  // namespace

bool HasDicomPreamble(const std::string& path) {
  std::FILE* f = nullptr;
  if (OpenInputFile(path.c_str(), &f) != InputOpen::kOpened) return false;
  char start[132];
  const bool dicom = std::fread(start, 1, sizeof start, f) == sizeof start &&
                     std::memcmp(start + 128, "DICM", 4) == 0;
  std::fclose(f);
  return dicom;
}

VolumeKind VolumeKindOf(const std::string& path) {
  for (const KindByName& row : kKinds) {
    if (!EndsWithIgnoringCase(path, row.ending)) continue;
    if (row.nifti_magic_wins && HasNiftiMagic(path)) return VolumeKind::kNifti;
    return row.kind;
  }
  // DICOM files seldom carry an ending: their preamble tells them.
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    return FolderHoldsDicom(path) ? VolumeKind::kDicom : VolumeKind::kUnknown;
  return HasDicomPreamble(path) ? VolumeKind::kDicom : VolumeKind::kUnknown;
}

std::vector<std::string> VolumeKindEndings(VolumeKind kind) {
  std::vector<std::string> endings;
  if (kind == VolumeKind::kUnknown) return endings;
  for (const KindByName& row : kKinds) {
    if (row.kind == kind || (kind == VolumeKind::kNifti && row.nifti_magic_wins))
      endings.push_back(row.ending);
  }
  return endings;
}

std::vector<std::string> VolumeDataFiles(const std::string& path) {
  std::vector<std::string> files = {path};
  std::vector<std::string> images;
  if (EndsWithIgnoringCase(path, ".hdr")) {
    const std::string stem = path.substr(0, path.size() - 3);
    for (const char* extension : {"img", "IMG", "Img"}) images.push_back(stem + extension);
  } else if (EndsWithIgnoringCase(path, ".hdr.gz")) {
    const std::string stem = path.substr(0, path.size() - 6);
    for (const char* extension : {"img.gz", "IMG.gz", "Img.gz"}) images.push_back(stem + extension);
  }
  for (const std::string& image : images) {
    std::error_code error;
    if (std::filesystem::is_regular_file(image, error)) {
      files.push_back(image);
      break;
    }
  }
  return files;
}
