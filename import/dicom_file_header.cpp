#include "import/dicom_file_header.h"

#include <gdcmReader.h>
#include <gdcmSequenceOfItems.h>
#include <gdcmStringFilter.h>
#include <gdcmTrace.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imagecore/regular_file.h"

namespace {

const gdcm::Tag kPixelData(0x7fe0, 0x0010);
const gdcm::Tag kSharedGroups(0x5200, 0x9229);
const gdcm::Tag kPerFrameGroups(0x5200, 0x9230);
const gdcm::Tag kPlanePosition(0x0020, 0x9113);
const gdcm::Tag kPlaneOrientation(0x0020, 0x9116);
const gdcm::Tag kPixelMeasures(0x0028, 0x9110);
const gdcm::Tag kValueTransformation(0x0028, 0x9145);
const gdcm::Tag kImagePosition(0x0020, 0x0032);
const gdcm::Tag kImageOrientation(0x0020, 0x0037);
const gdcm::Tag kPixelSpacing(0x0028, 0x0030);
const gdcm::Tag kSliceThickness(0x0018, 0x0050);
const gdcm::Tag kRescaleIntercept(0x0028, 0x1052);
const gdcm::Tag kRescaleSlope(0x0028, 0x1053);

std::string Trimmed(std::string s) {
  const size_t end = s.find_last_not_of(std::string(" \0", 2));
  s.erase(end == std::string::npos ? 0 : end + 1);
  const size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

class HeaderText {
 public:
  explicit HeaderText(const gdcm::File& file) { filter_.SetFile(file); }

  // The element's value as text ("" when absent or empty), whatever its VR and byte order.
  std::string Of(const gdcm::DataSet& ds, const gdcm::Tag& tag) const {
    if (!ds.FindDataElement(tag)) return std::string();
    const gdcm::DataElement& element = ds.GetDataElement(tag);
    if (element.IsEmpty()) return std::string();
    return Trimmed(filter_.ToString(element));
  }

 private:
  gdcm::StringFilter filter_;
};

// Reads up to `count` backslash-separated decimal numbers; true when exactly `count` were there.
bool ParseNumbers(const std::string& text, double* values, int count) {
  const char* p = text.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    values[i] = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ') ++end;
    if (i + 1 < count) {
      if (*end != '\\') return false;
      ++end;
    }
    p = end;
  }
  return *p == '\0';
}

int ParseCount(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && v > 0 && v < (1L << 30) ? static_cast<int>(v) : 0;
}

// The nested data set of the first item of sequence `tag` in `ds`, or null.
const gdcm::DataSet* FirstItem(const gdcm::DataSet* ds, const gdcm::Tag& tag) {
  if (ds == nullptr || !ds->FindDataElement(tag)) return nullptr;
  gdcm::SmartPointer<gdcm::SequenceOfItems> items = ds->GetDataElement(tag).GetValueAsSQ();
  if (!items || items->GetNumberOfItems() < 1) return nullptr;
  return &items->GetItem(1).GetNestedDataSet();
}

// Where one slice's values are looked up: the frame's own functional groups first, then the shared
// ones, then the top level (a single-frame file has only the top level).
struct SliceSources {
  const gdcm::DataSet* per_frame;
  const gdcm::DataSet* shared;
  const gdcm::DataSet* top;

