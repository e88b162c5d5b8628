// A DICOM series opened for marking: the bytes straight from the files match the scene read
// stretched as before, the headers' geometry reaches the affine and the header-only geometry, the
// same head written in other orders maps to the same scanner points, and the point file lies
// beside the series' folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imagecore/scene.h"
#include "import/dicom_series.h"
#include "marking/open/marked_volume_open.h"
#include "marking/open/volume_for_marking.h"
#include "marking/open/volume_geometry.h"
#include "marking/place/marks_place.h"
#include "samples/dicom_writer.h"
#include "tests/import/analyze_pair.h"

namespace {

// Gives each test a fresh temporary folder, removed afterwards, in which each sample series gets
// its own subfolder.
class DicomForMarkingTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempFolder(); }
  void TearDown() override { RemoveFolder(dir_); }

  // Builds a 7 x 6 x 5 sample series in its own subfolder; callers change its fields before
  // writing it with WriteDicomSampleSeries.
  DicomSampleSeries Series(const std::string& subfolder) {
    DicomSampleSeries s;
    s.folder = dir_ + "/" + subfolder;
    std::filesystem::create_directories(s.folder);
    s.columns = 7;
    s.rows = 6;
    s.slices = 5;
    return s;
  }

  // The series read through the scene and stretched, as the open did before.
  static OwnedMarkedVolume Reference(const std::string& folder) {
    // Takes the first series listed in the folder; the tests that call this write one series per
    // folder.
    std::vector<DicomSeriesEntry> listed;
    EXPECT_TRUE(ListDicomSeries(folder, &listed).ok());
    DicomVolume read;
    const ReadStatus status = TryReadDicomSeries(listed.at(0), nullptr, &read);
    EXPECT_TRUE(status.ok()) << status.message;
    // The volume stays null when the read fails, so the caller's ASSERT_NE stops the comparison
    // before any voxel is read through it.
    MarkedVolume* volume = nullptr;
    if (status.ok()) {
      EXPECT_TRUE(MarkedVolumeFromScene(read.scene, &volume).ok());
    }
    DestroyScene(read.scene);
    return OwnedMarkedVolume(volume);
  }

  std::string dir_;
};

// Each case changes one thing about the default series and writes it. The direct read must then
// match the scene-based reference in sizes, in each voxel and in all 256 counts.
TEST_F(DicomForMarkingTest, ReadsEachSeriesAsTheSceneReadStretchedIt) {
  const struct {
    const char* name;
    std::function<void(DicomSampleSeries*)> change;
  } cases[] = {
      {"plain", [](DicomSampleSeries*) {}},
      {"fractional rescale", [](DicomSampleSeries* s) { s->slope = 0.25; s->intercept = -3.5; }},
      {"each slice its own slope", [](DicomSampleSeries* s) { s->slice_slopes = {1, 3, 1, 2, 5}; }},
      {"multi-frame out of order",
       [](DicomSampleSeries* s) { s->multi_frame = true; s->frame_order = {3, 1, 4, 0, 2}; }},
      {"JPEG-LS", [](DicomSampleSeries* s) { s->transfer_syntax = "1.2.840.10008.1.2.4.80"; }},
      {"big endian, sagittal", [](DicomSampleSeries* s) {
         s->transfer_syntax = "1.2.840.10008.1.2.2";
         s->row_direction[0] = 0; s->row_direction[1] = 1;
         s->column_direction[1] = 0; s->column_direction[2] = -1;
       }},
  };
  // n gives each case its own subfolder, so that files from one case never join the series of the
  // next.
  int n = 0;
  for (const auto& c : cases) {
    DicomSampleSeries s = Series("case" + std::to_string(n++));
    c.change(&s);
    const std::vector<std::string> files = WriteDicomSampleSeries(s);
    std::vector<std::string> progress;
    OpenedVolume opened;
    const ReadStatus status = ReadVolumeForMarking(
        s.folder,
        [&](int64_t done, int64_t total) {
          // Records each progress report as done/total; the last report must cover all the written
          // files.
          progress.push_back(std::to_string(done) + "/" + std::to_string(total));
        },
        &opened);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.message;
    EXPECT_EQ(opened.kind, VolumeKind::kDicom) << c.name;
    const OwnedMarkedVolume want = Reference(s.folder);
    const MarkedVolume* got = opened.volume.get();
    ASSERT_NE(want, nullptr);
    for (int a = 0; a < 3; ++a) ASSERT_EQ(got->stored.size[a], want->stored.size[a]) << c.name;
    // The voxel count is built in 64 bits, so that multiplying three int sizes cannot overflow
    // int.
    const int64_t voxels = int64_t{got->stored.size[0]} * got->stored.size[1] * got->stored.size[2];
    for (int64_t i = 0; i < voxels; ++i)
      ASSERT_EQ(got->values[i], want->values[i]) << c.name << ", voxel " << i;
    for (int b = 0; b < 256; ++b) ASSERT_EQ(got->counts[b], want->counts[b]) << c.name;
    // A spacing of 2.0 matches the default slice spacing that the head test relies on, where slice
    // k lies at z = 2k.
    EXPECT_FLOAT_EQ(got->dz, 2.0f) << c.name;
    EXPECT_TRUE(opened.orientation_given) << c.name;
    EXPECT_TRUE(opened.has_affine) << c.name;
    ASSERT_FALSE(progress.empty()) << c.name;
    // The final report is files/files, for example 5/5 when five files were written.
    EXPECT_EQ(progress.back(), std::to_string(files.size()) + "/" + std::to_string(files.size()))
        << c.name;
  }
}

