/*
 * Tests TryReadNifti, which reads a NIfTI file into a NiftiVolume (a Scene of int voxels plus
 * header facts: affine, anatomy, volume count and whether values were kept exactly). The fixture
 * writes each file with WriteNiftiFile into a fresh temporary folder, reads it back and owns one
 * scene at a time. Successful cases cover every data type, scaling, non-finite values, foreign
 * byte order, both header versions, every container, 4D series and affine codes. Damaged,
 * oversized and missing files must each fail with exit status 2, no scene and a message naming the
 * path and the reason.
 */
#include "import/nifti_volume.h"

#include <gtest/gtest.h>
#include <nifti2_io.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/volume_kind.h"
#include "samples/nifti_writer.h"
#include "tests/import/analyze_pair.h"

namespace {

// Reads the whole file in binary mode; a missing file gives an empty vector.
std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates any earlier file of that name, so each damaged case starts from only the bytes given.
void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites sizeof(T) bytes at `offset` in host byte order, which is the order the writer used
// for the header it edits; the caller must keep offset + sizeof(T) within the vector.
template <typename T>
void Poke(std::vector<char>* bytes, size_t offset, T value) {
  std::memcpy(bytes->data() + offset, &value, sizeof value);
}

class NiftiVolumeTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, so file names can repeat across tests.
  void SetUp() override { dir_ = MakeTempFolder(); }
  // Frees the last scene the fixture read before deleting the folder.
  void TearDown() override {
    DestroyScene(volume_.scene);
    RemoveFolder(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes `contents` as `name` and reads it back; the outcome's message when it fails.
  ReadStatus WriteAndRead(const std::string& name, const NiftiFileContents& contents) {
    EXPECT_TRUE(WriteNiftiFile(Path(name), contents)) << name;
    // The previous scene is freed and the volume reset before the next read, so repeated calls in
    // one test neither leak nor mix old header fields into the new result.
    DestroyScene(volume_.scene);
    volume_ = NiftiVolume{};
    return TryReadNifti(Path(name).c_str(), &volume_);
  }
  // Only valid after a successful read: it dereferences the scene and copies xsize * ysize * zsize
  // voxels in stored order.
  std::vector<int> Voxels() const {
    const Scene* s = volume_.scene;
    return std::vector<int>(s->data, s->data + s->xsize * s->ysize * s->zsize);
  }

  std::string dir_;
  // Holds the scene of the most recent WriteAndRead; freed by WriteAndRead and TearDown.
  NiftiVolume volume_;
};

// A 3 x 2 x 2 volume of the given values.
NiftiFileContents SmallContents(int datatype, const std::vector<double>& values) {
  NiftiFileContents contents;
  contents.size[0] = 3;
  contents.size[1] = 2;
  contents.size[2] = 2;
  contents.datatype = datatype;
  // Points at the caller's vector rather than copying it, so `values` must outlive the returned
  // contents and hold at least 3 * 2 * 2 = 12 entries.
  contents.values = values.data();
  return contents;
}

// `exact` is true when each stored value, after slope and intercept, fits an int unchanged;
// otherwise the whole range is mapped onto 0..kMappedMaximum. For example, "int16 scaled to whole
// numbers" gives 2 * 1 + 10 = 12 and stays exact, while a slope of 0.5 yields fractions and is
// mapped. A slope of 0 counts as unset, so the intercept of 50 is ignored. A single repeated value
// maps every voxel to 0.
TEST_F(NiftiVolumeTest, ValuesOfEveryDataTypeKeptExactlyOrMappedByTheOneRule) {
  const int m = kMappedMaximum;
  struct Case {
    const char* what;
    int datatype;
    std::vector<double> stored;
    double slope, inter;
    std::vector<int> expected;
    bool exact;
  };
  const std::vector<Case> cases = {
      {"uint8", DT_UINT8, {0, 1, 2, 3, 254, 255, 0, 0, 0, 0, 0, 7}, 0, 0,
       {0, 1, 2, 3, 254, 255, 0, 0, 0, 0, 0, 7}, true},
      {"int8", DT_INT8, {-128, -1, 0, 1, 127, 5, 0, 0, 0, 0, 0, 0}, 0, 0,
       {-128, -1, 0, 1, 127, 5, 0, 0, 0, 0, 0, 0}, true},
      {"int16", DT_INT16, {-32768, -1000, 0, 1000, 32767, 3, 0, 0, 0, 0, 0, 0}, 0, 0,
       {-32768, -1000, 0, 1000, 32767, 3, 0, 0, 0, 0, 0, 0}, true},
      {"uint16", DT_UINT16, {0, 65535, 40000, 1, 2, 3, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, 65535, 40000, 1, 2, 3, 0, 0, 0, 0, 0, 0}, true},
      {"int32", DT_INT32, {-2147483648.0, 2147483647.0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0}, 0, 0,
       {-2147483647 - 1, 2147483647, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0}, true},
      {"uint32 within int", DT_UINT32, {0, 2147483647.0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, 2147483647, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"uint32 beyond int", DT_UINT32, {0, 4294967295.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, m, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"int64 within int", DT_INT64, {-5, 7, 2000000000, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {-5, 7, 2000000000, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"int64 beyond int", DT_INT64, {-4e12, 4e12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, m, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384}, false},
      {"uint64 beyond int", DT_UINT64, {0, 1e15, 5e14, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, m, 16384, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"float32 of whole numbers", DT_FLOAT32, {-3, 0, 1200, 7, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {-3, 0, 1200, 7, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"float32 between 0 and 1 keeps its contrast", DT_FLOAT32,
       {0, 0.25, 0.5, 0.75, 1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.7, 0.9}, 0, 0,
       {0, 8192, 16384, 24575, m, 3277, 6553, 9830, 13107, 19660, 22937, 29490}, false},
      {"float64 negative fractions", DT_FLOAT64, {-1.5, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, m, 24575, 24575, 24575, 24575, 24575, 24575, 24575, 24575, 24575, 24575}, false},
      {"int16 scaled to whole numbers", DT_INT16, {0, 1, -1, 100, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 10,
       {10, 12, 8, 210, 10, 10, 10, 10, 10, 10, 10, 10}, true},
      {"int16 scaled to fractions", DT_INT16, {0, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 0.5, 0,
       {0, 8192, 16384, m, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"a zero slope is not set", DT_INT16, {0, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 50,
       {0, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"one value only", DT_FLOAT32, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
       0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      // Ranges whose width, or whose factor onto 0..m, a double cannot hold.
      {"float64 range wider than the doubles reach", DT_FLOAT64,
       {-1.5e308, 1.5e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, m, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384}, false},
      {"float64 range of the smallest steps", DT_FLOAT64,
       {0, 4e-323, 2e-323, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, m, 16384, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"float64 range of the one smallest step", DT_FLOAT64,
       {0, 5e-324, 0, 5e-324, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0,
       {0, m, 0, m, 0, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NiftiFileContents contents = SmallContents(c.datatype, c.stored);
    contents.slope = c.slope;
    contents.inter = c.inter;
    // One file name is rewritten for every case, so each read sees only that case's data type,
    // slope and intercept.
    ASSERT_TRUE(WriteAndRead("values.nii", contents).ok());
    EXPECT_EQ(Voxels(), c.expected);
    EXPECT_EQ(volume_.values.exact, c.exact);
  }
}

// The library reads values that are not finite as 0, which then takes its place in the range.
TEST_F(NiftiVolumeTest, ValuesThatAreNotFiniteReadAsZero) {
  // NaN and both infinities read as 0, so the range is -1..1: -1 maps to 0, 1 to kMappedMaximum,
  // the three zeros to the middle value 16384 and 0.5 to 24575.
  const std::vector<double> stored = {-1, 1, NAN, INFINITY, -INFINITY, 0.5, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(WriteAndRead("special.nii", SmallContents(DT_FLOAT32, stored)).ok());
  const std::vector<int> v = Voxels();
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], kMappedMaximum);
  EXPECT_EQ(v[2], 16384);
  EXPECT_EQ(v[3], 16384);
  EXPECT_EQ(v[4], 16384);
  EXPECT_EQ(v[5], 24575);
}

// Every container and both header versions give the same scene, voxel sizes and affine.
// A file written on a host of the other byte order (header and voxels reversed) reads as the
// same volume, its values that are not finite repaired after the bytes are put in order.
TEST_F(NiftiVolumeTest, FileOfTheOtherByteOrderReadsAlike) {
  // The non-finite values and the fractions make the float types take the mapped path, while int16
  // is written as whole numbers, so both paths are compared after swapping.
  const std::vector<double> stored = {-3, 1.5, NAN, 1000, -INFINITY, 0.25, 7, 8, 9, 10, 11, 12};
  for (int datatype : {DT_INT16, DT_FLOAT32, DT_FLOAT64}) {
    SCOPED_TRACE(datatype);
    ASSERT_TRUE(WriteAndRead("native.nii", SmallContents(datatype, stored)).ok());
    const std::vector<int> native = Voxels();

    std::vector<char> bytes = ReadBytes(Path("native.nii"));
    nifti_1_header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // bitpix and vox_offset are read before the header is swapped; afterwards their bytes would be
    // reversed.
    const int bytes_per_voxel = header.bitpix / 8;
    const size_t offset = static_cast<size_t>(header.vox_offset);
    // Reverses every header field in place, as a host of the other byte order would have written
    // it.
    nifti_swap_as_nifti1(&header);
    std::memcpy(bytes.data(), &header, sizeof header);
    // Reverses the bytes of each of the 12 voxels separately, 2, 4 or 8 bytes at a time according
    // to bitpix.
    nifti_swap_Nbytes(12, bytes_per_voxel, bytes.data() + offset);
    WriteBytes(Path("other.nii"), bytes);

    DestroyScene(volume_.scene);
    volume_ = NiftiVolume{};
    const ReadStatus status = TryReadNifti(Path("other.nii").c_str(), &volume_);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(Voxels(), native);
  }
}

TEST_F(NiftiVolumeTest, SingleFilesAndPairsOfBothVersionsReadAlike) {
  std::vector<double> stored(4 * 3 * 2);
  // Values run from -50 to 180 in steps of 10, all whole numbers, so they must come back unchanged
  // as ints.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = 10.0 * i - 50.0;
  NiftiFileContents contents;
  contents.size[0] = 4;
  contents.size[1] = 3;
  contents.size[2] = 2;
  contents.values = stored.data();
  contents.voxel_size[0] = 0.5f;
  contents.voxel_size[1] = 0.75f;
  contents.voxel_size[2] = 2.0f;
  // The negative x step means stored x runs towards the left, while y runs forwards and z upwards,
  // hence the expected letters "LAS".
  const double affine[3][4] = {{-0.5, 0, 0, 90}, {0, 0.75, 0, -126}, {0, 0, 2, -72}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) contents.affine[r][c] = affine[r][c];

  // A single file, a gzipped single file, a header/image pair and a gzipped pair, each in version
  // 1 and version 2: eight reads that must agree.
  for (const char* name : {"head.nii", "head.nii.gz", "pair.hdr", "zpair.hdr.gz"}) {
    for (int version : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " version " + std::to_string(version));
      contents.version = version;
      const ReadStatus status = WriteAndRead(name, contents);
      ASSERT_TRUE(status.ok()) << status.message;
      EXPECT_EQ(VolumeKindOf(Path(name)), VolumeKind::kNifti);
      EXPECT_EQ(volume_.scene->xsize, 4);
      EXPECT_EQ(volume_.scene->ysize, 3);
      EXPECT_EQ(volume_.scene->zsize, 2);
      EXPECT_FLOAT_EQ(volume_.scene->dx, 0.5f);
      EXPECT_FLOAT_EQ(volume_.scene->dy, 0.75f);
      EXPECT_FLOAT_EQ(volume_.scene->dz, 2.0f);
      EXPECT_EQ(Voxels(), std::vector<int>(stored.begin(), stored.end()));
      EXPECT_EQ(volume_.header.volume_count, 1);
      ASSERT_TRUE(volume_.header.has_affine);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(volume_.header.affine[r][c], affine[r][c], 1e-5);
      EXPECT_EQ(OrientationLetters(volume_.header.anatomy), "LAS");
    }
  }
}

// head.nii beside head.nii.gz: each name reads its own file, header and voxels.
TEST_F(NiftiVolumeTest, SiblingFilesOfOneBaseNameReadTheirOwnData) {
  // head.nii is written as version 2 and head.nii.gz as the default version, so a mix-up would
  // show in either the voxel values or the header.
  const std::vector<double> plain(12, 11.0), zipped(12, 22.0);
  NiftiFileContents contents = SmallContents(DT_INT16, plain);
  contents.version = 2;
  ASSERT_TRUE(WriteNiftiFile(Path("head.nii"), contents));
  ASSERT_TRUE(WriteAndRead("head.nii.gz", SmallContents(DT_INT16, zipped)).ok());
  EXPECT_EQ(Voxels(), std::vector<int>(12, 22));
  // Read into a local volume because the fixture's volume_ still holds the .gz scene; its scene is
  // freed by hand below.
  NiftiVolume other;
  ASSERT_TRUE(TryReadNifti(Path("head.nii").c_str(), &other).ok());
  EXPECT_EQ(other.scene->data[0], 11);
  DestroyScene(other.scene);
}

TEST_F(NiftiVolumeTest, FourDimensionalVolumeGivesItsFirstVolumeAndTheCount) {
  // Five volumes of 2 x 2 x 2 numbered 0..39; only the first eight values, those of volume 0, must
  // reach the scene.
  std::vector<double> stored(2 * 2 * 2 * 5);
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<double>(i);
  NiftiFileContents contents;
  contents.size[0] = contents.size[1] = contents.size[2] = 2;
  contents.size[3] = 5;
  contents.values = stored.data();
  ASSERT_TRUE(WriteAndRead("series.nii.gz", contents).ok());
  EXPECT_EQ(volume_.header.volume_count, 5);
  EXPECT_EQ(Voxels(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(NiftiVolumeTest, AffineFromSformElseQformElseNone) {
  const std::vector<double> stored(12, 1.0);
  NiftiFileContents contents = SmallContents(DT_INT16, stored);
  // A sform that says LPS; the qform, when written, is the same matrix.
  const double lps[3][4] = {{-1, 0, 0, 5}, {0, -1, 0, 6}, {0, 0, 1, 7}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) contents.affine[r][c] = lps[r][c];
  struct Case {
    int sform_code, qform_code;
    bool has_affine;
  };
  // Cases: sform only, qform only, sform code 2 beside a qform, and neither. Only the last has no
  // affine, and has_anatomy must follow has_affine in every case.
  for (const Case& c : {Case{1, 0, true}, Case{0, 1, true}, Case{2, 1, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.sform_code) + "/" + std::to_string(c.qform_code));
    contents.sform_code = c.sform_code;
    contents.qform_code = c.qform_code;
    ASSERT_TRUE(WriteAndRead("codes.nii", contents).ok());
    EXPECT_EQ(volume_.header.has_affine, c.has_affine);
    EXPECT_EQ(volume_.header.has_anatomy, c.has_affine);
    if (c.has_affine) {
      EXPECT_EQ(OrientationLetters(volume_.header.anatomy), "LPS");
      // Row 1's translation, 6 mm, checks that the matrix itself was taken over and not just its
      // orientation.
      EXPECT_NEAR(volume_.header.affine[1][3], 6.0, 1e-6);
    }
  }
}

// ---- Damaged and unreadable files: each refused with its own reason -------------------------

TEST_F(NiftiVolumeTest, DamagedCopiesAreEachRefusedForTheirOwnReason) {
  // 16^3 int16 voxels, 8192 bytes; with the 352-byte offset of a version 1 single file that makes
  // the 8544 bytes quoted below.
  std::vector<double> stored(16 * 16 * 16);
  // Multiplying by 7919 and taking the remainder by 1000 spreads values over 0..999, so the voxel
  // data is not uniform.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<double>((i * 7919) % 1000);
  NiftiFileContents contents;
  contents.size[0] = contents.size[1] = contents.size[2] = 16;
  contents.values = stored.data();
  ASSERT_TRUE(WriteNiftiFile(Path("good.nii"), contents));
  ASSERT_TRUE(WriteNiftiFile(Path("good.nii.gz"), contents));
  ASSERT_TRUE(WriteNiftiFile(Path("pair.hdr"), contents));
  contents.version = 2;
  ASSERT_TRUE(WriteNiftiFile(Path("good2.nii"), contents));
  const std::vector<char> nii = ReadBytes(Path("good.nii"));
  const std::vector<char> nii2 = ReadBytes(Path("good2.nii"));
  const std::vector<char> gz = ReadBytes(Path("good.nii.gz"));

  struct Case {
    const char* name;
    std::vector<char> bytes;  // empty: the file is left as the setup made it
    std::string message;      // after the path
  };
  std::vector<Case> cases;
  cases.push_back({"cut.nii", std::vector<char>(nii.begin(), nii.end() - 100),
                   " is shorter than its header says (8444 of 8544 bytes)"});
  cases.push_back({"cut.nii.gz", std::vector<char>(gz.begin(), gz.begin() + gz.size() / 2),
                   ""});  // checked below: a broken gzip stream
  // (zlib's reason follows, without the path: "unexpected end of file" for this one)
  std::vector<char> bad_gz = gz;
  // Inverts every seventh byte from offset 40 up to the last 8, which in gzip hold the checksum
  // and length trailer.
  for (size_t i = 40; i < bad_gz.size() - 8; i += 7) bad_gz[i] = static_cast<char>(~bad_gz[i]);
  cases.push_back({"garbled.nii.gz", bad_gz, ""});
  std::vector<char> zero_dim = nii;
  // In the NIfTI-1 header the int16 dim array starts at byte 40, so dim[k] sits at 40 + 2k and the
  // datatype at byte 70.
  Poke<int16_t>(&zero_dim, 44, 0);  // dim[2]
  cases.push_back({"zero_dim.nii", zero_dim,
                   " has a dimension below 1 in its header (dimension 2 is 0)"});
  std::vector<char> negative_dim2 = nii2;
  // The version 2 header holds its int64 dim array from byte 16, so dim[k] lies at 16 + 8k.
  Poke<int64_t>(&negative_dim2, 16 + 3 * 8, -4);  // dim[3] of the version 2 header
  cases.push_back({"negative_dim.nii", negative_dim2,
                   " has a dimension below 1 in its header (dimension 3 is -4)"});
  // Two dimensions declared, the third size left 0: the library would take that 0 as it stands.
  std::vector<char> unused_zero_dim = nii;
  Poke<int16_t>(&unused_zero_dim, 40, 2);  // dim[0]
  Poke<int16_t>(&unused_zero_dim, 46, 0);  // dim[3]
  cases.push_back({"unused_zero_dim.nii", unused_zero_dim,
                   " has a dimension below 1 in its header (16 x 16 x 0)"});
  // Four dimensions whose voxels, every volume counted, are more bytes than a count can hold.
  std::vector<char> countless = nii2;
  Poke<int64_t>(&countless, 16, 4);              // dim[0]
  // 16 * 16 * 16 * 2^50 = 2^62 voxels; at 2 bytes each that is 2^63 bytes, one more than the
  // largest int64. The real file is 544 header bytes plus 8192 voxel bytes, the 8736 in the
  // message.
  Poke<int64_t>(&countless, 16 + 4 * 8, 1LL << 50);  // dim[4]: 2^62 voxels of 2 bytes
  cases.push_back({"countless.nii", countless,
                   " is shorter than its header says (8736 of more than 9223372036854775807 "
                   "bytes)"});
  std::vector<char> no_dims = nii;
  Poke<int16_t>(&no_dims, 40, 0);  // dim[0]
  cases.push_back({"no_dims.nii", no_dims,
                   " has 0 dimensions in its header; a volume has 1 to 7"});
  std::vector<char> complex = nii;
  Poke<int16_t>(&complex, 70, DT_COMPLEX64);
  cases.push_back({"complex.nii", complex,
                   " holds complex data, which cannot be shown as a grey volume"});
  std::vector<char> rgb = nii;
  Poke<int16_t>(&rgb, 70, DT_RGB24);
  cases.push_back({"rgb.nii", rgb, " holds RGB colour data, which cannot be shown as a grey volume"});
  std::vector<char> huge = nii2;
  // 2^20 voxels per side is 2^60 voxels, well past the allocation cap, so the read must stop at
  // the header check.
  for (int d = 1; d <= 3; ++d) Poke<int64_t>(&huge, 16 + d * 8, 1 << 20);
  cases.push_back({"huge.nii", huge, ""});  // checked below: beyond the allocation cap
  cases.push_back({"text.nii", std::vector<char>(400, 'x'), " has no readable NIfTI header"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), c.bytes);
    NiftiVolume volume;
    const ReadStatus status = TryReadNifti(Path(c.name).c_str(), &volume);
    EXPECT_EQ(status.exit_status, 2);
    EXPECT_EQ(volume.scene, nullptr);
    // The huge case and the gzip cases end in text that is not fixed here, so only their prefix is
    // compared. A blank expected message stands for a broken gzip stream.
    const std::string prefix = std::string(c.name) == "huge.nii" ? Path(c.name) + " has more"
                               : c.message.empty() ? "The gzip stream of " + Path(c.name) +
                                                         " is broken ("
                                                   : Path(c.name) + c.message;
    EXPECT_EQ(status.message.substr(0, prefix.size()), prefix) << status.message;
    // For the open-ended reasons, a reason must follow the prefix.
    if (c.message.empty() || std::string(c.name) == "huge.nii") {
      EXPECT_GT(status.message.size(), prefix.size());
    }
  }

  // Deleting the image half of the pair leaves a header whose data file is missing.
  std::remove(Path("pair.img").c_str());
  NiftiVolume volume;
  ReadStatus status = TryReadNifti(Path("pair.hdr").c_str(), &volume);
  EXPECT_EQ(status.exit_status, 2);
  EXPECT_EQ(status.message, "The image file of " + Path("pair.hdr") + " is missing (" + Path("pair.img") + ")");
  status = TryReadNifti(Path("absent.nii").c_str(), &volume);
  // The text after the colon is the system's error string for a missing file.
  EXPECT_EQ(status.message, "Cannot open " + Path("absent.nii") + ": No such file or directory");

  // The intact files still load.
  for (const char* name : {"good.nii", "good.nii.gz", "good2.nii"}) {
    ASSERT_TRUE(TryReadNifti(Path(name).c_str(), &volume).ok()) << name;
    DestroyScene(volume.scene);
  }
}

TEST_F(NiftiVolumeTest, AllocationCapRefusesFromTheHeaderAlone) {
  const std::vector<double> stored(12, 3.0);
  const size_t saved = AllocationLimitBytes();
  // The cap is one byte short of the 12 ints the 3 x 2 x 2 scene needs (47 bytes), so the header
  // alone is refused. In whole megabytes that limit shows as 0.
  SetAllocationLimitBytes(12 * sizeof(int) - 1);
  const ReadStatus status = WriteAndRead("capped.nii", SmallContents(DT_INT16, stored));
  // The limit is restored before any expectation, so a failure here cannot leave the cap in place
  // for later tests.
  SetAllocationLimitBytes(saved);
  EXPECT_EQ(status.message, Path("capped.nii") +
                                " has more voxels (3 x 2 x 2) than this machine can hold (at most 0 "
                                "MB per volume)");
}

}  // namespace
