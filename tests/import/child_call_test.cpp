// A call in a child process: its reply, progress and bulk bytes reach the caller; a child that
// aborts, exits on its own or maps beyond its budget is told apart as one that died, and the
// caller runs on.
#include "import/child_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kBudget = size_t{64} << 20;

TEST(CallInChild, RepliesWithProgressAndBulkBytes) {
  std::vector<int64_t> seen;
  std::vector<unsigned char> room;
  std::string told;
  std::string reply;
  const bool finished = CallInChild(
      kBudget,
      [](ChildLink& link) {
        link.Progress(1, 2);
        const std::vector<unsigned char> bytes(300000, 7);
        link.SendBulk("about", bytes.data(), bytes.size());
        link.Progress(2, 2);
        ReplyWriter out;
        out.Plain(42).Text("done").PlainVector(std::vector<double>{1.5, 2.5});
        return out.Take();
      },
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

TEST(CallInChild, AChildThatDiesIsToldAndTheCallerRunsOn) {
  const struct {
    const char* what;
    std::string (*work)(ChildLink&);
  } cases[] = {
      {"abort", [](ChildLink&) -> std::string { std::abort(); }},
      {"exit of its own", [](ChildLink&) -> std::string { std::exit(0); }},
      {"beyond its budget",
       [](ChildLink&) -> std::string {
         // A size the compiler cannot see, so that the allocation is not optimised away.
         volatile size_t bytes = kBudget * 4;
         std::vector<char> block(bytes, 1);
         return std::string(1, block[kBudget]);
       }},
  };
  for (const auto& c : cases) {
    std::string reply = "untouched";
    EXPECT_FALSE(CallInChild(kBudget, c.work, nullptr, &reply)) << c.what;
    EXPECT_EQ(reply, "untouched") << c.what;
  }
  std::string reply;
  EXPECT_TRUE(CallInChild(kBudget, [](ChildLink&) { return std::string("alive"); }, nullptr,
                          &reply));
  EXPECT_EQ(reply, "alive");
}

}  // namespace
