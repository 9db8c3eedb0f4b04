// mkdtemp, the removal of a whole tree that a test may have left unenterable, and the
// failure check that keeps a failed test's files.
#include "ScratchDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

std::string ScratchBase() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

// A failure of the running test, or of the suite being set up or torn down.
bool TestFailed() {
  const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
  if (unit->current_test_info() != nullptr) return ::testing::Test::HasFailure();
  if (const ::testing::TestSuite* suite = unit->current_test_suite()) {
    return suite->failed_test_count() > 0 || suite->ad_hoc_test_result().Failed();
  }
  return unit->Failed();
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix, mode_t mode) {
  std::string pattern = ScratchBase() + "/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  path_ = pattern;
  // chmod rather than the umask's say: a mode asked for is the mode given.
  if (mode != 0700 && ::chmod(path_.c_str(), mode) != 0) {
    const std::string why = std::strerror(errno);
    ::rmdir(path_.c_str());
    throw std::runtime_error("chmod " + path_ + ": " + why);
  }
}

ScratchDir::~ScratchDir() {
  if (keepIfFailed_ && TestFailed()) {
    std::printf("the failed test's files are kept in %s\n", path_.c_str());
    return;
  }
  std::error_code ignored;
  // A directory a test left without permissions would stop the removal of what is in
  // it: each is made the owner's again before it is entered.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, std::string_view content) const {
  const std::string path = *this / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string ScratchDir::Write(const std::string& name, std::span<const uint8_t> bytes) const {
  return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::string> ScratchDir::Names(const std::string& sub) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(sub.empty() ? path_ : *this / sub)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
