// Every file that cannot be opened ends in the "Load Volume Error" box with the reader's own
// message under the file's name, and the program goes on: nothing loaded, nothing reported as
// loaded, no temporary file of the import left behind, and a good volume opens right after.
#include <sys/stat.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/MarkingGlobals.h"
#include "gui_test_support.h"
#include "imagecore/scene.h"
#include "loaded_volume_fixture.h"
#include "tests/import/analyze_pair.h"

namespace {

struct FailureCase {
  const char* name;
  // Writes the damaged file into `folder` and returns the path to open.
  std::function<std::string(const std::string& folder)> write;
  // The reader's message; "{}" stands for the opened path, "{folder}" for its folder.
  std::string message;
  size_t allocation_limit = 0;  // lowered for the case when not 0
};

std::string WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A good 3 x 2 x 2 Analyze pair, damaged by `damage`.
std::string DamagedPair(const std::string& folder,
                        const std::function<void(AnalyzePair&)>& damage) {
  AnalyzePair pair;
  pair.dim[1] = 3;
  pair.dim[2] = 2;
  pair.dim[3] = 2;
  pair.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  damage(pair);
  return WriteAnalyzePair(folder, "damaged", pair);
}

std::string Fifo(const std::string& path) {
  mkfifo(path.c_str(), 0600);
  return path;
}

class LoadFailureTest : public LoadedVolumeTest {
 protected:
  void TearDown() override {
    SetAllocationLimitBytes(saved_limit_);
    LoadedVolumeTest::TearDown();
  }
  const size_t saved_limit_ = AllocationLimitBytes();
};

TEST_F(LoadFailureTest, EachFailureShowsTheReadersMessageAndTheNextOpenWorks) {
  const FailureCase cases[] = {
      {"missing scn", [](const std::string& f) { return f + "/absent.scn"; },
       "Cannot open {}: No such file or directory"},
      {"scn of another format",
       [](const std::string& f) { return WriteText(f + "/other.scn", "P5 2 2 255\n"); },
       "Input scene must be SCN"},
      {"scn with a bad header",
       [](const std::string& f) { return WriteText(f + "/bad.scn", "SCN 4 0 2 1 1 1 8\n"); },
       "Error:Invalid dimensions in SCN header in ReadScene"},
      {"scn that is a fifo", [](const std::string& f) { return Fifo(f + "/pipe.scn"); },
       "Error:Not a regular file in ReadScene"},
      // 18 header bytes and 10 of the 64 samples: refused as propose refuses it, not shown black.
      {"scn cut short",
       [](const std::string& f) {
         return WriteText(f + "/cut.scn", "SCN 4 4 4 1 1 1 8\n" + std::string(10, 'x'));
       },
       "{} is shorter than its header says (28 of 82 bytes)"},
      // 200 x 200 x 40 voxels are 1.6 MB at a byte each, beyond the 1 MiB limit of the case.
      {"scn beyond the allocation limit",
       [](const std::string& f) {
         return WriteText(f + "/huge.scn",
                          "SCN 200 200 40 1 1 1 8\n" + std::string(200 * 200 * 40, '\0'));
       },
       "Error:Cannot allocate memory space in CreateMarkedVolume", 1u << 20},
      {"missing analyze header", [](const std::string& f) { return f + "/absent.hdr"; },
       "** unable to open {} for reading: No such file or directory."},
      {"analyze header of another format",
       [](const std::string& f) {
         return DamagedPair(f, [](AnalyzePair& p) { p.sizeof_hdr = 1; });
       },
       "** This is not an Analyze header."},
      {"analyze of an unsupported type",
       [](const std::string& f) { return DamagedPair(f, [](AnalyzePair& p) { p.bitpix = 12; }); },
       "** This is 12-bit data, only 8-, 16-bit and 32-bit data are supported."},
      {"analyze image missing",
       [](const std::string& f) {
         return DamagedPair(f, [](AnalyzePair& p) { p.image_extension = "raw"; });
       },
       "** unable to open the image file {folder}/damaged.img: No such file or directory."},
      {"analyze image short",
       [](const std::string& f) {
         return DamagedPair(f, [](AnalyzePair& p) { p.samples.resize(7); });
       },
       "** read error."},
      {"analyze header that is a fifo", [](const std::string& f) { return Fifo(f + "/pipe.hdr"); },
       "** {} is not a regular file."},
      // 12 voxels of a byte each, beyond an 8-byte limit.
      {"analyze beyond the allocation limit",
       [](const std::string& f) { return DamagedPair(f, [](AnalyzePair&) {}); },
       "Error:Cannot allocate memory space in CreateMarkedVolume", 8},
  };
  const std::string good = WriteScnVolume("good", kXSize, kYSize, kZSize);
  const std::vector<std::string> import_files_before = ImportTemporaryFiles();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string case_folder = folder + "/" + std::to_string(&c - cases);
    std::filesystem::create_directory(case_folder);
    const std::string path = c.write(case_folder);
    std::string message = c.message;
    if (message.find("{}") != std::string::npos) message.replace(message.find("{}"), 2, path);
    if (message.find("{folder}") != std::string::npos) {
      message.replace(message.find("{folder}"), 8, case_folder);
    }
    if (c.allocation_limit != 0) SetAllocationLimitBytes(c.allocation_limit);
    frame->LogMemo->Clear();

    wxCommandEvent unused;
    wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                  ExpectLoadError(path, wxString::FromUTF8(message)));
    SettleEvents();
    SetAllocationLimitBytes(saved_limit_);
    EXPECT_EQ(frame->loaded, 0);
    EXPECT_EQ(scn, nullptr);
    EXPECT_EQ(frame->LogMemo->GetValue().Find(wxT("Loaded")), wxNOT_FOUND);
    EXPECT_EQ(ImportTemporaryFiles(), import_files_before);

    OpenVolume(good, Acquired::kSagittal, kDefaultRange);
    EXPECT_EQ(frame->loaded, 1);
    EXPECT_NE(frame->LogMemo->GetValue().Find(wxT("Loaded")), wxNOT_FOUND);
  }
}

}  // namespace
