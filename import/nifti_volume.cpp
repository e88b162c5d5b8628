#include "import/nifti_volume.h"

#include <nifti2_io.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "imagecore/byte_order.h"

namespace {

// Every refusal ends an open the way the Analyze import's refusals do.
constexpr int kRefused = 2;

ReadStatus Refuse(const std::string& text) { return ReadStatus::Failed(kRefused, text); }

// The header fields checked before the library builds its image record, which would refuse a bad
// dimension without saying which.
struct HeaderFacts {
  int64_t dim[8];
  int datatype;
};

bool ReadHeaderFacts(const char* path, HeaderFacts* facts) {
  int version = 0;
  void* raw = nifti_read_header(path, &version, 0);
  if (raw == nullptr) return false;
  bool known = true;
  // The header comes as stored; one written in the other byte order is put in the host's first.
  if (version == 2) {
    nifti_2_header* h = static_cast<nifti_2_header*>(raw);
    if (h->sizeof_hdr != static_cast<int>(sizeof *h)) nifti_swap_as_nifti2(h);
    for (int i = 0; i < 8; ++i) facts->dim[i] = h->dim[i];
    facts->datatype = h->datatype;
  } else if (version == 1) {
    nifti_1_header* h = static_cast<nifti_1_header*>(raw);
    if (h->sizeof_hdr != static_cast<int>(sizeof *h)) nifti_swap_as_nifti1(h);
    for (int i = 0; i < 8; ++i) facts->dim[i] = h->dim[i];
    facts->datatype = h->datatype;
  } else {
    known = false;
  }
  std::free(raw);
  return known;
}

bool StartsWithGzipMagic(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  unsigned char magic[2] = {0, 0};
  const bool gz = std::fread(magic, 1, 2, f) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
  std::fclose(f);
  return gz;
}

// Empty when `path` is not gzipped or its gzip stream decompresses cleanly to its end; otherwise
// zlib's reason.
std::string GzipDamage(const char* path) {
  if (!StartsWithGzipMagic(path)) return std::string();
  gzFile gz = gzopen(path, "rb");
  if (gz == nullptr) return "cannot be opened";
  static char buffer[1 << 16];
  while (gzread(gz, buffer, sizeof buffer) > 0) {
  }
  int code = Z_OK;
  const char* reason = gzerror(gz, &code);
  std::string damage = code == Z_OK || code == Z_STREAM_END ? std::string() : std::string(reason);
  gzclose(gz);
  // zlib names the file first; the caller's message already does.
  const std::string named = std::string(path) + ": ";
  if (damage.compare(0, named.size(), named) == 0) damage.erase(0, named.size());
  return damage;
}

std::string ImageFileName(const nifti_image* nim) {
  return nim->iname != nullptr ? nim->iname : std::string();
}

const char* UnreadableTypeName(int datatype) {
  switch (datatype) {
    case DT_COMPLEX64:
    case DT_COMPLEX128:
    case DT_COMPLEX256:
      return "complex";
    case DT_RGB24:
    case DT_RGBA32:
      return "RGB colour";
    default:
      return nullptr;
  }
}

// The refusal for what the header alone shows, or Ok.
ReadStatus CheckHeaderFacts(const std::string& name, const HeaderFacts& h) {
  if (h.dim[0] < 1 || h.dim[0] > 7)
    return Refuse(name + " has " + std::to_string(h.dim[0]) +
                  " dimensions in its header; a volume has 1 to 7");
  for (int i = 1; i <= h.dim[0]; ++i) {
    if (h.dim[i] < 1)
      return Refuse(name + " has a dimension below 1 in its header (dimension " +
                    std::to_string(i) + " is " + std::to_string(h.dim[i]) + ")");
  }
  if (const char* kind = UnreadableTypeName(h.datatype))
    return Refuse(name + " holds " + kind + " data, which cannot be shown as a grey volume");
  if (!IsConvertibleNiftiType(h.datatype))
    return Refuse(name + " has the data type " + std::to_string(h.datatype) +
                  ", which cannot be read");

  int64_t size[3];
  for (int i = 0; i < 3; ++i) size[i] = i < h.dim[0] ? h.dim[i + 1] : 1;
  int nbyper = 0, swapsize = 0;
  nifti_datatype_sizes(h.datatype, &nbyper, &swapsize);
  const size_t widest = static_cast<size_t>(nbyper) > sizeof(int) ? nbyper : sizeof(int);
  const size_t limit = AllocationLimitBytes();
  // Each factor is checked against the limit before it is multiplied, so nothing overflows.
  bool fits = size[0] <= INT32_MAX && size[1] <= INT32_MAX && size[2] <= INT32_MAX &&
              ElementCountFits(static_cast<int>(size[0]), static_cast<int>(size[1]),
                               static_cast<int>(size[2]));
  if (fits) {
    const size_t count = static_cast<size_t>(size[0]) * size[1] * size[2];
    fits = count <= limit / widest;
  }
  if (!fits)
    return Refuse(name + " has more voxels (" + std::to_string(size[0]) + " x " +
                  std::to_string(size[1]) + " x " + std::to_string(size[2]) +
                  ") than this machine can hold (at most " + std::to_string(limit >> 20) +
                  " MB per volume)");
  return ReadStatus::Ok();
}

// Refuses an uncompressed image file too short for every volume the header declares; a gzipped
// one is checked as it is read, since its length says nothing of the data's.
ReadStatus CheckImageLength(const std::string& name, const nifti_image* nim) {
  const std::string image = ImageFileName(nim);
  if (StartsWithGzipMagic(image.c_str())) return ReadStatus::Ok();
  const int64_t have = nifti_get_filesize(image.c_str());
  // The volumes beyond the first (dimensions 4 to 7) may declare more bytes than a count can hold.
  const int64_t offset = nim->iname_offset;
  const int64_t nvox = nim->nvox;
  // (The open has refused a count below 1 already.)
  if (offset < 0 || nim->nbyper <= 0 || nvox > (INT64_MAX - offset) / nim->nbyper) {
    return Refuse(name + " is shorter than its header says (" + std::to_string(have) +
                  " of more than " + std::to_string(INT64_MAX) + " bytes)");
  }
  const int64_t need = offset + nvox * nim->nbyper;
  if (have < need)
    return Refuse(name + " is shorter than its header says (" + std::to_string(have) + " of " +
                  std::to_string(need) + " bytes)");
  return ReadStatus::Ok();
}

void CopyAffine(const nifti_dmat44& m, NiftiHeader* out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->affine[r][c] = m.m[r][c];
  out->has_affine = true;
  double linear[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) linear[r][c] = m.m[r][c];
  out->has_anatomy = MatchAnatomicalAxes(linear, &out->anatomy);
}

// What the library's image record says, for a header that passed the checks.
NiftiHeader HeaderOf(const nifti_image* nim) {
  NiftiHeader h;
  h.size[0] = static_cast<int>(nim->nx);
  h.size[1] = static_cast<int>(nim->ny);
  h.size[2] = static_cast<int>(nim->nz);
  h.voxel_size[0] = static_cast<float>(std::fabs(nim->dx));
  h.voxel_size[1] = static_cast<float>(std::fabs(nim->dy));
  h.voxel_size[2] = static_cast<float>(std::fabs(nim->dz));
  h.volume_count = nim->nvox / (static_cast<long long>(nim->nx) * nim->ny * nim->nz);
  h.datatype = nim->datatype;
  h.bytes_per_voxel = nim->nbyper;
  h.slope = nim->scl_slope;
  h.inter = nim->scl_inter;
  if (nim->sform_code > 0) {
    CopyAffine(nim->sto_xyz, &h);
  } else if (nim->qform_code > 0) {
    CopyAffine(nim->qto_xyz, &h);
  }
  return h;
}

// The library's code for a file stored most significant byte first.
constexpr int kNiftiBigEndian = 2;

// Reverses the bytes of each of the `count` values of `bytes` at `data`.
void SwapEach(void* data, int64_t count, int bytes) {
  auto* p = static_cast<unsigned char*>(data);
  for (int64_t i = 0; i < count; ++i, p += bytes) {
    if (bytes == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      v = SwapBytes16(v);
      std::memcpy(p, &v, 2);
    } else if (bytes == 4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      v = SwapBytes32(v);
      std::memcpy(p, &v, 4);
    } else if (bytes == 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      v = SwapBytes64(v);
      std::memcpy(p, &v, 8);
    }
  }
}

// The library's rule for floating-point voxels that are not finite (every bit of the exponent
// set): they read as 0.
template <typename Bits>
void ZeroNonFinite(void* data, int64_t count, Bits exponent) {
  typedef Bits __attribute__((may_alias)) AliasedBits;
  auto* bits = static_cast<AliasedBits*>(data);
  // Kept or cleared through a mask, eight at a time, so that the compiler vectorises the loop.
  auto zero_if_not_finite = [exponent](Bits& b) {
    b &= Bits{0} - static_cast<Bits>((b & exponent) != exponent);
  };
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    for (int j = 0; j < 8; ++j) zero_if_not_finite(bits[i + j]);
  }
  for (; i < count; ++i) zero_if_not_finite(bits[i]);
}

