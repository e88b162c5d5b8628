/*
 * Writes a volume aligned to a plane as one gzipped single-file NIfTI. WriteAlignedVolume reads
 * NIfTI, SCN, Analyze (through a temporary SCN scene) or DICOM into a nifti_image held by
 * NiftiImage. It then either moves only the header's scanner coordinates by the alignment or
 * resamples the voxels in place with a cubic B-spline. FileBytes lays out the header and voxels,
 * and Gzip compresses them on several threads as consecutive gzip members. The image is released
 * before WriteFileReplacing runs, so only the compressed bytes are held during the write.
 */
#include "marking/align/aligned_volume.h"

#include <nifti2_io.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "import/dicom_samples_read.h"
#include "import/nifti_volume.h"
#include "marking/align/cubic_bspline.h"
#include "marking/files/safe_file_write.h"

namespace {

// nifti_image_free releases the image with its data, so every early return below frees what it has
// built so far.
struct NiftiImageFree {
  void operator()(nifti_image* image) const { nifti_image_free(image); }
};
using NiftiImage = std::unique_ptr<nifti_image, NiftiImageFree>;

// The first volume of a NIfTI file with its header, as three dimensions and no extensions. The
// voxels come through the project's own reader (which reads the file named, never a sibling).
bool ReadNiftiVolume(const std::string& path, NiftiImage* out, std::string* message) {
  // The project's reader checks the header, its sizes and the allocation cap before the library
  // reads the header or any voxel buffer is allocated.
  NiftiVoxels voxels;
  NiftiHeader header;
  ReadStatus status = voxels.Open(path.c_str(), &header);
  if (!status.ok()) {
    *message = status.message;
    return false;
  }
  // With read_data 0 the library reads the header only; the voxels come from `voxels`.
  NiftiImage image(nifti_image_read(path.c_str(), 0));
  if (image == nullptr) {
    *message = path + ": the NIfTI library cannot read its header";
    return false;
  }
  // The extensions are dropped because FileBytes writes an empty extension flag.
  nifti_free_extensions(image.get());
  // The image is collapsed to three dimensions, so every size below describes the first volume
  // alone.
  image->ndim = image->dim[0] = 3;
  for (int d = 4; d < 8; ++d) image->dim[d] = 1;
  image->nt = image->nu = image->nv = image->nw = 1;
  image->nvox = header.VoxelCount();
  // For example, 256 × 256 × 180 int16 voxels come to 23,592,960 bytes.
  const int64_t bytes = header.VoxelCount() * header.bytes_per_voxel;
  // malloc is used because nifti_image_free releases the data with free.
  image->data = std::malloc(static_cast<size_t>(bytes));
  if (image->data == nullptr) {
    *message = path + ": no memory for its voxels";
    return false;
  }
  status = voxels.Read(image->data, bytes);
  if (!status.ok()) {
    *message = status.message;
    return false;
  }
  // NiftiVoxels delivers voxels in host order, so the header now states the host's order.
  image->byteorder = nifti_short_order();
  // The output is always the single-file form, keeping the version: any NIfTI-2 type becomes
  // NIFTI2_1 and any other becomes NIFTI1_1.
  image->nifti_type = image->nifti_type >= NIFTI_FTYPE_NIFTI2_1 ? NIFTI_FTYPE_NIFTI2_1
                                                                : NIFTI_FTYPE_NIFTI1_1;
  *out = std::move(image);
  return true;
}

// An SCN scene as a NIfTI image of its values, voxel sizes and no scanner coordinates.
bool ReadScnVolume(const std::string& path, NiftiImage* out, std::string* message) {
  Scene* scene = nullptr;
  const ReadStatus status = TryReadScene(path.c_str(), &scene);
  if (!status.ok()) {
    *message = status.message;
    return false;
  }
  const int64_t n = int64_t{scene->xsize} * scene->ysize * scene->zsize;
  // One scan over every voxel chooses the narrowest type that holds them all.
  const auto [low, high] = std::minmax_element(scene->data, scene->data + n);
  // For example, values from -1024 to 3071 fit in int16; a single value of 40000 forces int32.
  const bool short_enough = *low >= -32768 && *high <= 32767;
  const int64_t dims[8] = {3, scene->xsize, scene->ysize, scene->zsize, 1, 1, 1, 1};
  // A data_fill of 1 makes the library allocate the voxel buffer, which the loop below fills.
  NiftiImage image(nifti_make_new_nim(dims, short_enough ? DT_INT16 : DT_INT32, 1));
  if (image == nullptr) {
    DestroyScene(scene);
    *message = path + ": no memory for its voxels";
    return false;
  }
  for (int64_t i = 0; i < n; ++i) {
    if (short_enough)
      static_cast<int16_t*>(image->data)[i] = static_cast<int16_t>(scene->data[i]);
    else
      static_cast<int32_t*>(image->data)[i] = scene->data[i];
  }
  // The sizes go both into dx and into pixdim, which the header conversion writes out.
  image->dx = image->pixdim[1] = scene->dx;
  image->dy = image->pixdim[2] = scene->dy;
  image->dz = image->pixdim[3] = scene->dz;
  // The scene is destroyed on every path once it has been read.
  DestroyScene(scene);
  *out = std::move(image);
  return true;
}

// An Analyze 7.5 pair as a NIfTI image of its values, through the import's own conversion to a
// scene (a temporary file, removed at once).
bool ReadAnalyzeVolume(const std::string& path, NiftiImage* out, std::string* message) {
  // The temporary file goes in TMPDIR, or in /tmp when TMPDIR is unset or empty.
  const char* folder = std::getenv("TMPDIR");
  std::string scene = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                      "/dorvane-align-XXXXXX";
  // mkstemp creates the file with a unique name; the descriptor is closed at once because the
  // conversion writes the file by name.
  const int descriptor = mkstemp(&scene[0]);
  if (descriptor < 0) {
    *message = path + ": no temporary file for its conversion";
    return false;
  }
  close(descriptor);
  const ReadStatus status = TryConvertAnalyze(path.c_str(), scene.c_str(), 32);
  // The scene is read only when the conversion succeeded.
  const bool read = status.ok() && ReadScnVolume(scene, out, message);
  // The temporary file is removed whether or not the read succeeded.
  std::remove(scene.c_str());
  if (!status.ok()) *message = status.message;
  if (read) return true;
  // A message about the temporary scene does not name the Analyze file, so the path is prefixed; a
  // message that already names it is left as it is.
  if (message->find(path) == std::string::npos) *message = path + ": " + *message;
  return false;
}

// Calls `work` with the image's voxels as their own type.
template <typename Work>
bool WithVoxelType(nifti_image* image, const Work& work) {
  // For any other datatype, `work` is never called.
  switch (image->datatype) {
    case DT_UINT8: work(static_cast<uint8_t*>(image->data)); return true;
    case DT_INT8: work(static_cast<int8_t*>(image->data)); return true;
    case DT_INT16: work(static_cast<int16_t*>(image->data)); return true;
    case DT_UINT16: work(static_cast<uint16_t*>(image->data)); return true;
    case DT_INT32: work(static_cast<int32_t*>(image->data)); return true;
    case DT_UINT32: work(static_cast<uint32_t*>(image->data)); return true;
    case DT_FLOAT32: work(static_cast<float*>(image->data)); return true;
    case DT_FLOAT64: work(static_cast<double*>(image->data)); return true;
    default: return false;
  }
}

// A DICOM series as a NIfTI image of its stored samples, scaled as its headers say, with its
// voxel to RAS affine as both sform and qform (scanner coordinates). Slices rescaled each their
// own way become 32-bit floats of their rescaled values, as no one scaling holds them all.
bool ReadDicomVolume(const std::string& path, NiftiImage* out, std::string* message) {
  DicomSeriesLayout layout;
  DicomSamples samples;
  const ReadStatus status = ReadDicomSamplesApart(path, &layout, &samples);
  if (!status.ok()) {
    *message = status.message;
    return false;
  }
  const DicomGrid& grid = layout.grid;
  const int64_t dims[8] = {3, grid.columns, grid.rows, static_cast<int64_t>(grid.sorted.size()),
                           1, 1, 1, 1};
  // A data_fill of 0 allocates no buffer: the samples' own buffer is handed over just below and is
  // then freed by the deleter.
  NiftiImage image(nifti_make_new_nim(dims, layout.datatype, 0));
  if (image == nullptr) {
    *message = path + ": its DICOM samples are of no NIfTI data type";
    return false;
  }
  image->data = samples.release();
  // With one rescaling for every slice, the stored samples are kept and the header's slope and
  // intercept apply them.
  if (layout.same_rescaling) {
    image->scl_slope = static_cast<float>(layout.slopes[0]);
    image->scl_inter = static_cast<float>(layout.intercepts[0]);
  } else {
    // Each slice k is rescaled by its own slopes[k] and intercepts[k]: with slope 2 and intercept
    // -1024, a stored 600 becomes 176.
    const size_t slice = static_cast<size_t>(grid.columns) * grid.rows;
    float* rescaled = static_cast<float*>(std::malloc(slice * grid.sorted.size() * sizeof(float)));
    if (rescaled == nullptr) {
      *message = path + ": no memory for its voxels";
      return false;
    }
    const bool known = WithVoxelType(image.get(), [&](auto* stored) {
      for (size_t k = 0; k < grid.sorted.size(); ++k) {
        for (size_t i = k * slice; i < (k + 1) * slice; ++i) {
          rescaled[i] = static_cast<float>(stored[i] * layout.slopes[k] + layout.intercepts[k]);
        }
      }
    });
    // The rescaled buffer is installed before the type check, so the deleter frees it, not the
    // freed samples, on the failure return.
    std::free(image->data);
    image->data = rescaled;
    if (!known) {
      *message = path + ": its data type (" + std::to_string(layout.datatype) +
                 ") is not resampled";
      return false;
    }
    // The datatype and the byte sizes change together, so nbyper matches the float voxels.
    image->datatype = DT_FLOAT32;
    nifti_datatype_sizes(image->datatype, &image->nbyper, &image->swapsize);
  }
  image->dx = image->pixdim[1] = grid.voxel_size[0];
  image->dy = image->pixdim[2] = grid.voxel_size[1];
  image->dz = image->pixdim[3] = grid.voxel_size[2];
  nifti_dmat44 to_ras = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) to_ras.m[r][c] = grid.to_ras[r][c];
  // The same voxel-to-RAS matrix serves as both sform and qform, with inverses for both
  // directions.
  image->sform_code = image->qform_code = NIFTI_XFORM_SCANNER_ANAT;
  image->sto_xyz = to_ras;
  image->sto_ijk = nifti_dmat44_inverse(to_ras);
  double dx, dy, dz;
  // The voxel sizes this returns are discarded; qto_xyz is rebuilt from the quaternion with the
  // header's dx, dy and dz.
  nifti_dmat44_to_quatern(to_ras, &image->quatern_b, &image->quatern_c, &image->quatern_d,
                          &image->qoffset_x, &image->qoffset_y, &image->qoffset_z, &dx, &dy, &dz,
                          &image->qfac);
  image->qto_xyz = nifti_quatern_to_dmat44(image->quatern_b, image->quatern_c, image->quatern_d,
                                           image->qoffset_x, image->qoffset_y, image->qoffset_z,
                                           image->dx, image->dy, image->dz, image->qfac);
  image->qto_ijk = nifti_dmat44_inverse(image->qto_xyz);
  image->xyz_units = NIFTI_UNITS_MM;
  *out = std::move(image);
  return true;
}

