// A call run by a helper program in a child process: its reply, progress and bulk bytes reach the
// caller; a helper that aborts, exits on its own, maps beyond its budget or cannot be started is
// told apart as one that died, and the caller runs on, whatever its other threads hold.
#include "import/child_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "slowly_made_value.h"

namespace {

const std::string kBudget = std::to_string(size_t{64} << 20);

std::vector<std::string> Helper(const std::string& mode) {
  return {CHILD_CALL_TEST_HELPER, mode, kBudget};
}

// Each call alike from a started program and from a server of calls, which must outlive the calls
// that die in it.
class CallProgramServed : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      ASSERT_TRUE(StartProgramServer(CHILD_CALL_TEST_HELPER));
    }
  }
  void TearDown() override { StopProgramServer(); }
};

INSTANTIATE_TEST_SUITE_P(StartedOrServed, CallProgramServed, ::testing::Bool());

// Bulk bytes come through the shared memory file, or through the pipe where there is none; a
// second send must not land on the first.
TEST_P(CallProgramServed, RepliesWithProgressAndBulkBytes) {
  for (const char* mode : {"reply", "reply-without-shared-file"}) {
    SCOPED_TRACE(mode);
    std::vector<int64_t> seen;
    std::vector<std::string> told;
    std::vector<std::vector<unsigned char>> rooms;
    std::string reply;
    const bool finished = CallProgram(
        Helper(mode),
        [&seen](int64_t done, int64_t total) {
          seen.push_back(done);
          seen.push_back(total);
        },
        &reply,
        [&](const std::string& about, size_t n) {
          told.push_back(about);
          rooms.emplace_back(n);
          return rooms.back().data();
        });
    ASSERT_TRUE(finished);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 2, 2}));
    EXPECT_EQ(told, (std::vector<std::string>{"about", "more"}));
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0], std::vector<unsigned char>(300000, 7));
    EXPECT_EQ(rooms[1], std::vector<unsigned char>(5000, 9));
    ReplyReader in(reply);
    int number = 0;
    std::string text;
    std::vector<double> values;
    in.Plain(&number).Text(&text).PlainVector(&values);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(number, 42);
    EXPECT_EQ(text, "done");
    EXPECT_EQ(values, (std::vector<double>{1.5, 2.5}));
    double beyond = 0;
    in.Plain(&beyond);
    EXPECT_FALSE(in.ok()) << "a read past the reply's end is told";
  }
}

TEST_P(CallProgramServed, AHelperThatDiesIsToldAndTheCallerRunsOn) {
  const struct {
    const char* what;
    std::vector<std::string> argv;
  } cases[] = {
      {"abort", Helper("abort")},
      {"exit of its own", Helper("exit")},
      {"beyond its budget", Helper("beyond-budget")},
      {"no such program", {std::string(CHILD_CALL_TEST_HELPER) + "-missing", "alive", kBudget}},
  };
  for (const auto& c : cases) {
    std::string reply = "untouched";
    EXPECT_FALSE(CallProgram(c.argv, nullptr, &reply)) << c.what;
    EXPECT_EQ(reply, "untouched") << c.what;
  }
  std::string reply;
  EXPECT_TRUE(CallProgram(Helper("alive"), nullptr, &reply));
  EXPECT_EQ(reply, "alive");
}

// A copy of the caller would inherit the guard of a value another thread of the caller is making,
// and wait for it for ever (so would it any lock such a thread holds: the allocator's of some
// builds, a library's); the helper is a program of its own and makes its own.
TEST(CallProgram, AnswersWhileAnotherThreadOfTheCallerHoldsALock) {
  std::thread maker([] { SlowlyMadeValue(); });
  // The maker holds the guard for a second; the call comes well within it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string reply;
  EXPECT_TRUE(CallProgram(Helper("slowly-made"), nullptr, &reply));
  EXPECT_EQ(reply, "made");
  maker.join();
}

}  // namespace
