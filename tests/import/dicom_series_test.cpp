/*
 * Writes sample DICOM series into a scratch folder, then lists them with ListDicomSeries and reads
 * them with TryReadDicomSeries. The tests check voxel values, slice order, rescaling, the
 * voxel-to-RAS mapping, the series listing and each refusal message. The fixture owns one scratch
 * folder and the volume read last. Read frees the previous scene before each new read. TearDown
 * frees the last scene and restores the allocation limit that one case lowers.
 */
#include "import/dicom_series.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "tests/import/analyze_pair.h"
#include "samples/dicom_writer.h"

namespace {

class DicomSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempFolder(); }
  // The limit is restored here too, because an assertion that fails inside a loop skips the
  // restore that the loop does itself.
  void TearDown() override {
    DestroyScene(volume_.scene);
    SetAllocationLimitBytes(saved_limit_);
    RemoveFolder(dir_);
  }
  DicomSampleSeries Series(const std::string& subfolder = "exam") {
    DicomSampleSeries s;
    s.folder = dir_ + "/" + subfolder;
    std::filesystem::create_directories(s.folder);
    return s;
  }
  // Lists the folder of `s` and reads its only series.
  ReadStatus Read(const DicomSampleSeries& s) {
    std::vector<DicomSeriesEntry> listed;
    ReadStatus status = ListDicomSeries(s.folder, &listed);
    if (!status.ok()) return status;
    EXPECT_EQ(listed.size(), 1u);
    // Several series are read in turn within one test. Freeing the old scene and resetting the
    // volume keeps earlier results from leaking into this read, and clearing the log keeps the
    // progress to this read only.
    DestroyScene(volume_.scene);
    volume_ = DicomVolume{};
    progress_.clear();
    return TryReadDicomSeries(listed[0], [this](int64_t done, int64_t total) {
      progress_.push_back(std::to_string(done) + "/" + std::to_string(total));
    }, &volume_);
  }

  std::string dir_;
  DicomVolume volume_;
  std::vector<std::string> progress_;
  // The limit is taken when the fixture is built, before any case lowers it.
  size_t saved_limit_ = AllocationLimitBytes();
};

TEST_F(DicomSeriesTest, ReadsEveryTransferSyntaxInPositionOrderWhateverTheFileNames) {
  const struct {
    const char* name;
    const char* uid;
  } syntaxes[] = {
      {"explicit little endian", "1.2.840.10008.1.2.1"},
      {"implicit little endian", "1.2.840.10008.1.2"},
      {"explicit big endian", "1.2.840.10008.1.2.2"},
      {"RLE", "1.2.840.10008.1.2.5"},
      {"JPEG lossless", "1.2.840.10008.1.2.4.70"},
      {"JPEG-LS lossless", "1.2.840.10008.1.2.4.80"},
      {"JPEG 2000 lossless", "1.2.840.10008.1.2.4.90"},
  };
  for (const auto& syntax : syntaxes) {
    // A subfolder per syntax keeps exactly one series in each listing.
    DicomSampleSeries s = Series(std::string("ts") + syntax.uid);
    s.transfer_syntax = syntax.uid;
    // The JPEG 2000 encoder corrupts its heap on pictures of a few pixels.
    s.columns = s.rows = 64;
    // Names that sort against the positions.
    s.file_names = {"d", "c", "b", "a"};
    WriteDicomSampleSeries(s);
    const ReadStatus status = Read(s);
    ASSERT_TRUE(status.ok()) << syntax.name << ": " << status.message;
    Scene* scene = volume_.scene;
    ASSERT_EQ(scene->xsize, 64);
    ASSERT_EQ(scene->ysize, 64);
    ASSERT_EQ(scene->zsize, 4);
    // Mismatches are counted over all 64 x 64 x 4 voxels, so one failure reports a whole syntax.
    int wrong = 0;
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) wrong += Voxel(scene, c, r, k) != s.value(c, r, k);
    EXPECT_EQ(wrong, 0) << syntax.name;
    EXPECT_FLOAT_EQ(scene->dz, 2.0f) << syntax.name;
    EXPECT_EQ(progress_, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"})) << syntax.name;
  }
}

