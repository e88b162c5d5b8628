#pragma once
// Helpers shared by the image-core tests: records built from value lists, exact-message matchers
// for death tests and a private temporary directory per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagecore/scene.h"

// A regular expression that matches exactly `text` (the whole of the captured stream).
std::string ExactMessage(const std::string& text);
// The image core's fatal report for `msg` in `func`, as an exact match.
std::string ErrorMessage(const std::string& msg, const std::string& func);

// A scene of the given size whose voxels, x fastest, are `values`.
Scene* SceneOf(int xsize, int ysize, int zsize, const std::vector<int>& values);
// An image of the given size whose pixels, column fastest, are `values`.
Image* ImageOf(int ncols, int nrows, const std::vector<int>& values);
std::vector<int> VoxelsOf(const Scene* scene);
std::vector<int> PixelsOf(const Image* image);

// A fresh directory removed with everything in it after the test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string PathTo(const std::string& name) const { return dir_ + "/" + name; }
  // Writes `bytes` to a new file in the directory and returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& path) const;

 private:
  std::string dir_;
};
