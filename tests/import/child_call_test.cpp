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

TEST(CallProgram, RepliesWithProgressAndBulkBytes) {
  std::vector<int64_t> seen;
  std::vector<unsigned char> room;
  std::string told;
  std::string reply;
  const bool finished = CallProgram(
      Helper("reply"),
      [&seen](int64_t done, int64_t total) {
        seen.push_back(done);
        seen.push_back(total);
      },
      &reply,
      [&](const std::string& about, size_t n) {
        told = about;
        room.resize(n);
        return room.data();
      });
  ASSERT_TRUE(finished);
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 2, 2}));
  EXPECT_EQ(told, "about");
  ASSERT_EQ(room.size(), 300000u);
  EXPECT_EQ(room.front(), 7);
  EXPECT_EQ(room.back(), 7);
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

TEST(CallProgram, AHelperThatDiesIsToldAndTheCallerRunsOn) {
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
