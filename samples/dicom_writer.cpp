/*
 * Writes sample DICOM series with GDCM. Common builds the elements every file shares, while the
 * Put helpers add single values and nested sequences. WriteDicomSampleSeries writes either one
 * file per slice, or one multi-frame file whose shared and per-frame sequences carry the geometry.
 * WriteFile attaches the 16-bit pixels, writes explicit VR little endian and, when another
 * transfer syntax is asked for, rewrites the file through ChangeDicomTransferSyntax. Any write
 * failure ends the program through Fail.
 */
#include "samples/dicom_writer.h"

#include <gdcmImageChangeTransferSyntax.h>
#include <gdcmImageReader.h>
#include <gdcmImageWriter.h>
#include <gdcmItem.h>
#include <gdcmSequenceOfItems.h>
#include <gdcmTransferSyntax.h>
#include <gdcmUIDGenerator.h>
#include <gdcmWriter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

void Put(gdcm::DataSet& ds, uint16_t group, uint16_t element, gdcm::VR vr, std::string value) {
  // DICOM values must have even length, so UI values are padded with a NUL and all others with a
  // space: "MR" stays as it is, while "3" becomes "3 ".
  if (value.size() % 2) value.push_back(vr == gdcm::VR::UI ? '\0' : ' ');
  gdcm::DataElement de(gdcm::Tag(group, element));
  de.SetVR(vr);
  de.SetByteValue(value.data(), static_cast<uint32_t>(value.size()));
  // Replace overwrites any element already holding the tag, so a later Put wins.
  ds.Replace(de);
}

void PutUS(gdcm::DataSet& ds, uint16_t group, uint16_t element, uint16_t value) {
  gdcm::DataElement de(gdcm::Tag(group, element));
  de.SetVR(gdcm::VR::US);
  de.SetByteValue(reinterpret_cast<const char*>(&value), 2);
  ds.Replace(de);
}

std::string Numbers(const double* v, int n) {
  std::ostringstream text;
  text.precision(10);
  // Values are joined by backslashes with up to ten significant digits, so {0.9375, 1.5} becomes
  // "0.9375\1.5".
  for (int i = 0; i < n; ++i) text << (i ? "\\" : "") << v[i];
  return text.str();
}

void PutSequence(gdcm::DataSet& ds, uint16_t group, uint16_t element,
                 const std::vector<gdcm::DataSet>& items) {
  gdcm::SmartPointer<gdcm::SequenceOfItems> sq = new gdcm::SequenceOfItems();
  // The sequence and each item use undefined lengths, so they are closed by delimiters rather than
  // byte counts.
  sq->SetLengthToUndefined();
  for (const gdcm::DataSet& nested : items) {
    gdcm::Item item;
    item.SetVLToUndefined();
    item.SetNestedDataSet(nested);
    sq->AddItem(item);
  }
  gdcm::DataElement de(gdcm::Tag(group, element));
  de.SetVR(gdcm::VR::SQ);
  de.SetValue(*sq);
  de.SetVLToUndefined();
  ds.Replace(de);
}

gdcm::DataSet OneElementItem(uint16_t group, uint16_t element, const std::string& value) {
  gdcm::DataSet ds;
  Put(ds, group, element, gdcm::VR::DS, value);
  return ds;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "WriteDicomSampleSeries: %s\n", what.c_str());
  // Ends the whole program with status 1; callers never see a failure return.
  std::exit(1);
}

