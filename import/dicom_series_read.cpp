// Reading one DICOM series: every header first (placement, pixel format, the allocation cap), then
// the pixels of each file straight into their place in the sorted order.
#include <gdcmImage.h>
#include <gdcmImageReader.h>
#include <nifti1.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "import/dicom_file_header.h"
#include "import/dicom_refusal.h"
#include "import/dicom_series.h"

namespace {

// Releases memory from std::malloc, so Buffer can own large arrays whose allocation failure shows
// as a null result rather than as an exception.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char[], FreeDeleter>;

// The headers of a whole series, with every slice of every file in one list.
struct SeriesHeaders {
  // One header per file, in the order of series.files.
  std::vector<DicomFileHeader> files;
  // Every slice of every file, concatenated; PlaceDicomSlices sorts these indices, and grid.sorted
  // refers back to them.
  std::vector<DicomSlicePlacement> slices;
  // One slope and one intercept per slice, indexed like slices.
  std::vector<double> slopes, intercepts;
  // For files of 1, 3 and 1 slices it holds 0, 1 and 4.
  std::vector<int> first_slice;  // of each file in `slices`
};

// Reads every header again before the pixels are read, and stops at the first failure. A file
// whose UID no longer matches, or that has no rows or columns, is refused as changed since the
// listing.
ReadStatus ReadHeaders(const DicomSeriesEntry& series, const std::string& name,
                       SeriesHeaders* out) {
  for (const std::string& path : series.files) {
    DicomFileHeader header;
    if (!ReadDicomFileHeader(path, DicomFileName(path), &header))
      return RefuseDicom(DicomFileName(path) + " of " + name + " cannot be read as DICOM");
    if (header.series_uid != series.uid || header.rows < 1 || header.columns < 1)
      return RefuseDicom(DicomFileName(path) + " of " + name + " has changed since the folder was listed");
    // A non-empty frame_fault from the header parser refuses the whole series.
    if (!header.frame_fault.empty())
      return RefuseDicom(name + " has frames that cannot be placed (" + header.frame_fault + ")");
    // Recorded before appending, so it is this file's offset into slices.
    out->first_slice.push_back(static_cast<int>(out->slices.size()));
    out->slices.insert(out->slices.end(), header.slices.begin(), header.slices.end());
    out->slopes.insert(out->slopes.end(), header.slopes.begin(), header.slopes.end());
    out->intercepts.insert(out->intercepts.end(), header.intercepts.begin(),
                           header.intercepts.end());
    out->files.push_back(std::move(header));
  }
  return ReadStatus::Ok();
}

// The NIfTI data type of the samples, the code under which the value rule reads them; 0 for
// samples the marking cannot show.
int SampleType(const DicomFileHeader& h) {
  // Only the allocated width and signedness decide the type; any width other than 8, 16 or 32 bits
  // gives 0.
  switch (h.bits_allocated) {
    case 8: return h.signed_pixels ? DT_INT8 : DT_UINT8;
    case 16: return h.signed_pixels ? DT_INT16 : DT_UINT16;
    case 32: return h.signed_pixels ? DT_INT32 : DT_UINT32;
    default: return 0;
  }
}

// Refuses at the first file that is colour, has a width SampleType rejects, holds too few
// uncompressed pixel bytes, or differs from the first file in width or signedness.
ReadStatus CheckPixelFormat(const std::string& name, const SeriesHeaders& headers,
                            const DicomSeriesEntry& series) {
  const DicomFileHeader& first = headers.files[0];
  for (size_t i = 0; i < headers.files.size(); ++i) {
    const DicomFileHeader& h = headers.files[i];
    if (h.samples_per_pixel != 1 ||
        (h.photometric != "MONOCHROME1" && h.photometric != "MONOCHROME2"))
      return RefuseDicom(name + " holds colour pixel data (" + h.photometric +
                    "), which cannot be shown as a grey volume");
    if (SampleType(h) == 0)
      return RefuseDicom(name + " has pixels of " + std::to_string(h.bits_allocated) +
                    " bits, which cannot be read");
    // rows x columns x bytes per sample x slices; e.g. 512 x 512 at 16 bits with one slice needs
    // 524288 bytes.
    const long long needed = static_cast<long long>(h.rows) * h.columns *
                             (h.bits_allocated / 8) * static_cast<long long>(h.slices.size());
    // Encapsulated pixel data has no fixed byte count, so only uncompressed data is measured here;
    // ReadFilePixels checks GDCM's decoded length later.
    if (!h.encapsulated && h.pixel_bytes_in_file < needed)
      return RefuseDicom(DicomFileName(series.files[i]) + " of " + name + " is damaged or cut short");
    if (h.bits_allocated != first.bits_allocated || h.signed_pixels != first.signed_pixels)
      return RefuseDicom(name + " has files of different pixel formats (" +
                    DicomFileName(series.files[i]) + " and " + DicomFileName(series.files[0]) + ")");
  }
  return ReadStatus::Ok();
}

// Compares every slice exactly with the first, so a series of one slice always counts as the same.
bool SameRescaling(const SeriesHeaders& h) {
  for (size_t i = 1; i < h.slopes.size(); ++i)
    if (h.slopes[i] != h.slopes[0] || h.intercepts[i] != h.intercepts[0]) return false;
  return true;
}

// True when slope * v + intercept is a whole number within int for every 8 or 16-bit sample v.
bool AlwaysWholeInts(size_t sample_bytes, double slope, double intercept) {
  // A fractional slope or intercept can yield fractions, and samples wider than 2 bytes are never
  // assumed to fit.
  if (sample_bytes > 2 || slope != std::floor(slope) || intercept != std::floor(intercept))
    return false;
  // 65536 bounds the magnitude of any 8 or 16-bit sample, so this bounds every result; e.g. slope
  // 1 and intercept -1024 give 66560, far within INT_MAX.
  return std::fabs(slope) * 65536.0 + std::fabs(intercept) <= static_cast<double>(INT_MAX);
}

// Refuses a volume whose samples, at `widest` bytes a voxel, would pass the allocation cap.
ReadStatus CheckVoxelCount(const std::string& name, const DicomGrid& grid, size_t widest) {
  const size_t slices = grid.sorted.size();
  const size_t limit = AllocationLimitBytes();
  // ElementCountFits is asked first, and the size_t product is formed only after it accepts; the
  // slice count must fit an int to be passed to it.
  bool fits = slices <= INT32_MAX && ElementCountFits(grid.columns, grid.rows,
                                                      static_cast<int>(slices));
  // Dividing the limit instead of multiplying by widest keeps the byte count from overflowing;
  // e.g. 512 x 512 x 300 voxels at 8 bytes need a cap of at least 629145600 bytes.
  if (fits) fits = static_cast<size_t>(grid.columns) * grid.rows * slices <= limit / widest;
  if (!fits)
    return RefuseDicom(name + " has more voxels (" + std::to_string(grid.columns) + " x " +
                  std::to_string(grid.rows) + " x " + std::to_string(slices) +
                  ") than this machine can hold (at most " + std::to_string(limit >> 20) +
                  " MB per volume)");
  return ReadStatus::Ok();
}

// Reads the pixels of the file at `path` and hands each of its `slice_count` slices, in the
// file's order, to `take`. A file of one slice is decoded straight into `direct` when given;
// otherwise into `pixels`, grown as needed and kept for the next file, so that a series does not
// map fresh pages for every file.
ReadStatus ReadFilePixels(const std::string& name, const std::string& path, int columns, int rows,
                          int bits_allocated, int slice_count, size_t slice_bytes,
                          unsigned char* direct, std::vector<unsigned char>* pixels,
                          const std::function<void(int slice, const unsigned char*)>& take) {
  const std::string file = DicomFileName(path);
  const std::string damaged = file + " of " + name + " is damaged or cut short";
  // Any exception from GDCM becomes the same refusal as damaged data, so none escapes this
  // function.
  try {
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return RefuseDicom(damaged);
    const gdcm::Image& image = reader.GetImage();
    const unsigned int* dims = image.GetDimensions();
    const gdcm::PixelFormat& format = image.GetPixelFormat();
    // An image without a third dimension counts as one frame.
    const unsigned int frames = image.GetNumberOfDimensions() > 2 ? dims[2] : 1;
    // The decoded image must match the header the layout was built from, or the slice offsets
    // would point at the wrong pixels.
    if (dims[0] != static_cast<unsigned>(columns) || dims[1] != static_cast<unsigned>(rows) ||
        frames != static_cast<unsigned>(slice_count) || format.GetSamplesPerPixel() != 1 ||
        format.GetBitsAllocated() != bits_allocated)
      return RefuseDicom(file + " of " + name + " holds other pixels than its header describes");
    const size_t bytes = slice_bytes * slice_count;
    // GDCM pads uncompressed pixel data that end early; such files were refused by their header.
    if (image.GetBufferLength() != bytes) return RefuseDicom(damaged);
    // Only single-slice files decode straight into their destination; the frames of a multi-frame
    // file go to separate sorted places, so they are split out of the shared buffer.
    if (direct != nullptr && slice_count == 1) {
      if (!image.GetBuffer(reinterpret_cast<char*>(direct))) return RefuseDicom(damaged);
      return ReadStatus::Ok();
    }
    // The buffer only grows, so one allocation serves every later file that is no larger than the
    // largest so far.
    if (pixels->size() < bytes) pixels->resize(bytes);
    if (!image.GetBuffer(reinterpret_cast<char*>(pixels->data()))) return RefuseDicom(damaged);
    // Slice s starts s * slice_bytes into the decoded frames.
    for (int s = 0; s < slice_count; ++s) take(s, pixels->data() + s * slice_bytes);
  } catch (...) {
    return RefuseDicom(damaged);
  }
  return ReadStatus::Ok();
}

// Every file of the series, its slices handed to `take` with their sorted place, or decoded
// straight into `direct(place)` when that gives a destination.
ReadStatus ReadSeriesSlices(const DicomSeriesEntry& series, const DicomSeriesLayout& layout,
                            const DicomReadProgress& progress,
                            const std::function<unsigned char*(size_t k)>& direct,
                            const std::function<void(size_t k, const unsigned char*)>& take) {
  const std::string name = DicomSeriesName(series);
  const size_t slice_bytes =
      static_cast<size_t>(layout.grid.columns) * layout.grid.rows * layout.sample_bytes;
  std::vector<unsigned char> pixels;
  const int64_t total = static_cast<int64_t>(series.files.size());
  // The running index of this file's first slice in the concatenated slice list, the same value as
  // SeriesHeaders.first_slice.
  size_t first = 0;
  for (size_t f = 0; f < series.files.size(); ++f) {
    const int count = layout.file_slices[f];
    // direct is only asked for single-slice files; if it returns null, ReadFilePixels falls back
    // to take.
    unsigned char* into = count == 1 && direct ? direct(layout.place[first]) : nullptr;
    const ReadStatus status = ReadFilePixels(
        name, series.files[f], layout.grid.columns, layout.grid.rows, layout.sample_bytes * 8,
        count, slice_bytes, into, &pixels,
        [&](int s, const unsigned char* slice) { take(layout.place[first + s], slice); });
    if (!status.ok()) return status;
    first += count;
    // Progress counts files, not slices, so a multi-frame file advances it by one.
    if (progress) progress(static_cast<int64_t>(f + 1), total);
  }
  return ReadStatus::Ok();
}

// Slice k of in, already in sorted order, uses slopes[k] and intercepts[k], which CheckDicomSeries
// put in the same order.
template <typename T>
void RescaleSlices(const T* in, size_t slice_voxels, const DicomSeriesLayout& layout,
                   double* out) {
  for (size_t k = 0; k < layout.slopes.size(); ++k) {
    const double slope = layout.slopes[k], intercept = layout.intercepts[k];
    for (size_t i = k * slice_voxels; i < (k + 1) * slice_voxels; ++i)
      out[i] = slope * static_cast<double>(in[i]) + intercept;
  }
}

// Slices rescaled each by its own slope and intercept, as doubles for the value rule.
void RescaleEachSlice(int type, const unsigned char* samples, size_t slice_voxels,
                      const DicomSeriesLayout& h, double* out) {
  // The default arm serves DT_UINT32, the only value left, since CheckPixelFormat refuses a type
  // of 0.
  switch (type) {
    case DT_INT8: return RescaleSlices(reinterpret_cast<const int8_t*>(samples), slice_voxels, h, out);
    case DT_UINT8: return RescaleSlices(samples, slice_voxels, h, out);
    case DT_INT16: return RescaleSlices(reinterpret_cast<const int16_t*>(samples), slice_voxels, h, out);
    case DT_UINT16: return RescaleSlices(reinterpret_cast<const uint16_t*>(samples), slice_voxels, h, out);
    case DT_INT32: return RescaleSlices(reinterpret_cast<const int32_t*>(samples), slice_voxels, h, out);
    default: return RescaleSlices(reinterpret_cast<const uint32_t*>(samples), slice_voxels, h, out);
  }
}

}  // namespace