  std::string Find(const HeaderText& text, const gdcm::Tag& group, const gdcm::Tag& tag) const {
    for (const gdcm::DataSet* ds : {per_frame, shared}) {
      const gdcm::DataSet* item = FirstItem(ds, group);
      if (item != nullptr && item->FindDataElement(tag)) return text.Of(*item, tag);
    }
    return text.Of(*top, tag);
  }
};

void ReadSlice(const HeaderText& text, const SliceSources& from, DicomFileHeader* out,
               DicomSlicePlacement* s) {
  s->rows = out->rows;
  s->columns = out->columns;
  s->has_position = ParseNumbers(from.Find(text, kPlanePosition, kImagePosition), s->position, 3);
  s->has_orientation =
      ParseNumbers(from.Find(text, kPlaneOrientation, kImageOrientation), s->orientation, 6);
  if (!ParseNumbers(from.Find(text, kPixelMeasures, kPixelSpacing), s->pixel_spacing, 2))
    s->pixel_spacing[0] = s->pixel_spacing[1] = 0;
  if (!ParseNumbers(from.Find(text, kPixelMeasures, kSliceThickness), &s->slice_thickness, 1))
    s->slice_thickness = 0;
  double slope = 1, intercept = 0;
  if (!ParseNumbers(from.Find(text, kValueTransformation, kRescaleSlope), &slope, 1)) slope = 1;
  if (!ParseNumbers(from.Find(text, kValueTransformation, kRescaleIntercept), &intercept, 1))
    intercept = 0;
  out->slopes.push_back(slope);
  out->intercepts.push_back(intercept);
}

void ReadFrames(const HeaderText& text, const gdcm::DataSet& top, const std::string& label,
                int frames, DicomFileHeader* out) {
  gdcm::SmartPointer<gdcm::SequenceOfItems> per_frame;
  if (top.FindDataElement(kPerFrameGroups))
    per_frame = top.GetDataElement(kPerFrameGroups).GetValueAsSQ();
  const size_t described = per_frame ? per_frame->GetNumberOfItems() : 0;
  if (described != static_cast<size_t>(frames)) {
    out->frame_fault = label + " declares " + std::to_string(frames) + " frames but places " +
                       std::to_string(described);
    return;
  }
  const gdcm::DataSet* shared = FirstItem(&top, kSharedGroups);
  for (int f = 0; f < frames; ++f) {
    DicomSlicePlacement s;
    s.label = label + " frame " + std::to_string(f + 1);
    ReadSlice(text, SliceSources{&per_frame->GetItem(f + 1).GetNestedDataSet(), shared, &top}, out,
              &s);
    out->slices.push_back(s);
  }
}

}  // namespace

bool ReadDicomFileHeader(const std::string& path, const std::string& label, DicomFileHeader* out) {
  // The reasons GDCM would print on the terminal come back as this system's own messages.
  static const bool quiet = (gdcm::Trace::WarningOff(), gdcm::Trace::ErrorOff(), true);
  (void)quiet;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !HasDicomPreamble(path)) return false;
  try {
    gdcm::Reader reader;
    reader.SetFileName(path.c_str());
    // Stops at the pixel data without reading them: the stream is then at the start of their value.
    if (!reader.ReadUpToTag(kPixelData, {kPixelData})) return false;
    const HeaderText text(reader.GetFile());
    const gdcm::DataSet& top = reader.GetFile().GetDataSet();
    DicomFileHeader header;
    header.series_uid = text.Of(top, gdcm::Tag(0x0020, 0x000e));
    header.series_description = text.Of(top, gdcm::Tag(0x0008, 0x103e));
    header.series_number = text.Of(top, gdcm::Tag(0x0020, 0x0011));
    header.modality = text.Of(top, gdcm::Tag(0x0008, 0x0060));
    header.rows = ParseCount(text.Of(top, gdcm::Tag(0x0028, 0x0010)));
    header.columns = ParseCount(text.Of(top, gdcm::Tag(0x0028, 0x0011)));
    header.samples_per_pixel = ParseCount(text.Of(top, gdcm::Tag(0x0028, 0x0002)));
    if (header.samples_per_pixel == 0) header.samples_per_pixel = 1;
    header.bits_allocated = ParseCount(text.Of(top, gdcm::Tag(0x0028, 0x0100)));
    header.signed_pixels = text.Of(top, gdcm::Tag(0x0028, 0x0103)) == "1";
    header.photometric = text.Of(top, gdcm::Tag(0x0028, 0x0004));
    if (header.photometric.empty()) header.photometric = "MONOCHROME2";
    const int frames = ParseCount(text.Of(top, gdcm::Tag(0x0028, 0x0008)));
    if (header.rows > 0 && header.columns > 0) {
      // An enhanced file places even a single frame in its functional groups.
      if (frames > 1 || top.FindDataElement(kPerFrameGroups)) {
        ReadFrames(text, top, label, frames > 1 ? frames : 1, &header);
      } else {
        DicomSlicePlacement s;
        s.label = label;
        ReadSlice(text, SliceSources{nullptr, nullptr, &top}, &header, &s);
        header.slices.push_back(s);
      }
    }
    header.encapsulated =
        reader.GetFile().GetHeader().GetDataSetTransferSyntax().IsEncapsulated();
    // Skipped pixel data are not kept in the data set; without any the stream is at the end.
    const long long start = static_cast<long long>(reader.GetStreamCurrentPosition());
    header.pixel_bytes_in_file = start >= 0 && start <= st.st_size ? st.st_size - start : 0;
    *out = std::move(header);
    return true;
  } catch (...) {
    // GDCM reports most damage by its return value; anything it throws is damage as well.
    return false;
  }
}