TEST_F(DicomForMarkingTest, TheLogSaysTheOrientationAndTheObliquity) {
  DicomSampleSeries axial = Series("axial");
  WriteDicomSampleSeries(axial);
  DicomSampleSeries oblique = Series("oblique");
  // The row direction (cos a, sin a, 0) and column direction (-sin a, cos a, 0) stay perpendicular
  // within the axial plane, turned by 12 degrees. The note must name LPS (axial) and add that
  // angle.
  const double a = 12.0 * M_PI / 180.0;
  oblique.row_direction[0] = std::cos(a);
  oblique.row_direction[1] = std::sin(a);
  oblique.column_direction[0] = -std::sin(a);
  oblique.column_direction[1] = std::cos(a);
  WriteDicomSampleSeries(oblique);
  OpenedVolume opened;
  ASSERT_TRUE(ReadVolumeForMarking(axial.folder, nullptr, &opened).ok());
  EXPECT_EQ(opened.notes.back(), "Orientation from the DICOM headers: LPS (axial)");
  ASSERT_TRUE(ReadVolumeForMarking(oblique.folder, nullptr, &opened).ok());
  EXPECT_EQ(opened.notes.back(),
            "Orientation from the DICOM headers: LPS (axial), oblique by 12.0 degrees");
}

// Voxel (i, j, k) of a volume through its 3 x 4 affine.
void ToScanner(const double m[3][4], const double v[3], double p[3]) {
  // Multiplies row r of the affine by (i, j, k, 1). For example, an identity linear part with
  // translation (0, 0, 8) sends voxel (0, 0, 0) to z = 8.
  for (int r = 0; r < 3; ++r) p[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] + m[r][3];
}

