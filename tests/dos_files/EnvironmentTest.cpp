// GetEnvVar: the environment as the PC sees it.
#include <cstdlib>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dos/Files.h"
#include "platform/dos/Machine.h"
#include "host/headless/HeadlessPc.h"

namespace {

// An unset variable and one set to an empty value both read as an empty string, so a caller cannot
// tell them apart; an empty name gives the same result.
TEST(GetEnvVarTest, ValueOrEmpty) {
  ASSERT_EQ(::setenv("KFR_FILES_TEST", "C:\\A;/b:c", 1), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_TEST"), "C:\\A;/b:c");
  ASSERT_EQ(::setenv("KFR_FILES_TEST", "", 1), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_TEST"), "");
  ASSERT_EQ(::unsetenv("KFR_FILES_TEST"), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_TEST"), "");
  EXPECT_EQ(dos::GetEnvVar(""), "");
}

// At 100000 characters the value would show up any fixed-size buffer or length limit on the way,
// since the whole string is compared.
TEST(GetEnvVarTest, LongValueWhole) {
  const std::string longPath(100000, 'p');
  ASSERT_EQ(::setenv("KFR_FILES_LONG", longPath.c_str(), 1), 0);
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_LONG"), longPath);
  ::unsetenv("KFR_FILES_LONG");
}

// Only the longer name is set, so a lookup that matched on leading characters would return "x"
// instead of nothing.
TEST(GetEnvVarTest, NameIsNotCutAtAPrefix) {
  ASSERT_EQ(::setenv("KFR_FILES_PATHX", "x", 1), 0);
  ::unsetenv("KFR_FILES_PATH");
  EXPECT_EQ(dos::GetEnvVar("KFR_FILES_PATH"), "");
  // The name is taken as given, not up to a terminator inside a longer buffer.
  const std::string_view prefix = std::string_view("KFR_FILES_PATHX").substr(0, 14);
  // The view is 14 characters long but the literal behind it goes on with X, so passing its data
  // pointer on as a C string would find the longer variable and return "x".
  EXPECT_EQ(dos::GetEnvVar(prefix), "");
  ::unsetenv("KFR_FILES_PATHX");
}

// The PC's environment: the host's, with the driver directory at the end of PATH only.
TEST(MachineEnvironmentTest, PathEndsInTheDriverDirectory) {
  const char* saved = std::getenv("PATH");
  // Copied before the loop because setenv and unsetenv may invalidate the pointer getenv returned.
  const std::string savedPath = saved ? saved : "";
  // The colon is added only between two non-empty parts: an empty host PATH with /opt/k gives
  // /opt/k, as a leading colon would add an empty entry, which means the current directory.
  const struct {
    std::optional<std::string> hostPath;  // unset when empty optional
    std::string driverDirectory;
    std::string pcPath;
  } cases[] = {
      {"/usr/bin:/bin", "/usr/lib/kaleidrome", "/usr/bin:/bin:/usr/lib/kaleidrome"},
      {"/usr/bin:", "/opt/k", "/usr/bin::/opt/k"},  // the host's empty entry is kept
      {"", "/opt/k", "/opt/k"},
      {std::nullopt, "/opt/k", "/opt/k"},
      {"/usr/bin:/bin", "", "/usr/bin:/bin"},
      {std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    if (c.hostPath) {
      ::setenv("PATH", c.hostPath->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
    dos::MachineConfig config;
    config.driverDirectory = c.driverDirectory;
    host::HeadlessHost headless;
    // Built after PATH is set for the case, so each machine sees its own case's value.
    const dos::Machine machine(config, headless.Host());
    EXPECT_EQ(machine.GetEnvVar("PATH"), c.pcPath) << c.hostPath.value_or("(unset)") << " + " << c.driverDirectory;
  }
  ::setenv("PATH", savedPath.c_str(), 1);
  ::setenv("KFR_FILES_OTHER", "/x", 1);
  dos::MachineConfig config;
  config.driverDirectory = "/opt/k";
  host::HeadlessHost headless;
  EXPECT_EQ(dos::Machine(config, headless.Host()).GetEnvVar("KFR_FILES_OTHER"), "/x") << "only PATH has it appended";
  ::unsetenv("KFR_FILES_OTHER");
}

}  // namespace
