// The streamed read of a NIfTI volume against the whole-volume chain it replaced (the scene that
// TryReadNifti gives, stretched by MarkedVolumeFromScene): the same bytes, counts and header for
// every value rule and container, and the same refusal for a damaged file.
#include "marking/open/nifti_marked_read.h"

#include <gtest/gtest.h>
#include <nifti1.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "samples/nifti_writer.h"
#include "tests/import/analyze_pair.h"

namespace {

// Gives each test a fresh temporary folder, removed afterwards.
class NiftiMarkedReadTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempFolder(); }
  void TearDown() override { RemoveFolder(dir_); }

  // The volume as the whole-volume chain gives it; fails the test when that read fails.
  static OwnedMarkedVolume Reference(const std::string& path) {
    // Returns a null volume when TryReadNifti fails, after the failure is reported; the scene is
    // destroyed in either case.
    NiftiVolume nifti;
    const ReadStatus status = TryReadNifti(path.c_str(), &nifti);
    EXPECT_TRUE(status.ok()) << status.message;
    MarkedVolume* volume = nullptr;
    if (status.ok()) {
      EXPECT_TRUE(MarkedVolumeFromScene(nifti.scene, &volume).ok());
    }
    DestroyScene(nifti.scene);
    return OwnedMarkedVolume(volume);
  }

  // Two volumes count as the same when they have equal sizes, equal voxel sizes, each stored byte
  // equal and all 256 value counts equal.
  static void ExpectSameVolume(const MarkedVolume* got, const MarkedVolume* want) {
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr);
    for (int a = 0; a < 3; ++a) ASSERT_EQ(got->stored.size[a], want->stored.size[a]);
    EXPECT_FLOAT_EQ(got->dx, want->dx);
    EXPECT_FLOAT_EQ(got->dy, want->dy);
    EXPECT_FLOAT_EQ(got->dz, want->dz);
    // Counted in 64 bits, so that multiplying three int sizes cannot overflow int.
    const int64_t n = int64_t{got->stored.size[0]} * got->stored.size[1] * got->stored.size[2];
    for (int64_t i = 0; i < n; ++i) ASSERT_EQ(got->values[i], want->values[i]) << "voxel " << i;
    for (int b = 0; b < 256; ++b) ASSERT_EQ(got->counts[b], want->counts[b]) << "value " << b;
  }

  std::string dir_;
};