template <typename T>
T Stored(float value) {
  if (std::numeric_limits<T>::is_integer) {
    const double rounded = std::nearbyint(value);
    return static_cast<T>(std::min<double>(std::numeric_limits<T>::max(),
                                           std::max<double>(std::numeric_limits<T>::lowest(),
                                                            rounded)));
  }
  return static_cast<T>(value);
}

// Resamples the image's voxels in place through the alignment.
bool Resample(nifti_image* image, const PlaneAlignment& alignment, int threads,
              std::string* message) {
  // The readers above leave the image three-dimensional, so nvox equals the product of these
  // sizes.
  const int size[3] = {static_cast<int>(image->nx), static_cast<int>(image->ny),
                       static_cast<int>(image->nz)};
  const size_t n = static_cast<size_t>(image->nvox);
  std::vector<float> coefficients, resampled;
  // Both float copies are allocated first; running out of memory becomes a message instead of an
  // exception.
  try {
    coefficients.resize(n);
    resampled.resize(n);
  } catch (const std::bad_alloc&) {
    *message = "no memory to resample the volume";
    return false;
  }
  ResampleLimits limits;
  // Non-finite voxels enter the spline as 0, and the range is taken after that replacement.
  const bool known = WithVoxelType(image, [&](auto* voxels) {
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (size_t i = 0; i < n; ++i) {
      const float v = static_cast<float>(voxels[i]);
      coefficients[i] = std::isfinite(v) ? v : 0.0f;
      low = std::min(low, coefficients[i]);
      high = std::max(high, coefficients[i]);
    }
    // The spline rings beside sharp edges: a non-negative image gets no values outside its own.
    if (low >= 0) limits = ResampleLimits{low, low, high};
  });
  if (!known) {
    *message = "its data type (" + std::to_string(image->datatype) + ") is not resampled";
    return false;
  }
  // The coefficients are computed in place and must exist before the spline is sampled.
  CubicBSplineCoefficients(coefficients.data(), size, threads);
  ResampleCubicBSpline(coefficients.data(), size, CorrectedVoxelToOriginalVoxel(alignment), limits,
                       resampled.data(), threads);
  // The results go back in the image's own type and in stored units, so its datatype and any slope
  // and intercept still apply.
  WithVoxelType(image, [&](auto* voxels) {
    using T = std::remove_pointer_t<decltype(voxels)>;
    for (size_t i = 0; i < n; ++i) voxels[i] = Stored<T>(resampled[i]);
  });
  return true;
}

