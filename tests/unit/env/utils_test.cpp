// The version arithmetic and the program-menu table, the same on every platform.
#include <gtest/gtest.h>

#include "env/utils.h"

// VersionValue takes the high 16 bits as the whole part and the low 16 bits as hundredths. So
// 0x0005000A is 5 + 10/100 = 5.10, and 0xFFFFFFFF is 65535 + 65535/100.
TEST(VersionValue, IsMajorPlusMinorHundredths) {
  EXPECT_DOUBLE_EQ(env::VersionValue(0x00050003), 5.03);
  EXPECT_DOUBLE_EQ(env::VersionValue(0x0005000A), 5.10);
  EXPECT_DOUBLE_EQ(env::VersionValue(0x000A0000), 10.0);
  EXPECT_DOUBLE_EQ(env::VersionValue(0x00070019), 7.25);
  EXPECT_DOUBLE_EQ(env::VersionValue(0xFFFFFFFF), 65535 + 655.35);
}

TEST(FormatVersion, TwoDecimalsDotsAndGroupsOfThree) {
  struct Case {
    double value;
    const char* text;
  };
  // The same dot separates the decimals and each group of three digits. Halves round away from
  // zero even where the double lies just below the half, as 2.675 does. A carry can open a new
  // group, as 999.995 becomes 1.000.00, and a value that rounds to zero loses its minus sign.
  const Case cases[] = {
      {10, "10.00"},    {5.03, "5.03"},        {7.25, "7.25"},          {0, "0.00"},
      {0.5, "0.50"},    {7.255, "7.26"},       {2.675, "2.68"},         {0.005, "0.01"},
      {9.999, "10.00"}, {999.995, "1.000.00"}, {1234.5, "1.234.50"},    {1234567, "1.234.567.00"},
      {-5.03, "-5.03"}, {-0.001, "0.00"},      {66190.35, "66.190.35"}, {1e20, "100.000.000.000.000.000.000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(env::FormatVersion(c.value), c.text) << c.value;
}

TEST(ProgramMenuRoot, FollowsPlatformAndMajorVersion) {
  struct Case {
    int32_t platform;
    uint32_t major;
    int csidl;
  };
  // Only NT with major version 6 gets the common programs folder; an unknown platform gives -1.
  const Case cases[] = {
      {env::kPlatformUnknown, 6, -1},
      {env::kPlatformWin32s, 3, env::kCsidlStartMenu},
      {env::kPlatformWindows, 4, env::kCsidlStartMenu},
      {env::kPlatformNT, 4, env::kCsidlCommonStartMenu},
      {env::kPlatformNT, 5, env::kCsidlCommonStartMenu},
      {env::kPlatformNT, 6, env::kCsidlCommonPrograms},
      {env::kPlatformNT, 10, env::kCsidlCommonStartMenu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(env::ProgramMenuFolderId(c.platform, c.major), c.csidl) << c.platform << " " << c.major;
  EXPECT_EQ(env::kCsidlStartMenu, 11);
  EXPECT_EQ(env::kCsidlDesktopDirectory, 16);
  EXPECT_EQ(env::kCsidlCommonStartMenu, 22);
  EXPECT_EQ(env::kCsidlCommonPrograms, 23);
}

TEST(AddBackslash, IsThePathLayersOwn) {
  // Comparing function pointers holds only if env::AddBackslash is the very function of os, not a
  // wrapper around it.
  std::string (*own)(const std::string&) = env::AddBackslash;
  std::string (*pathLayer)(const std::string&) = os::AddBackslash;
  EXPECT_EQ(own, pathLayer);
}
