/*
 * Turns one VolumeAlignment into a readable block or into a CSV line under AlignCsvHeader's
 * columns, with readable numbers to three decimals through FixedForDisplay. The block lists the
 * transform's figures and names the three outputs as written. The CSV line also carries kept and
 * refused volumes, with their figures left empty.
 */
#include "msp/align_report.h"

#include "marking/points/fixed_format.h"
#include "msp/report_format.h"

namespace {

constexpr int kDecimals = 3;

std::string Coordinates(const PlaneAlignment& a) {
  if (a.scanner) return "scanner (RAS, millimetres; the ITK file in LPS)";
  return std::string("voxels times voxel sizes (the header gives no scanner coordinates; "
                     "left-right taken as axis ") + "xyz"[a.left_right_axis] + ")";
}

const char* ResultName(AlignResult result) {
  switch (result) {
    case AlignResult::kWritten:
      return "written";
    case AlignResult::kKept:
      return "kept";
    // Any result other than kWritten or kKept, kRefused included, is named "refused".
    default:
      return "refused";
  }
}

}  // namespace

std::string AlignReportText(const VolumeAlignment& o) {
  const PlaneAlignment& a = o.alignment;
  std::string text = o.volume + ": aligned on the plane of " + o.plane_from + "\n";
  text += "  coordinates: " + Coordinates(a) + "\n";
  text += "  tilt:        " + FixedForDisplay(a.tilt_degrees, kDecimals) +
          " degrees; rotation about x " + FixedForDisplay(a.rotation_degrees[0], kDecimals) +
          ", y " + FixedForDisplay(a.rotation_degrees[1], kDecimals) + ", z " +
          FixedForDisplay(a.rotation_degrees[2], kDecimals) + " degrees\n";
  text += "  shift:       x " + FixedForDisplay(a.shift_mm[0], kDecimals) + ", y " +
          FixedForDisplay(a.shift_mm[1], kDecimals) + ", z " +
          FixedForDisplay(a.shift_mm[2], kDecimals) + " mm\n";
  text += "  wrote:       " + o.transform_itk + ", " + o.transform_flirt + ", " + o.aligned +
          (o.header_only ? " (header only)" : " (resampled)") + "\n";
  return text;
}

std::string AlignCsvHeader() {
  return "volume,plane_from,coordinates,tilt_degrees,rotation_x_degrees,rotation_y_degrees,"
         "rotation_z_degrees,shift_x_mm,shift_y_mm,shift_z_mm,transform_itk,transform_flirt,"
         "aligned,form,result,reason\n";
}

std::string AlignCsvLine(const VolumeAlignment& o) {
  const PlaneAlignment& a = o.alignment;
  const bool written = o.result == AlignResult::kWritten;
  std::string line = CsvField(o.volume) + "," + CsvField(o.plane_from) + ",";
  if (written) {
    line += a.scanner ? "scanner" : "voxels times sizes";
    for (double v : {a.tilt_degrees, a.rotation_degrees[0], a.rotation_degrees[1],
                     a.rotation_degrees[2], a.shift_mm[0], a.shift_mm[1], a.shift_mm[2]})
      line += "," + CsvNumber(v);
  } else {
    // These seven commas match the written branch's seven ",value" appends. They leave the
    // coordinates field and all seven figures empty, so the later columns stay under their
    // headers.
    line += ",,,,,,,";
  }
  // The form column is filled from header_only for every result, even for volumes that were not
  // written.
  line += "," + CsvField(o.transform_itk) + "," + CsvField(o.transform_flirt) + "," +
          CsvField(o.aligned) + "," + (o.header_only ? "header only" : "resampled") + "," +
          ResultName(o.result) + "," + CsvField(o.reason) + "\n";
  return line;
}
