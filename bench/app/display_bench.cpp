// Costs of the main window's own display and open paths, each beside a baseline of the same run:
//  - one redraw (UpdateLine) of a 256 x 256 slice at zoom 2.0, and the part of it that is the
//    toolkit's bitmap work, against a memcpy of the picture's RGB bytes;
//  - a contrast step (the spin handler: the slice set rebuilt, then one redraw) on a
//    301 x 370 x 316 volume with 20 slices, against cutting the same 20 slices;
//  - the peak memory that opening an axial 512 x 512 x 300 Analyze volume through the open
//    command adds to the idle window, against the file's samples.
// Runs under an X server of its own when there is no display.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/init.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analyze_volume_header.h"
#include "app/BasicDialog.h"
#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "marking/lines/slice_placement.h"
#include "marking/open/stretched_read.h"
#include "bench_folder.h"
#include "imagecore/intensity.h"
#include "imagecore/scn_file.h"
#include "imagecore/slicing.h"
#include "tests/app/xvfb_server.h"

#define wxTEST_DIALOG_HOOK_CLASS wxTestingModalHook
#include <wx/testing.h>

namespace {

volatile unsigned sink = 0;  // keeps the baseline's copy from being optimised away

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// Seconds per call of `work`, the best of five rounds of `reps` calls.
double SecondsPerCall(int reps, const std::function<void()>& work) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / reps);
  }
  return best;
}

MainFrm* NewFrame() {
  MainFrm* frame = nullptr;
  wxTEST_DIALOG(frame = new MainFrm(nullptr), wxExpectModal<wxMessageDialog>(wxID_OK));
  wxTheApp->SetTopWindow(frame);
  wxYield();
  return frame;
}

// Puts `volume` into the window as an open would, with n lines over most of its rows.
void LoadDirectly(MainFrm* frame, Scene* volume, int n) {
  if (!MarkedVolumeFromScene(volume, &scn).ok()) std::abort();
  DestroyScene(volume);
  number_of_slices = n;
  PlaceInitialLines(frame->lines, n, scn->ysize / 10, scn->ysize - 1 - scn->ysize / 10, scn->zsize,
                    scn->xsize);
  frame->robust_max = MarkedRobustMaximum(scn, 0.1);
  frame->FillSlicesVector();
  frame->loaded = 1;
  frame->ChangeActiveSlice(0);
}

Scene* NoiseVolume(int xsize, int ysize, int zsize) {
  Scene* volume = CreateScene(xsize, ysize, zsize);
  unsigned state = 12345;
  const long long count = static_cast<long long>(xsize) * ysize * zsize;
  for (long long i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    volume->data[i] = static_cast<int>((state >> 16) & 0xFF);
  }
  return volume;
}

void Redraw() {
  MainFrm* frame = NewFrame();
  LoadDirectly(frame, NoiseVolume(256, 8, 256), 2);
  frame->zoom = 2.0;
  frame->ChangeActiveSlice(0);
  const int w = frame->zoomed_image->ncols;
  const int h = frame->zoomed_image->nrows;
  const size_t bytes = static_cast<size_t>(w) * h * 3;

  const double redraw = SecondsPerCall(50, [&] { frame->UpdateLine(); });
  std::vector<unsigned char> rgb(bytes, 77), copy(bytes);
  const double toolkit = SecondsPerCall(50, [&] {
    auto* data = static_cast<unsigned char*>(std::malloc(bytes));
    std::memcpy(data, rgb.data(), bytes);  // stands for the rendering, counted again below
    const wxImage picture(w, h, data, false);
    frame->WxStaticBitmap1->SetBitmap(wxBitmap(picture, -1));
  });
  const double memcpy_time = SecondsPerCall(200, [&] {
    std::memcpy(copy.data(), rgb.data(), bytes);
    sink += copy[bytes / 2];
  });
  std::printf("redraw of a %dx%d picture (256x256 slice at zoom 2.0)\n", w, h);
  std::printf("  UpdateLine            %9.1f us  %7.1f x memcpy\n", redraw * 1e6,
              redraw / memcpy_time);
  std::printf("  toolkit bitmap part   %9.1f us  %7.1f x memcpy  (%.0f%% of the redraw)\n",
              (toolkit - memcpy_time) * 1e6, (toolkit - memcpy_time) / memcpy_time,
              100.0 * (toolkit - memcpy_time) / redraw);
  std::printf("  memcpy of RGB bytes   %9.1f us  (baseline)\n", memcpy_time * 1e6);
  frame->Destroy();
  wxYield();
}

