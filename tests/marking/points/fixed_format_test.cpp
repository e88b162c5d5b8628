#include "marking/points/fixed_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string Fixed(double value, int decimals) {
  std::string text;
  AppendFixed(&text, value, decimals);
  return text;
}

TEST(FixedFormat, MatchesPrintfInTheCLocale) {
  // The point file was always written with "%f"; the text must stay byte for byte the same.
  const double values[] = {
      0.0,          89.0,      255.0,       -1.0,       0.5,         2.5,     1.0e-7,
      0.0000005,    0.0000015, 123.4567895, -0.0000004, 1e15 + 0.25, 1.0 / 3, 65535.999999949,
      -2147483648.0};
  for (const double v : values) {
    char want[64];
    std::snprintf(want, sizeof want, "%f", v);
    EXPECT_EQ(Fixed(v, 6), want) << v;
    std::snprintf(want, sizeof want, "%.2f", v);
    EXPECT_EQ(Fixed(v, 2), want) << v;
  }
}

TEST(FixedFormat, DisplayFormDropsTheSignOfAZero) {
  EXPECT_EQ(FixedForDisplay(-0.00001, 4), "0.0000");
  EXPECT_EQ(FixedForDisplay(-0.0, 2), "0.00");
  EXPECT_EQ(FixedForDisplay(-0.00005, 4), "-0.0001");
  EXPECT_EQ(FixedForDisplay(-12.5, 1), "-12.5");
}

const char* SetInstalledCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) return name;
  }
  return nullptr;
}

// Most machines have no such locale generated; build one from the locale sources into a private
// folder (LOCPATH) so that the test runs without changing the system.
std::string private_locale_folder;

const char* SetPrivateCommaLocale() {
  char folder[] = "/tmp/dorvane-locale-XXXXXX";
  if (mkdtemp(folder) == nullptr) return nullptr;
  private_locale_folder = folder;
  const std::string command =
      std::string("localedef -i de_DE -f UTF-8 ") + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
  const bool built = std::system(command.c_str()) == 0;
  if (!built) {
    std::filesystem::remove_all(private_locale_folder);
    return nullptr;
  }
  setenv("LOCPATH", folder, 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ? "de_DE.UTF-8 (private)" : nullptr;
}

// Sets a locale whose decimal separator is a comma; null when none can be had.
const char* SetCommaLocale() {
  const char* name = SetInstalledCommaLocale();
  return name != nullptr ? name : SetPrivateCommaLocale();
}

TEST(FixedFormat, PointAsSeparatorUnderACommaLocale) {
  const char* name = SetCommaLocale();
  if (name == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma is installed and localedef could not build "
                    "one; the equality with printf in the C locale covers the format";
  }
  char printed[32];
  std::snprintf(printed, sizeof printed, "%f", 89.0);
  const std::string formatted = Fixed(89.0, 6);
  std::setlocale(LC_NUMERIC, "C");
  if (!private_locale_folder.empty()) std::filesystem::remove_all(private_locale_folder);
  ASSERT_EQ(std::string(printed), "89,000000") << name << " should print a comma";
  EXPECT_EQ(formatted, "89.000000");
}

}  // namespace
