#include "hang_report.h"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

pthread_t main_thread;
std::atomic<long> test_number{0};  // counts the tests started, so that a report is once a test
std::atomic<long> test_start_ms{0};

long NowMs() {
  using namespace std::chrono;
  return static_cast<long>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// On the main thread, asked by the watch: its stack, as far as backtrace can tell it.
void PrintMainStack(int) {
  void* frames[64];
  const int n = backtrace(frames, 64);
  backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

class TestStarts : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    test_start_ms = NowMs();
    ++test_number;
  }
};

void PrintChildren() {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    long pid = 0;
    while (children >> pid) {
      std::ifstream command("/proc/" + std::to_string(pid) + "/cmdline");
      std::string line, part;
      while (std::getline(command, part, '\0')) line += part + " ";
      std::fprintf(stderr, "child process %ld: %s\n", pid, line.c_str());
    }
  }
}

void Watch(int seconds) {
  long reported = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long number = test_number;
    if (number == 0 || number == reported || NowMs() - test_start_ms < seconds * 1000L) continue;
    reported = number;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "hang report: %s.%s has run for %d s; the main thread is at:\n",
                 test ? test->test_suite_name() : "?", test ? test->name() : "?", seconds);
    pthread_kill(main_thread, SIGUSR2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PrintChildren();
  }
}

}  // namespace

void StartHangReport(int seconds) {
  main_thread = pthread_self();
  // backtrace loads what it needs on its first call: made here, not in the signal handler.
  void* frame[1];
  backtrace(frame, 1);
  struct sigaction action = {};
  action.sa_handler = PrintMainStack;
  action.sa_flags = SA_RESTART;  // the call it interrupts goes on
  sigaction(SIGUSR2, &action, nullptr);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestStarts);
  std::thread(Watch, seconds).detach();
}