ReadStatus CheckDicomSeries(const DicomSeriesEntry& series, DicomSeriesLayout* out) {
  const std::string name = DicomSeriesName(series);
  // An empty modality is let through; any modality other than MR or CT is refused before a header
  // is read.
  if (!series.modality.empty() && series.modality != "MR" && series.modality != "CT")
    return RefuseDicom(name + " is a " + series.modality + " series; only MR and CT images can be marked");
  if (series.files.empty()) return RefuseDicom(name + " has no image slices");
  SeriesHeaders headers;
  // Each step runs only when the one before succeeded, and layout stays local, so *out is
  // untouched on any failure.
  ReadStatus status = ReadHeaders(series, name, &headers);
  if (status.ok()) status = CheckPixelFormat(name, headers, series);
  DicomSeriesLayout layout;
  if (status.ok()) status = PlaceDicomSlices(name, headers.slices, &layout.grid);
  if (!status.ok()) return status;
  layout.same_rescaling = SameRescaling(headers);
  // CheckPixelFormat has made every file match the first in width and signedness, so the first
  // header speaks for all.
  layout.datatype = SampleType(headers.files[0]);
  layout.sample_bytes = headers.files[0].bits_allocated / 8;
  // The scene's ints, or the rescaled doubles of slices rescaled each their own way.
  const size_t scene_bytes = layout.same_rescaling
                                 ? std::max<size_t>(layout.sample_bytes, sizeof(int))
                                 : sizeof(double);
  // The cap is sized per voxel for what the read holds beside the stored samples: at least
  // sizeof(int) bytes, or a double when slices are rescaled differently.
  status = CheckVoxelCount(name, layout.grid, scene_bytes);
  if (!status.ok()) return status;

  const DicomGrid& grid = layout.grid;
  layout.place.resize(grid.sorted.size());
  // grid.sorted[k] is the concatenated index at sorted place k, and place inverts it; e.g. sorted
  // {2, 0, 1} gives place {1, 2, 0}. Slopes and intercepts are moved into sorted order too.
  for (size_t k = 0; k < grid.sorted.size(); ++k) {
    layout.place[grid.sorted[k]] = static_cast<int>(k);
    layout.slopes.push_back(headers.slopes[grid.sorted[k]]);
    layout.intercepts.push_back(headers.intercepts[grid.sorted[k]]);
  }
  for (const DicomFileHeader& h : headers.files)
    layout.file_slices.push_back(static_cast<int>(h.slices.size()));
  // Only the 3 x 3 linear part of the voxel-to-RAS affine decides the anatomical axes; the
  // translation plays no part.
  double linear[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) linear[r][c] = grid.to_ras[r][c];
  layout.has_anatomy = MatchAnatomicalAxes(linear, &layout.anatomy);
  *out = std::move(layout);
  return ReadStatus::Ok();
}