// The refusal of a read of the voxels that stopped short.
ReadStatus ShortRead(const std::string& name, const std::string& image) {
  const std::string damage = GzipDamage(image.c_str());
  if (!damage.empty()) return Refuse("The gzip stream of " + name + " is broken (" + damage + ")");
  return Refuse(name + " is shorter than its header says");
}

}  // namespace

struct NiftiVoxels::State {
  std::string name;           // the path as given, for the messages
  std::string image;          // the file that holds the voxels
  nifti_image* nim = nullptr;  // the header as the library read it, without data
  znzFile file = nullptr;     // open once the first voxels are read
  bool gzipped = false;

  ~State() {
    Close();
    if (nim != nullptr) nifti_image_free(nim);
  }
  void Close() {
    if (file != nullptr) znzclose(file);
    file = nullptr;
  }
};

NiftiVoxels::NiftiVoxels() = default;
NiftiVoxels::~NiftiVoxels() = default;

ReadStatus NiftiVoxels::Open(const char* path, NiftiHeader* header) {
  state_.reset();
  const std::string name = path;
  if (access(path, R_OK) != 0) return Refuse("Cannot open " + name + ": " + std::strerror(errno));
  // The library's own complaints would come before, and in other words than, the refusal below.
  nifti_set_debug_level(0);
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return Refuse(name + " is not a regular file");

  HeaderFacts facts;
  if (!ReadHeaderFacts(path, &facts)) {
    const std::string damage = GzipDamage(path);
    if (!damage.empty()) return Refuse("The gzip stream of " + name + " is broken (" + damage + ")");
    return Refuse(name + " has no readable NIfTI header");
  }
  ReadStatus status = CheckHeaderFacts(name, facts);
  if (!status.ok()) return status;

  auto state = std::make_unique<State>();
  state->name = name;
  state->nim = nifti_image_read(path, 0);
  if (state->nim == nullptr) return Refuse(name + " has no readable NIfTI header");
  // The library takes the sizes beyond the header's dimension count from the header as they are,
  // where a 0 would leave a volume of no voxels.
  const nifti_image* nim = state->nim;
  if (nim->nx < 1 || nim->ny < 1 || nim->nz < 1 || nim->nvox < 1)
    return Refuse(name + " has a dimension below 1 in its header (" + std::to_string(nim->nx) +
                  " x " + std::to_string(nim->ny) + " x " + std::to_string(nim->nz) + ")");
  state->image = ImageFileName(state->nim);
  if (state->image.empty() || access(state->image.c_str(), R_OK) != 0) {
    return Refuse("The image file of " + name + " is missing" +
                  (state->image.empty() ? std::string() : " (" + state->image + ")"));
  }
  status = CheckImageLength(name, state->nim);
  if (!status.ok()) return status;
  state->gzipped = StartsWithGzipMagic(state->image.c_str());
  *header = HeaderOf(state->nim);
  state_ = std::move(state);
  return ReadStatus::Ok();
}

