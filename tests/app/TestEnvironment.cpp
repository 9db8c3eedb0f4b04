// Every test of this binary runs in an empty directory of its own with an empty PATH,
// so that no BGI256.BGI lying about on the machine changes the driver the demo starts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "ScratchDir.h"

namespace {

class HermeticDirectory : public testing::Environment {
 public:
  void SetUp() override {
    directory_.emplace("kaleidrome-app-tests");
    if (chdir(directory_->Path().c_str()) != 0) throw std::runtime_error("chdir failed");
    setenv("PATH", "", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    directory_.reset();
  }

 private:
  std::optional<testsupport::ScratchDir> directory_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new HermeticDirectory);

}  // namespace
