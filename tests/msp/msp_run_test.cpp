/*
 * Checks that RunMspCommand treats a failed write as a failure: a fit of one marked plane is
 * written to /dev/full, and the command returns kMspOutputFailed with one message on the error
 * stream.
 */
#include "msp/msp_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "marking_files.h"

namespace {

TEST(RunMspCommand, OutputThatCannotBeWrittenIsAFailure) {
  const std::string path = TestFolder() + "a_msp.txt";
  WritePointFile(path, MarkedPlane({0, 0, 1}, 100, 0, {1, 1, 1}));
  MspCommand command;
  command.kind = MspCommandKind::kFit;
  command.files = {path};
  // /dev/full refuses every write for lack of space, so the command's output cannot land.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunMspCommand(command, full, err), kMspOutputFailed);
  EXPECT_EQ(StreamContents(err), "dorvane-msp: the output could not be written\n");
  std::fclose(full);
  std::fclose(err);
}

}  // namespace
