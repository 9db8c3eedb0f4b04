// The kaleidrome command for the robustness tests, started by the tests' one spawner;
// their scratch directories and files.
#include "Command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef KALEIDROME_EXE
#error "KALEIDROME_EXE must name the kaleidrome executable"
#endif

namespace robustness {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The first newline must be the last character: "a\n" passes, "a\nb\n" and "a" do not. Empty text
// is ruled out first, because size() - 1 would wrap to npos and equal what find returns.
bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

ScratchDirectory::ScratchDirectory() {
  // An array, not a literal's pointer, because mkdtemp writes the chosen name into it.
  char pattern[] = "/tmp/kfr-robust-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  ::chmod(path_.c_str(), 0777);
}

ScratchDirectory::~ScratchDirectory() {
  // Errors are dropped throughout, as an exception leaving a destructor would end the test
  // program.
  std::error_code ignored;
  // Make every directory below enterable again, so that all of it can go.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a directory only on the next increment, so access granted here comes in
    // time. Links are passed over, since is_directory follows them and the change would land on
    // their target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

// Directory order is unspecified, hence the sort, which lets tests compare whole lists. A
// directory that cannot be opened gives an empty list.
std::vector<std::string> ScratchDirectory::Names() const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(path_, ignored)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

testsupport::ChildOptions ChildOptionsFor(const SpawnOptions& options) {
  testsupport::ChildOptions child;
  child.directory = options.directory;
  child.environment = {"HOME=" + options.directory, "TERM=dumb", "LANG=C.UTF-8"};
  // An unset path adds no PATH entry at all, which differs from an empty string, passed on as
  // "PATH=".
  if (options.path) child.environment.push_back("PATH=" + *options.path);
  // The sanitizer build's child reports on its own standard error, and fails the run.
  child.sanitizerOptions = true;
  child.asanOptions = options.asanOptions;
  child.stdinPath = options.stdinPath;
  child.asNobody = options.asNobody;
  child.fileSizeLimit = options.fileSizeLimit;
  child.stdoutPath = options.stdoutPath;
  child.bindMount = options.bindMount;
  child.privateDev = options.privateDev;
  return child;
}

std::vector<std::string> CommandLine(const std::vector<std::string>& args) {
  std::vector<std::string> argv = args;
  // The executable goes first, as argv[0], so callers pass the arguments alone.
  argv.insert(argv.begin(), KALEIDROME_EXE);
  return argv;
}

}  // namespace

Child::Child(const std::vector<std::string>& args, const SpawnOptions& options)
    : testsupport::Child(CommandLine(args), ChildOptionsFor(options)) {}

// The child lives only for this call; a test that must act while it runs creates a Child itself.
Outcome RunKaleidrome(const std::vector<std::string>& args, const SpawnOptions& options) {
  Child child(args, options);
  return child.Wait();
}

}  // namespace robustness
