/*
 * Builds the shared test helpers: exact-match patterns for death-test output, images and scenes
 * filled from value lists and read back as lists, and a fresh temporary directory for each test.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

std::string ExactMessage(const std::string& text) {
  std::string pattern = "^";
  for (char c : text) {
    // Each regex metacharacter gets a backslash so that text such as '.' or '(' matches only
    // itself, and ^ and $ tie the match to the whole output.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

std::string ErrorMessage(const std::string& msg, const std::string& func) {
  return ExactMessage("Error:" + msg + " in " + func + "\n");
}

Scene* SceneOf(int xsize, int ysize, int zsize, const std::vector<int>& values) {
  Scene* scene = CreateScene(xsize, ysize, zsize);
  EXPECT_EQ(values.size(), static_cast<size_t>(xsize) * ysize * zsize);
  for (size_t i = 0; i < values.size(); ++i) scene->data[i] = values[i];
  return scene;
}

Image* ImageOf(int ncols, int nrows, const std::vector<int>& values) {
  Image* image = CreateImage(ncols, nrows);
  EXPECT_EQ(values.size(), static_cast<size_t>(ncols) * nrows);
  for (size_t i = 0; i < values.size(); ++i) image->data[i] = values[i];
  return image;
}

std::vector<int> VoxelsOf(const Scene* scene) {
  // Casting to size_t before multiplying keeps the voxel count out of int arithmetic.
  return std::vector<int>(
      scene->data, scene->data + static_cast<size_t>(scene->xsize) * scene->ysize * scene->zsize);
}

std::vector<int> PixelsOf(const Image* image) {
  return std::vector<int>(image->data,
                          image->data + static_cast<size_t>(image->ncols) * image->nrows);
}

void TempDirTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "imagecore_test_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place with a unique name. If it fails, the assertion ends SetUp
  // with dir_ still empty, which TearDown checks before removing anything.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
}

void TempDirTest::TearDown() {
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string TempDirTest::WriteFile(const std::string& name, const std::string& bytes) const {
  const std::string path = PathTo(name);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good());
  return path;
}

std::string TempDirTest::ReadFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