// Widens a 3 × 4 affine to 4 × 4 with the bottom row 0 0 0 1.
nifti_dmat44 Dmat(const Affine3& a) {
  nifti_dmat44 m = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = a.m[r][c];
  m.m[3][3] = 1;
  return m;
}

// Drops the bottom row.
Affine3 AffineOf(const nifti_dmat44& m) {
  Affine3 a;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) a.m[r][c] = m.m[r][c];
  return a;
}

// Moves the header's scanner coordinates by `motion`; a header without any gets voxels times
// sizes, moved.
void MoveHeader(nifti_image* image, const Affine3& motion) {
  // Without any transform, the sform becomes `motion` composed after the voxel sizes on the
  // diagonal.
  if (image->sform_code == NIFTI_XFORM_UNKNOWN && image->qform_code == NIFTI_XFORM_UNKNOWN) {
    Affine3 sizes;
    sizes.m[0][0] = image->dx;
    sizes.m[1][1] = image->dy;
    sizes.m[2][2] = image->dz;
    image->sform_code = NIFTI_XFORM_SCANNER_ANAT;
    image->sto_xyz = Dmat(Compose(motion, sizes));
  } else if (image->sform_code != NIFTI_XFORM_UNKNOWN) {
    image->sto_xyz = Dmat(Compose(motion, AffineOf(image->sto_xyz)));
  }
  image->sto_ijk = nifti_dmat44_inverse(image->sto_xyz);
  // A qform is moved too, re-encoded as a quaternion, and rebuilt from that quaternion so that
  // qto_xyz matches what the file will store.
  if (image->qform_code != NIFTI_XFORM_UNKNOWN) {
    const nifti_dmat44 moved = Dmat(Compose(motion, AffineOf(image->qto_xyz)));
    double dx, dy, dz;
    nifti_dmat44_to_quatern(moved, &image->quatern_b, &image->quatern_c, &image->quatern_d,
                            &image->qoffset_x, &image->qoffset_y, &image->qoffset_z, &dx, &dy,
                            &dz, &image->qfac);
    image->qto_xyz = nifti_quatern_to_dmat44(image->quatern_b, image->quatern_c,
                                             image->quatern_d, image->qoffset_x,
                                             image->qoffset_y, image->qoffset_z, image->dx,
                                             image->dy, image->dz, image->qfac);
    image->qto_ijk = nifti_dmat44_inverse(image->qto_xyz);
  }
}

