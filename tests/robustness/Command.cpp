// The kaleidrome command for the robustness tests, started by the tests' one spawner;
// their files.
#include "Command.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef KALEIDROME_EXE
#error "KALEIDROME_EXE must name the kaleidrome executable"
#endif

namespace robustness {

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
  // The bare driver search: only what the test puts on PATH or in the directory.
  argv.insert(argv.begin(), {KALEIDROME_EXE, "--driver-dir="});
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