TEST_F(NiftiMarkedReadTest, EveryValueRuleAndContainerGivesTheWholeReadsBytes) {
  struct Case {
    const char* name;
    int datatype;
    int size[4];
    std::function<double(int)> value;
    double slope, inter;
  };
  // 50 x 41 x 40 voxels run over more than one block of the read.
  const std::vector<Case> cases = {
      {"int16 with negatives, several blocks", DT_INT16, {50, 41, 40, 1},
       [](int i) { return i * 7919 % 3000 - 500; }, 0, 0},
      {"uint8", DT_UINT8, {9, 7, 5, 1}, [](int i) { return i * 31 % 256; }, 0, 0},
      {"uint16 beyond int16", DT_UINT16, {9, 7, 5, 1}, [](int i) { return i * 997 % 65536; }, 0,
       0},
      {"int32 beyond the stretch table", DT_INT32, {9, 7, 5, 1},
       [](int i) { return i * 40000000.0 - 5e8; }, 0, 0},
      {"uint64 beyond int", DT_UINT64, {9, 7, 5, 1}, [](int i) { return i * 1e13; }, 0, 0},
      {"float32 fractions, several blocks", DT_FLOAT32, {50, 41, 40, 1},
       [](int i) { return (i % 1800) * 1e-3 - 0.2; }, 0, 0},
      {"float32 whole numbers", DT_FLOAT32, {9, 7, 5, 1}, [](int i) { return i % 300 - 20; }, 0,
       0},
      {"float32 not finite", DT_FLOAT32, {9, 7, 5, 1},
       [](int i) { return i % 5 == 0 ? NAN : i % 7 == 0 ? INFINITY : i * 0.25; }, 0, 0},
      {"float64 one value", DT_FLOAT64, {9, 7, 5, 1}, [](int) { return 0.5; }, 0, 0},
      {"int16 scaled to whole numbers", DT_INT16, {9, 7, 5, 1}, [](int i) { return i; }, 2, -30},
      {"int16 scaled to fractions", DT_INT16, {9, 7, 5, 1}, [](int i) { return i; }, 0.01, 0},
      {"all zero", DT_INT16, {9, 7, 5, 1}, [](int) { return 0; }, 0, 0},
      {"all negative", DT_INT16, {9, 7, 5, 1}, [](int i) { return -1 - i; }, 0, 0},
      {"all negative beyond the stretch table", DT_INT32, {9, 7, 5, 1},
       [](int i) { return -1e6 - i; }, 0, 0},
      {"4-D, first volume", DT_INT16, {9, 7, 5, 3}, [](int i) { return i * 3; }, 0, 0},
  };
  for (const Case& c : cases) {
    // The values cover all size[3] volumes, so the 4-D case writes 9 x 7 x 5 x 3 = 945 values.
    std::vector<double> values(static_cast<size_t>(c.size[0]) * c.size[1] * c.size[2] *
                               c.size[3]);
    for (size_t i = 0; i < values.size(); ++i) values[i] = c.value(static_cast<int>(i));
    NiftiFileContents contents;
    for (int a = 0; a < 4; ++a) contents.size[a] = c.size[a];
    contents.datatype = c.datatype;
    contents.values = values.data();
    contents.slope = c.slope;
    contents.inter = c.inter;
    // Voxel sizes 0.75 and 2.5 make dx and dz differ from 1, while dy keeps the writer's default.
    contents.voxel_size[0] = 0.75f;
    contents.voxel_size[2] = 2.5f;
    // Each case is written as a single .nii, a gzipped .nii, a header and image pair, and a
    // gzipped header, and each container must give the same result.
    for (const char* name : {"v.nii", "v.nii.gz", "p.hdr", "z.hdr.gz"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + name);
      const std::string path = dir_ + "/" + name;
      ASSERT_TRUE(WriteNiftiFile(path, contents));
      const OwnedMarkedVolume want = Reference(path);
      // A second whole read supplies the value mapping to compare with; its scene is not needed,
      // so it is freed at once.
      NiftiVolume whole;
      ASSERT_TRUE(TryReadNifti(path.c_str(), &whole).ok());
      DestroyScene(whole.scene);

      MarkedVolume* got = nullptr;
      NiftiHeader header;
      // Value-initialised, so that each field starts at zero before ReadMarkedNifti fills it.
      ValueMapping mapping{};
      const ReadStatus status = ReadMarkedNifti(path.c_str(), nullptr, &got, &header, &mapping);
      ASSERT_TRUE(status.ok()) << status.message;
      // Owning got here frees it even when a later ASSERT returns early.
      const OwnedMarkedVolume owned(got);
      ExpectSameVolume(got, want.get());
      EXPECT_EQ(mapping.exact, whole.values.exact);
      EXPECT_EQ(mapping.low, whole.values.low);
      EXPECT_EQ(mapping.high, whole.values.high);
      // volume_count comes from the header's fourth size, for example 3 for the 4-D case.
      EXPECT_EQ(header.volume_count, c.size[3]);
    }
  }
}

TEST_F(NiftiMarkedReadTest, DamagedFilesAreRefusedAsTheWholeReadRefusesThem) {
  std::vector<double> values(40 * 40 * 50);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i * 7919 % 1000);
  NiftiFileContents contents;
  contents.size[0] = contents.size[1] = 40;
  contents.size[2] = 50;
  contents.values = values.data();
  const std::string nii = dir_ + "/cut.nii", gz = dir_ + "/cut.nii.gz", pair = dir_ + "/p.hdr";
  ASSERT_TRUE(WriteNiftiFile(nii, contents));
  ASSERT_TRUE(WriteNiftiFile(gz, contents));
  ASSERT_TRUE(WriteNiftiFile(pair, contents));
  // Cutting 10 bytes off the end leaves the .nii short of its last voxels.
  std::filesystem::resize_file(nii, std::filesystem::file_size(nii) - 10);
  // Cut in the second block, so that the first pass has read a block before it fails.
  std::filesystem::resize_file(gz, std::filesystem::file_size(gz) - 64);
  // Removing p.img leaves the pair with a header and no image.
  std::filesystem::remove(dir_ + "/p.img");

  // absent.nii was never written, so both reads meet a missing file.
  for (const std::string& path : {nii, gz, pair, dir_ + "/absent.nii"}) {
    SCOPED_TRACE(path);
    NiftiVolume whole;
    const ReadStatus want = TryReadNifti(path.c_str(), &whole);
    ASSERT_FALSE(want.ok());
    // Pointing got at itself makes it non-null, so the final check shows that ReadMarkedNifti
    // clears it when it refuses the file.
    MarkedVolume* got = reinterpret_cast<MarkedVolume*>(&got);  // must be cleared
    NiftiHeader header;
    ValueMapping mapping{};
    const ReadStatus status = ReadMarkedNifti(path.c_str(), nullptr, &got, &header, &mapping);
    // The refusal must match the whole read's exit status and message exactly.
    EXPECT_EQ(status.exit_status, want.exit_status);
    EXPECT_EQ(status.message, want.message);
    EXPECT_EQ(got, nullptr);
  }
}

}  // namespace
