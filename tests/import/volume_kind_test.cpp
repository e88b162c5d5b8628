// The one table of volume kinds: which reader opens a path, by its name and then, for a header
// that either format may own, by the header's bytes.
#include "import/volume_kind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "samples/nifti_writer.h"
#include "tests/import/analyze_pair.h"

namespace {

const char* KindName(VolumeKind kind) {
  switch (kind) {
    case VolumeKind::kScn: return "SCN";
    case VolumeKind::kAnalyze: return "Analyze";
    case VolumeKind::kNifti: return "NIfTI";
    case VolumeKind::kDicom: return "DICOM";
    case VolumeKind::kUnknown: break;
  }
  return "unknown";
}

// Writes the bytes of `from` gzipped at `to`.
bool GzipCopy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gzFile out = gzopen(to.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                       static_cast<int>(bytes.size());
  return gzclose(out) == Z_OK && written;
}

TEST(VolumeKindTest, NamesThenHeaderBytesDecideTheReader) {
  const std::string dir = MakeTempFolder();
  ASSERT_FALSE(dir.empty());
  auto at = [&dir](const std::string& name) { return dir + "/" + name; };

  NiftiFileContents nifti;
  ASSERT_TRUE(WriteNiftiFile(at("head.nii"), nifti));
  ASSERT_TRUE(WriteNiftiFile(at("HEAD.NII.GZ"), nifti));
  ASSERT_TRUE(WriteNiftiFile(at("pair1.hdr"), nifti));
  ASSERT_TRUE(WriteNiftiFile(at("zpair1.hdr.gz"), nifti));
  nifti.version = 2;
  ASSERT_TRUE(WriteNiftiFile(at("pair2.hdr"), nifti));
  AnalyzePair analyze;
  analyze.samples = {1.0};
  WriteAnalyzePair(dir, "analyze", analyze);
  WriteAnalyzePair(dir, "UPPER", analyze);
  std::filesystem::rename(at("UPPER.hdr"), at("UPPER.HDR"));
  ASSERT_TRUE(GzipCopy(at("analyze.hdr"), at("analyze.hdr.gz")));
  std::filesystem::create_directory(at("folder"));
  std::filesystem::create_directory(at("folder.hdr"));
  ASSERT_EQ(mkfifo(at("fifo.hdr").c_str(), 0600), 0);
  // DICOM files are known by the preamble's "DICM" at byte 128, whatever their names.
  std::filesystem::create_directory(at("exam"));
  {
    std::ofstream(at("exam/IM0001"), std::ios::binary) << std::string(128, '\0') << "DICM....";
    std::ofstream(at("short"), std::ios::binary) << std::string(128, '\0') << "DIC";
    std::ofstream(at("exam/notes"), std::ios::binary) << std::string(200, 'x');
  }
  ASSERT_EQ(mkfifo(at("dicomfifo").c_str(), 0600), 0);

  const struct {
    const char* name;
    VolumeKind kind;
  } cases[] = {
      {"head.nii", VolumeKind::kNifti},
      {"HEAD.NII.GZ", VolumeKind::kNifti},
      {"absent.nii.gz", VolumeKind::kNifti},  // its reader says it is missing
      {"pair1.hdr", VolumeKind::kNifti},      // NIfTI-1 magic
      {"pair2.hdr", VolumeKind::kNifti},      // NIfTI-2 magic
      {"zpair1.hdr.gz", VolumeKind::kNifti},
      {"analyze.hdr", VolumeKind::kAnalyze},  // no magic
      {"UPPER.HDR", VolumeKind::kAnalyze},
      {"absent.hdr", VolumeKind::kAnalyze},
      {"analyze.hdr.gz", VolumeKind::kUnknown},  // a gzipped Analyze header is not read
      {"volume.scn", VolumeKind::kScn},
      {"VOLUME.Scn", VolumeKind::kScn},
      {"headnii", VolumeKind::kUnknown},  // no dot
      {"volumehdr", VolumeKind::kUnknown},
      {"scn", VolumeKind::kUnknown},
      {"head.nii.bak", VolumeKind::kUnknown},
      {"analyze.img", VolumeKind::kUnknown},
      {"folder", VolumeKind::kUnknown},
      {"folder.hdr", VolumeKind::kAnalyze},  // never read; its reader refuses it
      {"fifo.hdr", VolumeKind::kAnalyze},    // never read, so never waited on
      {"exam/IM0001", VolumeKind::kDicom},
      {"exam", VolumeKind::kDicom},           // a folder holding a DICOM file
      {"exam/", VolumeKind::kDicom},
      {"absent.DCM", VolumeKind::kDicom},     // its reader says it is missing
      {"exam/notes", VolumeKind::kUnknown},
      {"short", VolumeKind::kUnknown},        // cut before the preamble ends
      {"dicomfifo", VolumeKind::kUnknown},    // never opened, so never waited on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(KindName(VolumeKindOf(at(c.name))), KindName(c.kind));
  }
  RemoveFolder(dir);
}

}  // namespace
