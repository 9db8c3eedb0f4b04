// tmux driven through its command line, each command a shell's run by the tests'
// spawner.
#include "Tmux.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "ScratchDir.h"
#include "Spawn.h"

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

std::string Shell(const std::string& command, int* status) {
  testsupport::ChildOptions options;
  options.environment = testsupport::TestEnvironment();
  const testsupport::SpawnResult result = testsupport::Child({"/bin/sh", "-c", command}, options).Wait();
  // What the command says on its standard error goes where a shell of the test's would
  // have put it: the test's own.
  std::fputs(result.err.c_str(), stderr);
  if (status) *status = result.status >= 1000 ? -1 : result.status;
  return result.out;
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
  const testsupport::ScratchDir scratch("kfr-paste");
  Tmux_("load-buffer -b paste " + Quote(scratch.Write("paste", text)));
  Tmux_("paste-buffer -d -b paste -t main");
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