bool NiftiVoxels::gzipped() const { return state_ != nullptr && state_->gzipped; }

ReadStatus NiftiVoxels::Read(void* out, int64_t bytes) {
  State& s = *state_;
  if (s.file == nullptr) {
    s.file = znzopen(s.image.c_str(), "rb", s.gzipped ? 1 : 0);
    if (znz_isnull(s.file) ||
        znzseek(s.file, static_cast<znz_off_t>(s.nim->iname_offset), SEEK_SET) < 0) {
      s.Close();
      return ShortRead(s.name, s.image);
    }
  }
  if (static_cast<int64_t>(znzread(out, 1, static_cast<size_t>(bytes), s.file)) != bytes)
    return ShortRead(s.name, s.image);
  const int64_t count = bytes / s.nim->nbyper;
  // In the host's byte order, as the library's own read gives them.
  if ((s.nim->byteorder == kNiftiBigEndian) != kHostIsBigEndian) SwapEach(out, count, s.nim->nbyper);
  if (s.nim->datatype == DT_FLOAT32) ZeroNonFinite<uint32_t>(out, count, 0x7F800000u);
  if (s.nim->datatype == DT_FLOAT64) ZeroNonFinite<uint64_t>(out, count, 0x7FF0000000000000u);
  return ReadStatus::Ok();
}

ReadStatus NiftiVoxels::Rewind() {
  state_->Close();
  return ReadStatus::Ok();
}

ReadStatus TryReadNiftiHeader(const char* path, NiftiHeader* header) {
  NiftiVoxels voxels;
  return voxels.Open(path, header);
}

ReadStatus TryReadNifti(const char* path, NiftiVolume* out) {
  NiftiVolume volume;
  NiftiVoxels voxels;
  ReadStatus status = voxels.Open(path, &volume.header);
  if (!status.ok()) return status;
  const NiftiHeader& h = volume.header;
  const std::string name = path;
  const size_t count = static_cast<size_t>(h.VoxelCount());
  const int64_t bytes = static_cast<int64_t>(count) * h.bytes_per_voxel;
  void* buffer = std::malloc(static_cast<size_t>(bytes));
  if (buffer == nullptr) return Refuse("Not enough memory to read " + name);
  status = voxels.Read(buffer, bytes);
  if (status.ok() && !TryCreateScene(h.size[0], h.size[1], h.size[2], &volume.scene).ok()) {
    status = Refuse("Not enough memory to read " + name);
  }
  if (status.ok()) {
    volume.values = ConvertNiftiValues(h.datatype, buffer, count, h.slope, h.inter,
                                       volume.scene->data);
    volume.scene->dx = h.voxel_size[0];
    volume.scene->dy = h.voxel_size[1];
    volume.scene->dz = h.voxel_size[2];
    *out = volume;
  }
  std::free(buffer);
  return status;
}