// The voxel of a volume at scanner point p, by Cramer's rule on the affine's linear part.
void ToVoxel(const double m[3][4], const double p[3], double v[3]) {
  double a[3][3], b[3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[r][c] = m[r][c];
    // Moves the translation to the right-hand side, which leaves the 3 x 3 system a v = b.
    b[r] = p[r] - m[r][3];
  }
  auto det = [](const double x[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  // Cramer's rule needs d to be nonzero, which holds when the affine's three direction columns are
  // independent.
  const double d = det(a);
  for (int c = 0; c < 3; ++c) {
    double t[3][3];
    for (int r = 0; r < 3; ++r)
      for (int cc = 0; cc < 3; ++cc) t[r][cc] = cc == c ? b[r] : a[r][cc];
    v[c] = det(t) / d;
  }
}

TEST_F(DicomForMarkingTest, OneHeadInAnyOrderMapsToTheSameScannerPoints) {
  // Slice k of the head lies at z = 2k; its value depends on where it lies, not on its file.
  auto head = [](DicomSampleSeries* s) {
    // c + 7r is at most 6 + 35 = 41 in the 7 x 6 head, so 1 + c + 7r stays below 50 and each voxel
    // of each slice gets a distinct value.
    s->value = [](int c, int r, int k) { return 1 + c + 7 * r + 50 * k; };
  };
  DicomSampleSeries plain = Series("plain");
  head(&plain);
  DicomSampleSeries reversed = Series("reversed");
  // The reversed series starts at z = 8 and steps by -2, so its slice k lies where the plain head
  // has slice 4 - k; its value rule uses 4 - k so that it holds the same head. Its file names also
  // break any alphabetical order.
  reversed.slice_gap = -2.0;
  reversed.origin[2] = 8.0;
  reversed.value = [](int c, int r, int k) { return 1 + c + 7 * r + 50 * (4 - k); };
  reversed.file_names = {"z1", "a7", "m3", "b0", "q9"};
  DicomSampleSeries frames = Series("frames");
  head(&frames);
  frames.multi_frame = true;
  // Frames stored out of order must still land where their position puts them, not where they sit
  // in the file.
  frames.frame_order = {4, 2, 0, 3, 1};
  WriteDicomSampleSeries(plain);
  WriteDicomSampleSeries(reversed);
  WriteDicomSampleSeries(frames);

  OpenedVolume base;
  ASSERT_TRUE(ReadVolumeForMarking(plain.folder, nullptr, &base).ok());
  for (const DicomSampleSeries* s : {&reversed, &frames}) {
    // One of its files names the series as well as its folder does.
    const std::string file = s->folder + "/" + (s->file_names.empty() ? "IM0.dcm" : "z1");
    OpenedVolume other;
    ASSERT_TRUE(ReadVolumeForMarking(file, nullptr, &other).ok()) << file;
    VolumeGeometry geometry;
    ASSERT_TRUE(ReadVolumeGeometry(file, &geometry).ok()) << file;
    ASSERT_TRUE(geometry.has_scanner);
    const MarkedVolume* v = other.volume.get();
    for (int a = 0; a < 3; ++a) ASSERT_EQ(geometry.size[a], v->stored.size[a]);
    for (int k = 0; k < v->stored.size[2]; ++k) {
      for (int j = 0; j < v->stored.size[1]; ++j) {
        for (int i = 0; i < v->stored.size[0]; ++i) {
          const double voxel[3] = {double(i), double(j), double(k)};
          double scanner[3], there[3];
          ToScanner(geometry.voxel_to_scanner, voxel, scanner);
          // Takes each voxel of this series to the scanner and back into the plain series through
          // its affine, then rounds to the nearest voxel.
          ToVoxel(base.affine, scanner, there);
          const int bi = int(std::lround(there[0])), bj = int(std::lround(there[1])),
                    bk = int(std::lround(there[2]));
          // The slice coordinate must land on a whole slice within 1e-6. For example, voxel k = 0
          // of the reversed series lies at z = 8, which the plain affine returns as slice 4.
          ASSERT_NEAR(there[2], bk, 1e-6) << file;
          const MarkedVolume* b = base.volume.get();
          // Values are stored x fastest, at index (k * ny + j) * nx + i.
          ASSERT_EQ(v->values[(int64_t(k) * v->stored.size[1] + j) * v->stored.size[0] + i],
                    b->values[(int64_t(bk) * b->stored.size[1] + bj) * b->stored.size[0] + bi])
              << file << " voxel " << i << " " << j << " " << k;
        }
      }
    }
  }
}

// Where the marks of the volume at `path` lie beside it, from the reference made without a read.
std::string BesideName(const std::string& path) {
  // Builds the reference from the path alone, with the series lookup left to the reader, and
  // places the marks beside the volume.
  return PlaceOfMarks(VolumeReferenceOfPath(path, SeriesLookup::kAskReader), MarksBesideVolume())
      .point_file;
}

TEST_F(DicomForMarkingTest, PointFileLiesBesideTheSeriesFolder) {
  DicomSampleSeries only = Series("exam");
  const std::vector<std::string> only_files = WriteDicomSampleSeries(only);
  // With one series in the folder, the name comes from the folder, so the folder, the folder with
  // a trailing slash and one of its files all give exam_msp.txt.
  EXPECT_EQ(BesideName(only.folder), dir_ + "/exam_msp.txt");
  EXPECT_EQ(BesideName(only.folder + "/"), dir_ + "/exam_msp.txt");
  EXPECT_EQ(BesideName(only_files[2]), dir_ + "/exam_msp.txt");

  DicomSampleSeries second = only;
  // A second series with its own UID, number 7 and three rows, written into the same folder, makes
  // the point file name carry the series number.
  second.uid = "1.2.826.0.1.3680043.2.1125.2";
  second.number = "7";
  second.rows = 3;
  second.file_names = {"S7a", "S7b", "S7c", "S7d", "S7e"};
  const std::vector<std::string> second_files = WriteDicomSampleSeries(second);
  EXPECT_EQ(BesideName(second_files[0]), dir_ + "/exam_s7_msp.txt");
  // Now that two series share the folder, the first series' files also get their own series number
  // in the name, s3, instead of the folder's plain name.
  EXPECT_EQ(BesideName(only_files[0]), dir_ + "/exam_s3_msp.txt");

  // The open hands over the series it read, and the marks' place follows from it alone.
  for (const auto& [opened_as, want] : {std::pair{second_files[3], "/exam_s7_msp.txt"},
                                        std::pair{only_files[1], "/exam_s3_msp.txt"}}) {
    OpenedVolume read;
    ASSERT_TRUE(ReadVolumeForMarking(opened_as, nullptr, &read).ok());
    // The reference keeps the path as opened, counts both series in the folder and lists the five
    // files of the series that was read, so PlaceOfMarks needs no second read.
    EXPECT_EQ(read.reference.path, opened_as);
    EXPECT_EQ(read.reference.series_in_folder, 2);
    EXPECT_EQ(read.reference.data_files.size(), 5u);
    EXPECT_EQ(PlaceOfMarks(read.reference, MarksBesideVolume()).point_file, dir_ + want);
  }

  VolumeGeometry geometry;
  // The header-only read of a file from the second series reports that series' three rows, not the
  // first series' six.
  ASSERT_TRUE(ReadVolumeGeometry(second_files[1], &geometry).ok());
  EXPECT_EQ(geometry.size[1], 3);
  OpenedVolume opened;
  const ReadStatus status = ReadVolumeForMarking(only.folder, nullptr, &opened);
  // With two series, the folder alone does not pick one, so the open fails with exit status 2,
  // names the count and leaves no volume.
  EXPECT_EQ(status.exit_status, 2);
  EXPECT_EQ(status.message,
            only.folder + " holds 2 image series; open a file of the one to mark");
  EXPECT_EQ(opened.volume, nullptr);
}

// Files on which GDCM itself ends the process (an assertion) or allocates what a header declares:
// refused, and this process runs on to read a good series.
TEST_F(DicomForMarkingTest, FilesThatEndTheDicomReaderAreRefusedAndTheProgramRunsOn) {
  const std::string findings = DORVANE_DICOM_REGRESSIONS;
  // A small cap keeps the reader program's budget small, so that the declared 775 MB are refused.
  const size_t saved_limit = AllocationLimitBytes();
  // 16 << 20 is 16 MiB; the earlier limit is put back before the good series is read.
  SetAllocationLimitBytes(size_t{16} << 20);
  const struct {
    const char* file;
    const char* message;  // after the path; "" for any refusal
  } cases[] = {
      {"us_read_as_ur_assert.dcm", " could not be read: the DICOM reader failed on it"},
      {"element_length_775mb.dcm", ""},
  };
  for (const auto& c : cases) {
    const std::string folder = dir_ + "/" + c.file + ".d";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/IM0001";
    std::filesystem::copy_file(findings + "/" + c.file, path);
    // Each file is opened both by its own path and by its folder, and both opens must be refused.
    for (const std::string& opened_as : {path, folder}) {
      OpenedVolume opened;
      const ReadStatus status = ReadVolumeForMarking(opened_as, nullptr, &opened);
      EXPECT_EQ(status.exit_status, 2) << c.file;
      // An empty message in the table accepts any refusal text; only the status and the missing
      // volume are checked then.
      if (*c.message != '\0') {
        EXPECT_EQ(status.message, opened_as + c.message) << c.file;
      }
      EXPECT_EQ(opened.volume, nullptr);
      VolumeGeometry geometry;
      // The header-only geometry read must refuse the same file with exit status 2 as well.
      EXPECT_EQ(ReadVolumeGeometry(opened_as, &geometry).exit_status, 2) << c.file;
      // The marks' place still follows from the path when the reader refuses: here it is the
      // folder name plus _msp.txt.
      EXPECT_EQ(BesideName(opened_as), folder + "_msp.txt");
    }
  }
  SetAllocationLimitBytes(saved_limit);
  // A good series read afterwards shows that the refusals left this process able to run the reader
  // again.
  DicomSampleSeries good = Series("good");
  WriteDicomSampleSeries(good);
  OpenedVolume opened;
  EXPECT_TRUE(ReadVolumeForMarking(good.folder, nullptr, &opened).ok());
}

}  // namespace
