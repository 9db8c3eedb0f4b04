// tmux driven through its command line.
#include "Tmux.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace terminal_test {

namespace {

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char ch : text) {
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  return out + "'";
}

}  // namespace

// Returns standard output only, unless the command redirects its errors too. If the pipe can't be
// opened, the result is empty and *status keeps the caller's value.
std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int result = pclose(pipe);
  // A command ended by a signal has no exit code and gives -1.
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return out;
}

Tmux::Tmux(int columns, int rows) {
  // The process id keeps test processes apart, the counter the objects within one process, so each
  // has its own server socket.
  static int counter = 0;
  socket_ = "kaleidrome-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  int status = 0;
  const std::string out = Shell("tmux -V 2>&1", &status);
  if (status != 0) {
    error_ = "tmux is needed for this test and could not be run: " + out;
    return;
  }
  // A shell with no start-up files, a known terminal type and a UTF-8 locale.
  Tmux_("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " -s main " + Quote("env TERM=tmux-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"));
  Tmux_("set-option -g status off");
  // tmux pane ids start with "%"; an error message, which Tmux_ returns as text too, doesn't.
  started_ = Format("#{pane_id}").starts_with("%");
  if (!started_) error_ = "tmux did not start a session";
}

Tmux::~Tmux() { Tmux_("kill-server"); }

// The socket name picks this object's own server and /dev/null stands in for the user's
// configuration.
std::string Tmux::Tmux_(const std::string& arguments) {
  return Shell("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>&1");
}

void Tmux::Run(const std::string& commandLine) {
  // With -l the text is typed as it is, even where it spells a key name; Enter goes separately
  // because there the name is meant.
  Tmux_("send-keys -t main -l " + Quote(commandLine));
  Tmux_("send-keys -t main Enter");
}

void Tmux::Keys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    Tmux_("send-keys -t main " + Quote(key));
    // Keys apart, as a person types them: an Esc followed at once by a letter is Alt.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
}

void Tmux::Paste(const std::string& text) {
  const std::string file = "/tmp/kfr-paste-" + socket_;
  // The temporary stream closes at the end of this statement, so the file is complete before tmux
  // loads it.
  std::ofstream(file, std::ios::binary) << text;
  Tmux_("load-buffer -b paste " + Quote(file));
  Tmux_("paste-buffer -d -b paste -t main");
  std::remove(file.c_str());
}

void Tmux::Resize(int columns, int rows) {
  Tmux_("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string Tmux::Capture(bool escapes, bool history) {
  // A start of -200 takes in up to 200 lines of scrollback.
  return Tmux_(std::string("capture-pane -p ") + (escapes ? "-e " : "") + (history ? "-S -200 " : "") + "-t main");
}

std::string Tmux::Format(const std::string& format) {
  // The line end is stripped so that callers can compare with plain values such as "1".
  std::string out = Tmux_("display-message -p -t main " + Quote(format));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The search runs over the captured rows, so text that wraps at the pane's edge isn't found. A
// timeout of zero returns false without looking.
bool Tmux::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (Capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace terminal_test
