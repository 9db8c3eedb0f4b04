// posix_spawn with captured output and a schedule of signals.
#include "Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

SpawnResult Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::string& directory, const std::vector<TimedSignal>& signals) {
  char pattern[] = "/tmp/kfr-spawn-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  const std::string capture = pattern;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (capture + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (capture + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> envCopy = environment;
  std::vector<char*> env;
  for (std::string& entry : envCopy) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  std::vector<char*> args;
  for (std::string& arg : argCopy) args.push_back(arg.data());
  args.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  for (const TimedSignal& timed : signals) {
    std::this_thread::sleep_until(start + timed.after);
    ::kill(pid, timed.signal);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  SpawnResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
  result.out = ReadWholeFile(capture + "/out");
  result.err = ReadWholeFile(capture + "/err");
  std::remove((capture + "/out").c_str());
  std::remove((capture + "/err").c_str());
  ::rmdir(capture.c_str());
  return result;
}

}  // namespace testsupport
