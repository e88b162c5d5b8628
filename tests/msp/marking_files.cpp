#include "marking_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The folders TestFolder made, removed once this program's tests have run.
class TestFolders : public testing::Environment {
 public:
  void Add(const std::string& folder) { folders_.push_back(folder); }
  void TearDown() override {
    std::error_code ignored;
    for (const std::string& folder : folders_) std::filesystem::remove_all(folder, ignored);
  }

 private:
  std::vector<std::string> folders_;
};

TestFolders* const test_folders =
    static_cast<TestFolders*>(testing::AddGlobalTestEnvironment(new TestFolders));

}  // namespace

std::string TestFolder() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string folder =
      testing::TempDir() + "msp_" + test->test_suite_name() + "_" + test->name() + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  test_folders->Add(folder);
  return folder;
}

void WritePointFile(const std::string& path, const std::vector<VoxelPoint>& points) {
  // The application's own form, "%f %f %f \t %f %f %f"; its formatter takes slice lines with a
  // whole y, and these points are anywhere.
  std::string text = std::to_string(points.size() / 2) + "\n";
  char buffer[200];
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    const VoxelPoint& u = points[i];
    const VoxelPoint& l = points[i + 1];
    std::snprintf(buffer, sizeof buffer, "%f %f %f \t %f %f %f\n", u.x, u.y, u.z, l.x, l.y, l.z);
    text += buffer;
  }
  WriteText(path, text);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

std::string StreamContents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[256];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}

std::vector<VoxelPoint> MarkedPlane(Vec3 n, double offset, double noise, Vec3 voxel_size,
                                    int slices) {
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  n = Vec3{n.x / length, n.y / length, n.z / length};
  std::vector<VoxelPoint> points;
  for (int s = 0; s < slices; ++s) {
    const double y = 20 + 140.0 * s / (slices - 1);
    for (int end = 0; end < 2; ++end) {
      const double x = end == 0 ? 0 : 240;
      const double z = (offset - n.x * x - n.y * y) / n.z;
      // +, - on even slices and -, + on odd ones: with an even number of slices the moves sum
      // to zero and to zero against x and against y.
      const double move = ((s + end) % 2 == 0 ? noise : -noise);
      points.push_back(VoxelPoint{(x + move * n.x) / voxel_size.x, (y + move * n.y) / voxel_size.y,
                                  (z + move * n.z) / voxel_size.z});
    }
  }
  return points;
}
