// Every test of this binary runs in an empty directory of its own with an empty PATH,
// so that no BGI256.BGI lying about on the machine changes the driver the demo starts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

class HermeticDirectory : public testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/kaleidrome-app-tests-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    if (chdir(pattern) != 0) throw std::runtime_error("chdir failed");
    setenv("PATH", "", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(directory_, ignored);
  }

 private:
  std::filesystem::path directory_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new HermeticDirectory);

}  // namespace
