// A private tmux server with one pane running a shell, for tests of the terminal
// display in a real terminal: type into it (send-keys), read it (capture-pane), ask it
// about the pane's modes (display-message formats).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace terminal_test {

class Tmux {
 public:
  Tmux(int columns, int rows);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // False, with the reason in Error(), when tmux could not be started.
  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }

  // Types a shell command line and Enter.
  void Run(const std::string& commandLine);
  // tmux key names: "Escape", "C-c", "Up", "F1", "M-x", or literal text with literal.
  void Keys(const std::vector<std::string>& keys);
  // Pastes `text` into the pane at once, as a terminal's paste does.
  void Paste(const std::string& text);
  void Resize(int columns, int rows);
  // The pane's visible text (and, with history, what scrolled off above it); with
  // escapes, its colours as SGR sequences.
  std::string Capture(bool escapes = false, bool history = false);
  // A tmux format of the pane: "#{alternate_on}", "#{cursor_flag}", ...
  std::string Format(const std::string& format);
  // Waits until the pane's text holds `text`; false after `timeout`.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::string Tmux_(const std::string& arguments);
  std::string socket_;
  bool started_ = false;
  std::string error_;
};

// The output of a shell command (/bin/sh -c, in the test's environment); its exit
// status in `status`, -1 when it was killed.
std::string Shell(const std::string& command, int* status = nullptr);

}  // namespace terminal_test