// The bytes of the single-file form: header, an empty extension flag, the voxels.
std::string FileBytes(const nifti_image* image) {
  // The library's header conversion is followed by the single-file magic and an offset just past
  // the header and the flag: 348 + 4 = 352 for NIfTI-1, and sizeof h + 4 for NIfTI-2.
  std::string bytes;
  if (image->nifti_type == NIFTI_FTYPE_NIFTI2_1) {
    nifti_2_header h;
    nifti_convert_nim2n2hdr(image, &h);
    std::memcpy(h.magic, "n+2\0\r\n\032\n", 8);
    h.vox_offset = sizeof h + 4;
    bytes.assign(reinterpret_cast<const char*>(&h), sizeof h);
  } else {
    nifti_1_header h;
    nifti_convert_nim2n1hdr(image, &h);
    std::memcpy(h.magic, "n+1", 4);
    h.vox_offset = static_cast<float>(sizeof h + 4);
    bytes.assign(reinterpret_cast<const char*>(&h), sizeof h);
  }
  // Four zero bytes form the extension flag that says there are no extensions, consistent with the
  // extensions dropped on reading.
  bytes.append(4, '\0');
  // The voxels follow in the byte order the header states.
  bytes.append(static_cast<const char*>(image->data),
               static_cast<size_t>(image->nvox) * image->nbyper);
  return bytes;
}