ReadStatus ReadDicomSeriesPixels(const DicomSeriesEntry& series, const DicomSeriesLayout& layout,
                                 const DicomReadProgress& progress, unsigned char* samples) {
  const size_t slice_bytes =
      static_cast<size_t>(layout.grid.columns) * layout.grid.rows * layout.sample_bytes;
  // Single-slice files decode straight into their sorted slot, and multi-frame files are copied
  // slice by slice into theirs, so samples ends up in sorted order either way.
  return ReadSeriesSlices(
      series, layout, progress, [&](size_t k) { return samples + k * slice_bytes; },
      [&](size_t k, const unsigned char* slice) {
        std::memcpy(samples + k * slice_bytes, slice, slice_bytes);
      });
}

ReadStatus TryReadDicomSeries(const DicomSeriesEntry& series, const DicomReadProgress& progress,
                              DicomVolume* out) {
  const std::string name = DicomSeriesName(series);
  DicomSeriesLayout layout;
  ReadStatus status = CheckDicomSeries(series, &layout);
  if (!status.ok()) return status;
  const DicomGrid& grid = layout.grid;
  const int type = layout.datatype;
  const size_t sample_bytes = layout.sample_bytes;
  const size_t slice_voxels = static_cast<size_t>(grid.columns) * grid.rows;
  const size_t voxels = slice_voxels * grid.sorted.size();
  Scene* scene = nullptr;
  // Any failure of TryCreateScene is reported as lack of memory.
  if (!TryCreateScene(grid.columns, grid.rows, static_cast<int>(grid.sorted.size()), &scene).ok())
    return RefuseDicom("Not enough memory to read " + name);
  // When every sample, rescaled, is a whole number within int whatever the others hold, the value
  // rule keeps each as it is, so each slice goes straight into the scene; any other volume is
  // converted whole, as the rule then needs its range.
  const bool slice_by_slice =
      layout.same_rescaling &&
      AlwaysWholeInts(sample_bytes, layout.slopes[0], layout.intercepts[0]);
  Buffer samples;
  if (!slice_by_slice) {
    // The whole volume is kept at its stored width, because the value rule or the per-slice
    // rescaling needs all samples at once.
    samples.reset(static_cast<unsigned char*>(std::malloc(voxels * sample_bytes)));
    if (!samples) {
      // After the scene exists, every failure destroys it, because *out has not been set and
      // nothing else holds it.
      DestroyScene(scene);
      return RefuseDicom("Not enough memory to read " + name);
    }
    status = ReadDicomSeriesPixels(series, layout, progress, samples.get());
  } else {
    // No direct destination is given, so each slice goes through take and is converted from the
    // shared buffer into its sorted place in scene->data.
    status = ReadSeriesSlices(series, layout, progress, nullptr,
                              [&](size_t k, const unsigned char* slice) {
                                // Slice k fills scene->data from k * slice_voxels on.
                                ConvertNiftiValues(type, slice, slice_voxels, layout.slopes[0],
                                                   layout.intercepts[0],
                                                   scene->data + k * slice_voxels);
                              });
  }
  if (!status.ok()) {
    DestroyScene(scene);
    return status;
  }

  DicomVolume volume;
  if (slice_by_slice) {
    volume.values = ValueMapping{true, 0.0, 0.0};
  } else if (layout.same_rescaling) {
    // One slope and intercept serve every slice, so the stored samples pass through the value rule
    // in a single call over the whole volume.
    volume.values = ConvertNiftiValues(type, samples.get(), voxels, layout.slopes[0],
                                       layout.intercepts[0], scene->data);
  } else {
    // Each slice is rescaled into doubles first; the double volume then passes through the value
    // rule with slope 1 and intercept 0, so it is not rescaled twice.
    Buffer rescaled(static_cast<unsigned char*>(std::malloc(voxels * sizeof(double))));
    if (!rescaled) {
      DestroyScene(scene);
      return RefuseDicom("Not enough memory to read " + name);
    }
    double* values = reinterpret_cast<double*>(rescaled.get());
    RescaleEachSlice(type, samples.get(), slice_voxels, layout, values);
    volume.values = ConvertNiftiValues(DT_FLOAT64, values, voxels, 1.0, 0.0, scene->data);
  }
  // Voxel sizes are narrowed from double to the scene's float.
  scene->dx = static_cast<float>(grid.voxel_size[0]);
  scene->dy = static_cast<float>(grid.voxel_size[1]);
  scene->dz = static_cast<float>(grid.voxel_size[2]);
  volume.has_anatomy = layout.has_anatomy;
  volume.anatomy = layout.anatomy;
  volume.scene = scene;
  // layout is local and not used after this, so its grid can be moved.
  volume.grid = std::move(layout.grid);
  *out = std::move(volume);
  return ReadStatus::Ok();
}

std::string DicomOrientationNote(const DicomVolume& volume) {
  return DicomOrientationNote(volume.has_anatomy, volume.anatomy);
}

std::string DicomOrientationNote(bool has_anatomy, const AnatomicalAxes& anatomy) {
  if (!has_anatomy) return "Orientation from the DICOM headers: unknown";
  std::string note = "Orientation from the DICOM headers: " + OrientationLetters(anatomy) + " (" +
                     StoredSlicePlane(anatomy) + ")";
  // Obliquity of at most one degree is left out of the note.
  if (anatomy.obliquity_degrees > 1.0) {
    char degrees[32];
    // to_chars in fixed format with precision 1 gives one decimal, independent of locale; e.g.
    // 12.345 gives "12.3".
    const auto end = std::to_chars(degrees, degrees + sizeof degrees, anatomy.obliquity_degrees,
                                   std::chars_format::fixed, 1);
    note += ", oblique by " + std::string(degrees, end.ptr) + " degrees";
  }
  return note;
}