TEST_F(DicomSeriesTest, RescaleSlopeAndInterceptFollowTheValueRule) {
  DicomSampleSeries s = Series();
  s.slope = 2;
  s.intercept = -1024;
  WriteDicomSampleSeries(s);
  ASSERT_TRUE(Read(s).ok());
  EXPECT_TRUE(volume_.values.exact);
  // The stored value at column 5, row 4, slice 3 is taken as 5 + 40 + 300 = 345. With slope 2 and
  // intercept -1024 it becomes 690 - 1024 = -334, a whole number, so values stay exact.
  EXPECT_EQ(Voxel(volume_.scene, 5, 4, 3), 2 * (5 + 40 + 300) - 1024);

  s.slope = 0.5;
  s.intercept = 0;
  WriteDicomSampleSeries(s);
  ASSERT_TRUE(Read(s).ok());
  // 0.5 x 345 = 172.5 is not whole, so values are no longer exact. The range from 0 to 172.5 is
  // kept, and the highest stored value, at (5, 4, 3), maps to 32767.
  EXPECT_FALSE(volume_.values.exact);
  EXPECT_DOUBLE_EQ(volume_.values.low, 0.0);
  EXPECT_DOUBLE_EQ(volume_.values.high, 0.5 * 345);
  EXPECT_EQ(Voxel(volume_.scene, 5, 4, 3), 32767);

  // Each slice by its own slope.
  s.slope = 1;
  // Slice 1 is scaled by 3 and slice 3 by 2. Every product is still whole, so the volume stays
  // exact.
  s.slice_slopes = {1, 3, 1, 2};
  WriteDicomSampleSeries(s);
  ASSERT_TRUE(Read(s).ok());
  EXPECT_TRUE(volume_.values.exact);
  EXPECT_EQ(Voxel(volume_.scene, 5, 4, 1), 3 * (5 + 40 + 100));
  EXPECT_EQ(Voxel(volume_.scene, 5, 4, 3), 2 * (5 + 40 + 300));
}

// One head, its landmark at LPS (10, -20, 30), written in several placements and orders: each
// copy maps the voxel that holds the landmark to the same scanner point.
TEST_F(DicomSeriesTest, OneHeadInEveryPlacementMapsToTheSameScannerPoint) {
  const double landmark[3] = {10, -20, 30};
  const double cos20 = std::cos(20 * M_PI / 180), sin20 = std::sin(20 * M_PI / 180);
  const struct {
    const char* name;
    double row[3], column[3];
    double gap;
    bool multi_frame;
    const char* note;
  } copies[] = {
      {"axial", {1, 0, 0}, {0, 1, 0}, 2.0, false, "Orientation from the DICOM headers: LPS (axial)"},
      {"axial stacked downwards", {1, 0, 0}, {0, 1, 0}, -2.0, false,
       "Orientation from the DICOM headers: LPS (axial)"},
      {"sagittal", {0, 1, 0}, {0, 0, -1}, 1.5, false,
       "Orientation from the DICOM headers: PIR (sagittal)"},
      {"coronal", {1, 0, 0}, {0, 0, -1}, 2.5, false,
       "Orientation from the DICOM headers: LIP (coronal)"},
      {"oblique", {cos20, sin20, 0}, {-sin20, cos20, 0}, 2.0, false,
       "Orientation from the DICOM headers: LPS (axial), oblique by 20.0 degrees"},
      {"multi-frame", {0, 1, 0}, {0, 0, -1}, 1.5, true,
       "Orientation from the DICOM headers: PIR (sagittal)"},
  };
  for (const auto& copy : copies) {
    DicomSampleSeries s = Series(copy.name);
    std::copy(copy.row, copy.row + 3, s.row_direction);
    std::copy(copy.column, copy.column + 3, s.column_direction);
    s.slice_gap = copy.gap;
    s.pixel_spacing[0] = 0.9;
    s.pixel_spacing[1] = 1.1;
    s.multi_frame = copy.multi_frame;
    // The frame order and file names are shuffled, so the landmark lands right only if slices are
    // placed by position.
    s.frame_order = {2, 0, 3, 1};
    s.file_names = {"x7", "x1", "x9", "x3"};
    // The landmark is voxel (4, 1) of slice 2 in the written order.
    double at[3];
    DicomSampleSlicePosition(s, 2, at);
    for (int i = 0; i < 3; ++i)
      s.origin[i] = landmark[i] - (at[i] - s.origin[i]) - 4 * 1.1 * s.row_direction[i] -
                    1 * 0.9 * s.column_direction[i];
    // The landmark holds 900 and every other voxel at most 105, so the brightest voxel is the
    // landmark.
    s.value = [](int c, int r, int k) { return c == 4 && r == 1 && k == 2 ? 900 : 100 + c; };
    WriteDicomSampleSeries(s);
    const ReadStatus status = Read(s);
    ASSERT_TRUE(status.ok()) << copy.name << ": " << status.message;
    const Scene* scene = volume_.scene;
    const int n = scene->xsize * scene->ysize * scene->zsize;
    const int bright = static_cast<int>(std::max_element(scene->data, scene->data + n) - scene->data);
    // The flat index is split on slices of 6 x 5 voxels: x = index % 6, y = index / 6 % 5, slice =
    // index / 30.
    const double v[4] = {double(bright % 6), double(bright / 6 % 5), double(bright / 30), 1};
    for (int i = 0; i < 3; ++i) {
      double ras = 0;
      for (int j = 0; j < 4; ++j) ras += volume_.grid.to_ras[i][j] * v[j];
      // RAS negates the first two LPS axes, so every copy must give (-10, 20, 30).
      EXPECT_NEAR(ras, (i < 2 ? -1 : 1) * landmark[i], 1e-6) << copy.name << " axis " << i;
    }
    EXPECT_EQ(DicomOrientationNote(volume_), copy.note) << copy.name;
  }
}