// `data` as one gzip member; false when zlib fails.
bool GzipMember(const char* data, size_t n, std::string* out) {
  z_stream stream{};
  // A window of 15 + 16 makes zlib write a gzip header and trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  // The first guess usually fits; the buffer doubles whenever it fills up.
  out->resize(deflateBound(&stream, n) + 64);
  size_t written = 0, left = n;
  bool ok = true;
  // zlib counts in unsigned int: large volumes go in pieces.
  while (ok) {
    // For example, 3 GiB goes in three 1 GiB pieces, and only the last one finishes the stream;
    // empty input still yields a complete, empty member.
    const unsigned piece = static_cast<unsigned>(std::min<size_t>(left, 1u << 30));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + (n - left)));
    stream.avail_in = piece;
    left -= piece;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    // Runs until the piece is consumed and, on the last piece, until the stream has ended.
    do {
      if (written == out->size()) out->resize(out->size() * 2 + 64);
      const unsigned room = static_cast<unsigned>(
          std::min<size_t>(out->size() - written, std::numeric_limits<unsigned>::max()));
      stream.next_out = reinterpret_cast<Bytef*>(&(*out)[written]);
      stream.avail_out = room;
      result = deflate(&stream, flush);
      written += room - stream.avail_out;
      // Only Z_STREAM_ERROR fails; a pass that makes no progress only leads to a larger buffer.
      if (result == Z_STREAM_ERROR) ok = false;
    } while (ok && (stream.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END)));
    if (flush == Z_FINISH) break;
  }
  // The buffer is trimmed to the compressed length.
  out->resize(written);
  deflateEnd(&stream);
  return ok;
}