void ContrastStep() {
  MainFrm* frame = NewFrame();
  LoadDirectly(frame, NoiseVolume(301, 370, 316), 20);
  int contrast = 0;
  const double step = SecondsPerCall(5, [&] {
    contrast = contrast == 0 ? 1 : 0;
    frame->ContrastSpin->SetValue(contrast);
    wxSpinEvent event(wxEVT_SPINCTRL, frame->ContrastSpin->GetId());
    frame->ContrastSpinUpdated(event);
  });
  const double cut = SecondsPerCall(5, [&] {
    for (int i = 0; i < number_of_slices; ++i) {
      Image* slice = MarkedSlice(scn, frame->lines[i].slice);
      DestroyImage(slice);
    }
  });
  std::printf("contrast step on 301x370x316, 20 slices\n");
  std::printf("  FillSlicesVector + redraw %9.2f ms  %6.2f x cutting\n", step * 1e3, step / cut);
  std::printf("  cutting 20 slices         %9.2f ms  (baseline)\n", cut * 1e3);
  frame->Destroy();
  wxYield();
}

long MaxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class AnswerOrientation : public wxExpectModalBase<wxSingleChoiceDialog, AnswerOrientation> {
 protected:
  int OnInvoked(wxSingleChoiceDialog* dlg) const override {
    dlg->SetSelection(1);  // Axial
    return wxID_OK;
  }
};

class AnswerRange : public wxExpectModalBase<BasicDialog, AnswerRange> {
 protected:
  int OnInvoked(BasicDialog*) const override {
    minslice = 40;
    maxslice = 215;
    number_of_slices = 20;
    return 0;
  }
};

// A signed 16-bit axial Analyze volume of 512 x 512 x 300 (150 MiB of samples), written by a
// child process so that writing it does not count here.
constexpr int kOpenX = 512, kOpenY = 512, kOpenZ = 300;

bool WriteAnalyzeVolume(const std::string& base) {
  const pid_t child = fork();
  if (child == 0) {
    if (!WriteSigned16AnalyzeHeader(base + ".hdr", kOpenX, kOpenY, kOpenZ)) _exit(1);
    FILE* img = std::fopen((base + ".img").c_str(), "wb");
    if (img == nullptr) _exit(1);
    std::vector<int16_t> row(kOpenX);
    unsigned state = 12345;
    for (int r = 0; r < kOpenY * kOpenZ; ++r) {
      for (int16_t& s : row) {
        state = state * 1103515245u + 12345u;
        s = static_cast<int16_t>((state >> 16) & 0xFFF);
      }
      if (std::fwrite(row.data(), 2, row.size(), img) != row.size()) _exit(1);
    }
    _exit(std::fclose(img) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int OpenPeakMemory() {
  const BenchFolder folder("display_bench");
  if (folder.path().empty()) return 1;
  const std::string base = folder.path() + "/axial";
  const std::string path = base + ".hdr";
  if (!WriteAnalyzeVolume(base)) return 1;

  MainFrm* frame = NewFrame();
  const long idle = MaxRssKiB();
  wxCommandEvent unused;
  wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                AnswerOrientation(), AnswerRange());
  const long opened = MaxRssKiB();
  // Read before the frame goes: the frame is deleted once the toolkit is idle again.
  const int loaded = frame->loaded;
  const double file_mib = 2.0 * kOpenX * kOpenY * kOpenZ / (1024 * 1024);
  const double added_mib = (opened - idle) / 1024.0;
  std::printf("open of an axial %dx%dx%d signed 16-bit Analyze volume (loaded %d)\n", kOpenX,
              kOpenY, kOpenZ, loaded);
  std::printf("  peak resident set, idle window   %8.1f MiB\n", idle / 1024.0);
  std::printf("  peak resident set, after open    %8.1f MiB\n", opened / 1024.0);
  std::printf(
      "  added by the open                %8.1f MiB  %5.2f x the file's samples (%.0f MiB)\n",
      added_mib, added_mib / file_mib, file_mib);
  frame->Destroy();
  wxYield();
  return loaded == 1 ? 0 : 1;
}

}  // namespace

// With the argument "memory" only the peak memory of an open is measured, in a fresh process.
int main(int argc, char** argv) {
  const bool memory_only = argc > 1 && std::strcmp(argv[1], "memory") == 0;
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GDK_BACKEND", "x11", 1);
  XvfbServer xvfb;
  std::string error;
  if (!xvfb.StartIfNoDisplay(&error)) {
    std::fprintf(stderr, "display_bench: cannot start an X server: %s\n", error.c_str());
    return 1;
  }
  wxApp::SetInstance(new BenchApp);
  int wx_argc = 1;
  if (!wxEntryStart(wx_argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "display_bench: the toolkit did not start\n");
    return 1;
  }
  int status = 0;
  if (memory_only) {
    status = OpenPeakMemory();
  } else {
    Redraw();
    ContrastStep();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return status;
}
