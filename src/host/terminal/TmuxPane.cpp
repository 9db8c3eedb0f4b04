// Asking tmux about the pane (its own command, display-message, on the server's socket),
// and wrapping sequences for its passthrough.
#include "host/terminal/TmuxPane.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>

#include "host/terminal/Capabilities.h"

extern char** environ;

namespace host::terminal {

namespace {

bool ParseNumber(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

TmuxPane ParseTmuxPane(std::string_view answer) {
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.remove_suffix(1);
  std::vector<std::string_view> fields;
  while (fields.size() < 6) {
    const size_t bar = answer.find('|');
    if (bar == std::string_view::npos) break;
    fields.push_back(answer.substr(0, bar));
    answer.remove_prefix(bar + 1);
  }
  fields.push_back(answer);  // the client's TERM, which may hold anything
  TmuxPane pane;
  if (fields.size() != 7) return pane;
  if (fields[0] != "0" && fields[0] != "1") return pane;  // tmux without the option
  if (!ParseNumber(fields[1], pane.top) || !ParseNumber(fields[2], pane.left)) return pane;
  // The status line (one, or "2" to "5" of them) lies above the windows when it is at
  // the top.
  int statusLines = fields[3] == "on" ? 1 : 0;
  if (fields[3] != "on" && fields[3] != "off" && !ParseNumber(fields[3], statusLines)) return pane;
  if (fields[4] == "top") pane.top += statusLines;
  pane.passthrough = fields[0] == "1";
  pane.typedInto = fields[5] == "111";
  pane.clientTerm = std::string(fields[6]);
  pane.known = true;
  return pane;
}

TmuxPane AskTmux(const std::vector<std::string>& environment, int timeoutMs) {
  // TMUX is "socket,server pid,session": tmux is asked on that socket, whichever
  // server the name on the PATH would find.
  const std::string tmux = EnvValue(environment, "TMUX");
  const std::string pane = EnvValue(environment, "TMUX_PANE");
  const size_t comma = tmux.find(',');
  if (tmux.empty() || pane.empty() || comma == 0) return {};
  const std::string socket = tmux.substr(0, comma);
  const std::string format(TmuxPaneFormat);
  std::vector<const char*> argv = {"tmux", "-S", socket.c_str(), "display-message", "-p", "-t",
                                   pane.c_str(), format.c_str(), nullptr};

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // tmux must not touch the terminal: nothing to read, nothing said on it.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The run's handled signals are not the child's: it starts with the defaults and an
  // empty mask.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "tmux", &actions, &attributes, const_cast<char* const*>(argv.data()),
                                   environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return {};
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string answer;
  bool ended = false;
  while (!ended && answer.size() < 4096) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd in{out[0], POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
    } else {
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  close(out[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return ParseTmuxPane(answer);
}

std::string TmuxWrap(std::string_view sequence) {
  std::string wrapped = "\x1bPtmux;";
  wrapped.reserve(sequence.size() + sequence.size() / 16 + 16);
  for (const char c : sequence) {
    if (c == '\x1b') wrapped += '\x1b';
    wrapped += c;
  }
  wrapped += "\x1b\\";
  return wrapped;
}

}  // namespace host::terminal