// Gzips `bytes` as consecutive members made at once (every gzip reader reads them as one stream).
bool Gzip(const std::string& bytes, int threads, std::string* out) {
  threads = std::max(1, threads);
  std::vector<std::string> members(threads);
  std::vector<char> ok(threads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // The input is split evenly: 10 bytes on 3 threads give [0,3), [3,6) and [6,10).
    const size_t first = bytes.size() * t / threads, last = bytes.size() * (t + 1) / threads;
    // Each worker writes only its own member and its own flag; `ok` holds char rather than bool,
    // so that the flags are separate bytes.
    workers.emplace_back([&, t, first, last] {
      try {
        ok[t] = GzipMember(bytes.data() + first, last - first, &members[t]);
      } catch (const std::bad_alloc&) {
        ok[t] = false;  // an exception may not leave a thread
      }
    });
  }
  // Every worker is joined before any result is read.
  for (std::thread& worker : workers) worker.join();
  out->clear();
  // Members are appended in the order of their slices; any one failure fails the whole output.
  for (int t = 0; t < threads; ++t) {
    if (!ok[t]) return false;
    out->append(members[t]);
  }
  return true;
}

}  // namespace

AlignedWrite WriteAlignedVolume(const std::string& volume_path, VolumeKind kind,
                                const PlaneAlignment& alignment, AlignedForm form,
                                const std::string& out_path, bool replace, int threads,
                                std::string* message) {
  NiftiImage image;
  if (kind == VolumeKind::kNifti) {
    if (!ReadNiftiVolume(volume_path, &image, message)) return AlignedWrite::kUnreadable;
  } else if (kind == VolumeKind::kScn) {
    if (!ReadScnVolume(volume_path, &image, message)) return AlignedWrite::kUnreadable;
  } else if (kind == VolumeKind::kAnalyze) {
    if (!ReadAnalyzeVolume(volume_path, &image, message)) return AlignedWrite::kUnreadable;
  } else if (kind == VolumeKind::kDicom) {
    if (!ReadDicomVolume(volume_path, &image, message)) return AlignedWrite::kUnreadable;
  } else {
    *message = volume_path +
               ": its aligned volume is written for NIfTI, Analyze, SCN and DICOM volumes only";
    return AlignedWrite::kUnreadable;
  }
  // The header-only form leaves the voxels untouched and moves only the header.
  if (form == AlignedForm::kHeaderOnly) {
    MoveHeader(image.get(), ToPlaneAtZero(alignment));
  } else if (!Resample(image.get(), alignment, threads, message)) {
    *message = volume_path + ": " + *message;
    return AlignedWrite::kUnreadable;
  }
  std::string gzipped;
  bool compressed = false;
  // FileBytes builds a whole uncompressed copy; running out of memory there or in Gzip is reported
  // as a failure.
  try {
    compressed = Gzip(FileBytes(image.get()), threads, &gzipped);
  } catch (const std::bad_alloc&) {
    compressed = false;
  }
  if (!compressed) {
    *message = "Cannot write " + out_path + ": no memory or the compression failed";
    return AlignedWrite::kFailed;
  }
  // The image is freed before the write so that only the compressed bytes remain in memory.
  image.reset();
  const FileIdentity nothing;
  ReplaceOptions options;
  // Without `replace`, the write is told to expect `nothing`, a default FileIdentity.
  options.expected = replace ? nullptr : &nothing;
  switch (WriteFileReplacing(out_path, gzipped, options, nullptr, message)) {
    case WriteOutcome::kWritten:
      return AlignedWrite::kWritten;
    // This outcome is reported as kKept, with the message set to the output path alone.
    case WriteOutcome::kChangedElsewhere:
      *message = out_path;
      return AlignedWrite::kKept;
    default:
      return AlignedWrite::kFailed;
  }
}
