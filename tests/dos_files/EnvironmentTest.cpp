// GetEnvVar: the environment as the PC sees it.
#include <cstdlib>

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/Files.h"

namespace {

TEST(GetEnvVarTest, ValueOrEmpty) {
  ASSERT_EQ(::setenv("KFR_FILES_TEST", "C:\\A;/b:c", 1), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_TEST"), "C:\\A;/b:c");
  ASSERT_EQ(::setenv("KFR_FILES_TEST", "", 1), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_TEST"), "");
  ASSERT_EQ(::unsetenv("KFR_FILES_TEST"), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_TEST"), "");
  EXPECT_EQ(dos::GetEnvVar(""), "");
}

TEST(GetEnvVarTest, LongValueWhole) {
  const std::string longPath(100000, 'p');
  ASSERT_EQ(::setenv("KFR_FILES_LONG", longPath.c_str(), 1), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_LONG"), longPath);
  ::unsetenv("KFR_FILES_LONG");
}

TEST(GetEnvVarTest, NameIsNotCutAtAPrefix) {
  ASSERT_EQ(::setenv("KFR_FILES_PATHX", "x", 1), 0);
  ::unsetenv("KFR_FILES_PATH");
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_PATH"), "");
  // The name is taken as given, not up to a terminator inside a longer buffer.
  const std::string_view prefix = std::string_view("KFR_FILES_PATHX").substr(0, 14);
  EXPECT_EQ(dos::GetEnvVar(prefix), "");
  ::unsetenv("KFR_FILES_PATHX");
}

}  // namespace