TEST_F(DicomSeriesTest, AFolderListsItsImageSeriesAndAFileFindsItsOwn) {
  DicomSampleSeries first = Series();
  first.number = "7";
  first.description = "T2 axial";
  first.file_names = {"a1", "a2", "a3", "a4"};
  WriteDicomSampleSeries(first);
  DicomSampleSeries second = first;
  second.uid = "1.2.826.0.1.3680043.2.1125.2";
  second.number = "2";
  second.description = "T1 sagittal";
  second.modality = "MR";
  second.slices = 3;
  second.rows = 8;
  second.file_names = {"b1", "b2", "b3"};
  WriteDicomSampleSeries(second);
  std::ofstream(first.folder + "/notes.txt") << "not DICOM";
  // A text file and a DICOMDIR beside the images must be skipped rather than listed or refused.
  std::ofstream(first.folder + "/DICOMDIR") << "not an image either";

  std::vector<DicomSeriesEntry> listed;
  ASSERT_TRUE(ListDicomSeries(first.folder, &listed).ok());
  ASSERT_EQ(listed.size(), 2u);
  // Series 2 comes first although it was written second. Its 6 columns are the sample's size,
  // which it left unchanged.
  EXPECT_EQ(listed[0].number, "2");
  EXPECT_EQ(listed[0].description, "T1 sagittal");
  EXPECT_EQ(listed[0].modality, "MR");
  EXPECT_EQ(listed[0].rows, 8);
  EXPECT_EQ(listed[0].columns, 6);
  EXPECT_EQ(listed[0].slice_count, 3);
  EXPECT_EQ(listed[1].number, "7");
  EXPECT_EQ(listed[1].files.size(), 4u);
  EXPECT_EQ(DicomSeriesName(listed[1]), "Series 7 in " + first.folder);

  DicomSeriesEntry found;
  int count = 0;
  // b2 belongs to the second series, so the found entry carries that series' UID and its three
  // files.
  ASSERT_TRUE(FindDicomSeriesOfFile(first.folder + "/b2", &found, &count).ok());
  EXPECT_EQ(found.uid, second.uid);
  EXPECT_EQ(found.files.size(), 3u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(FindDicomSeriesOfFile(first.folder + "/notes.txt", &found, &count).message,
            first.folder + "/notes.txt is not a DICOM image file");

  // Only files with the preamble reach GDCM; a FIFO is never opened.
  const std::string fifo = first.folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(HasDicomPreamble(first.folder + "/b2"));
  EXPECT_FALSE(HasDicomPreamble(first.folder + "/notes.txt"));
  EXPECT_FALSE(HasDicomPreamble(fifo));
  EXPECT_FALSE(HasDicomPreamble(first.folder));
  // Listing again with the FIFO present must still return and still find both series.
  ASSERT_TRUE(ListDicomSeries(first.folder, &listed).ok());
  EXPECT_EQ(listed.size(), 2u);
}

TEST_F(DicomSeriesTest, RefusesEachSeriesTheMarkingCannotTakeWithItsOwnMessage) {
  // before changes the sample ahead of writing; after damages the written files. A message holding
  // FOLDER, where a file name comes first, is filled in place. Any other message gets the series
  // name put in front of it.
  const struct {
    const char* what;
    std::function<void(DicomSampleSeries&)> before;
    std::function<void(const DicomSampleSeries&, const std::vector<std::string>&)> after;
    const char* message;  // after "Series 3 in FOLDER"
  } cases[] = {
      {"PET", [](DicomSampleSeries& s) { s.modality = "PT"; }, nullptr,
       " is a PT series; only MR and CT images can be marked"},
      {"missing slice", nullptr, [](const auto&, const auto& files) { std::remove(files[1].c_str()); },
       " is missing a slice at (0.00, 0.00, 2.00) mm, between IM0.dcm and IM2.dcm"},
      {"cut short", nullptr,
       [](const auto&, const auto& files) {
         // Cuts the last seven bytes off IM2.dcm, so its pixel data ends early.
         std::string command = "truncate -s -7 '" + files[2] + "'";
         ASSERT_EQ(std::system(command.c_str()), 0);
       },
       "IM2.dcm of Series 3 in FOLDER is damaged or cut short"},
      {"colour",
       [](DicomSampleSeries& s) {
         s.photometric = "RGB";
         s.samples_per_pixel = 3;
       },
       nullptr, " holds colour pixel data (RGB), which cannot be shown as a grey volume"},
      {"other size", nullptr,
       [](const DicomSampleSeries& s, const auto&) {
         // Adds a fifth file, IM4.dcm, of 8 rows at z = 8, just past the slices at 0, 2, 4 and 6
         // mm. Only its size is wrong.
         DicomSampleSeries other = s;
         other.rows = 8;
         other.slices = 1;
         other.origin[2] = 8;
         other.file_names = {"IM4.dcm"};
         WriteDicomSampleSeries(other);
       },
       " has slices of different sizes (IM4.dcm is 6 x 8, IM0.dcm is 6 x 5)"},
      {"frames not placed",
       [](DicomSampleSeries& s) {
         s.multi_frame = true;
         s.declared_frames = 2;
       },
       nullptr,
       " has frames that cannot be placed (IM0.dcm declares 2 frames but places 4)"},
      {"beyond the cap", [](DicomSampleSeries&) { SetAllocationLimitBytes(400); }, nullptr,
       " has more voxels (6 x 5 x 4) than this machine can hold (at most 0 MB per volume)"},
  };
  for (const auto& c : cases) {
    DicomSampleSeries s = Series(c.what);
    if (c.before) c.before(s);
    const std::vector<std::string> files = WriteDicomSampleSeries(s);
    if (c.after) c.after(s, files);
    const ReadStatus status = Read(s);
    // The limit is restored right away, so the 400-byte cap cannot reach later cases or the
    // listings below. Being under one MB, that cap reads as 0 MB in its message.
    SetAllocationLimitBytes(saved_limit_);
    std::string expected = c.message;
    const size_t folder = expected.find("FOLDER");
    if (folder != std::string::npos) {
      expected.replace(folder, 6, s.folder);
    } else {
      expected = "Series 3 in " + s.folder + expected;
    }
    EXPECT_EQ(status.exit_status, 2) << c.what;
    EXPECT_EQ(status.message, expected) << c.what;
    EXPECT_EQ(volume_.scene, nullptr) << c.what;
  }
  std::vector<DicomSeriesEntry> listed;
  EXPECT_EQ(ListDicomSeries(dir_ + "/none", &listed).message, "Cannot read the folder " + dir_ + "/none");
  // dir_ holds only the per-case subfolders, whose series are not counted, so the folder itself
  // holds none.
  EXPECT_EQ(ListDicomSeries(dir_, &listed).message, dir_ + " holds no DICOM image series");
}

}  // namespace