// What every file holds alike: patient, study, series and the image's size and format.
gdcm::DataSet Common(const DicomSampleSeries& s, const std::string& sop_class, int frames) {
  gdcm::DataSet ds;
  Put(ds, 0x0008, 0x0016, gdcm::VR::UI, sop_class);
  gdcm::UIDGenerator uid;
  // A fresh instance UID on every call gives each file its own.
  Put(ds, 0x0008, 0x0018, gdcm::VR::UI, uid.Generate());
  Put(ds, 0x0008, 0x0060, gdcm::VR::CS, s.modality);
  Put(ds, 0x0008, 0x103e, gdcm::VR::LO, s.description);
  Put(ds, 0x0010, 0x0010, gdcm::VR::PN, "Test^Head");
  Put(ds, 0x0020, 0x000d, gdcm::VR::UI, "1.2.826.0.1.3680043.2.1125.9");
  Put(ds, 0x0020, 0x000e, gdcm::VR::UI, s.uid);
  Put(ds, 0x0020, 0x0011, gdcm::VR::IS, s.number);
  PutUS(ds, 0x0028, 0x0002, static_cast<uint16_t>(s.samples_per_pixel));
  Put(ds, 0x0028, 0x0004, gdcm::VR::CS, s.photometric);
  // The frame count is written only when there is more than one frame.
  if (frames > 1) Put(ds, 0x0028, 0x0008, gdcm::VR::IS, std::to_string(frames));
  PutUS(ds, 0x0028, 0x0010, static_cast<uint16_t>(s.rows));
  PutUS(ds, 0x0028, 0x0011, static_cast<uint16_t>(s.columns));
  PutUS(ds, 0x0028, 0x0100, 16);
  PutUS(ds, 0x0028, 0x0101, 16);
  PutUS(ds, 0x0028, 0x0102, 15);
  PutUS(ds, 0x0028, 0x0103, 1);
  return ds;
}

void AppendSlice(const DicomSampleSeries& s, int k, std::vector<int16_t>* pixels) {
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c) pixels->push_back(static_cast<int16_t>(s.value(c, r, k)));
}

void WriteFile(const std::string& path, gdcm::DataSet ds, const std::vector<int16_t>& pixels,
               const std::string& transfer_syntax) {
  gdcm::DataElement data(gdcm::Tag(0x7fe0, 0x0010));
  data.SetVR(gdcm::VR::OW);
  data.SetByteValue(reinterpret_cast<const char*>(pixels.data()),
                    static_cast<uint32_t>(pixels.size() * 2));
  ds.Replace(data);
  gdcm::Writer writer;
  writer.GetFile().SetDataSet(ds);
  writer.GetFile().GetHeader().SetDataSetTransferSyntax(gdcm::TransferSyntax::ExplicitVRLittleEndian);
  writer.SetFileName(path.c_str());
  if (!writer.Write()) Fail("cannot write " + path);
  // The file is always written first in explicit VR little endian; only for another UID is it read
  // back and rewritten in place.
  if (transfer_syntax != "1.2.840.10008.1.2.1" && !ChangeDicomTransferSyntax(path, transfer_syntax))
    Fail("cannot change " + path + " to " + transfer_syntax);
}

}  // namespace

void DicomSampleSlicePosition(const DicomSampleSeries& s, int k, double position[3]) {
  const double* a = s.row_direction;
  const double* b = s.column_direction;
  // The slice normal is row_direction × column_direction. With the defaults, (1, 0, 0) × (0, 1, 0)
  // = (0, 0, 1); with origin 0 and slice_gap 2, slice 3 lies at (0, 0, 6).
  const double normal[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                            a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; ++i) position[i] = s.origin[i] + k * s.slice_gap * normal[i];
}

std::vector<std::string> WriteDicomSampleSeries(const DicomSampleSeries& s) {
  std::vector<std::string> written;
  const double spacing[2] = {s.pixel_spacing[0], s.pixel_spacing[1]};
  double orientation[6];
  for (int i = 0; i < 3; ++i) {
    orientation[i] = s.row_direction[i];
    orientation[i + 3] = s.column_direction[i];
  }
  auto name = [&](int k) {
    // file_names may be shorter than slices; slices beyond its end fall back to "IM<k>.dcm".
    return s.folder + "/" +
           (k < static_cast<int>(s.file_names.size()) ? s.file_names[k]
                                                      : "IM" + std::to_string(k) + ".dcm");
  };
  if (s.multi_frame) {
    // A non-zero declared_frames sets the declared count independently of how many frames are
    // actually written.
    gdcm::DataSet ds = Common(s, "1.2.840.10008.5.1.4.1.1.4.1",
                              s.declared_frames ? s.declared_frames : s.slices);
    gdcm::DataSet shared;
    // Orientation, pixel spacing with thickness, and rescale go once into the shared item; only
    // the position differs per frame.
    PutSequence(shared, 0x0020, 0x9116, {OneElementItem(0x0020, 0x0037, Numbers(orientation, 6))});
    gdcm::DataSet measures;
    Put(measures, 0x0028, 0x0030, gdcm::VR::DS, Numbers(spacing, 2));
    Put(measures, 0x0018, 0x0050, gdcm::VR::DS, "1");
    PutSequence(shared, 0x0028, 0x9110, {measures});
    gdcm::DataSet rescale;
    Put(rescale, 0x0028, 0x1052, gdcm::VR::DS, Numbers(&s.intercept, 1));
    Put(rescale, 0x0028, 0x1053, gdcm::VR::DS, Numbers(&s.slope, 1));
    Put(rescale, 0x0028, 0x1054, gdcm::VR::LO, "US");
    PutSequence(shared, 0x0028, 0x9145, {rescale});
    PutSequence(ds, 0x5200, 0x9229, {shared});
    std::vector<gdcm::DataSet> frames;
    std::vector<int16_t> pixels;
    for (int f = 0; f < s.slices; ++f) {
      // Frame f holds slice frame_order[f], so both its position and its pixels follow that order;
      // frames past the end of frame_order hold slice f.
      const int k = f < static_cast<int>(s.frame_order.size()) ? s.frame_order[f] : f;
      double position[3];
      DicomSampleSlicePosition(s, k, position);
      gdcm::DataSet frame;
      PutSequence(frame, 0x0020, 0x9113, {OneElementItem(0x0020, 0x0032, Numbers(position, 3))});
      frames.push_back(frame);
      AppendSlice(s, k, &pixels);
    }
    PutSequence(ds, 0x5200, 0x9230, frames);
    // All frames go into the single file name(0).
    written.push_back(name(0));
    WriteFile(written.back(), ds, pixels, s.transfer_syntax);
    return written;
  }
  for (int k = 0; k < s.slices; ++k) {
    gdcm::DataSet ds = Common(s, "1.2.840.10008.5.1.4.1.1.4", 1);
    double position[3];
    DicomSampleSlicePosition(s, k, position);
    Put(ds, 0x0020, 0x0032, gdcm::VR::DS, Numbers(position, 3));
    Put(ds, 0x0020, 0x0037, gdcm::VR::DS, Numbers(orientation, 6));
    Put(ds, 0x0028, 0x0030, gdcm::VR::DS, Numbers(spacing, 2));
    Put(ds, 0x0018, 0x0050, gdcm::VR::DS, "1");
    // Instance numbers that run against the positions: the order must never come from them.
    Put(ds, 0x0020, 0x0013, gdcm::VR::IS, std::to_string(s.slices - k));
    Put(ds, 0x0028, 0x1052, gdcm::VR::DS, Numbers(&s.intercept, 1));
    // The intercept is shared, but each slice may take its own slope from slice_slopes.
    const double slope = k < static_cast<int>(s.slice_slopes.size()) ? s.slice_slopes[k] : s.slope;
    Put(ds, 0x0028, 0x1053, gdcm::VR::DS, Numbers(&slope, 1));
    std::vector<int16_t> pixels;
    AppendSlice(s, k, &pixels);
    written.push_back(name(k));
    WriteFile(written.back(), ds, pixels, s.transfer_syntax);
  }
  return written;
}

bool ChangeDicomTransferSyntax(const std::string& path, const std::string& uid) {
  gdcm::ImageReader reader;
  reader.SetFileName(path.c_str());
  if (!reader.Read()) return false;
  gdcm::ImageChangeTransferSyntax change;
  // The UID becomes GDCM's transfer syntax type; the image is converted and then written back over
  // `path`.
  change.SetTransferSyntax(gdcm::TransferSyntax::GetTSType(uid.c_str()));
  change.SetInput(reader.GetImage());
  if (!change.Change()) return false;
  gdcm::ImageWriter writer;
  // The writer starts from the file that was read and takes the converted image in place of the
  // original one.
  writer.SetFile(reader.GetFile());
  writer.SetImage(change.GetOutput());
  writer.SetFileName(path.c_str());
  return writer.Write();
}
