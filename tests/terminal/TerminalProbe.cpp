// A small program that runs the emulated PC on the terminal display the way the
// kaleidrome command does (signal flag, Open, the run, Close), for the tests that drive
// the display in a real terminal (tmux).
//
//   terminal_probe text     text screen with colours and box characters; each key typed is
//                           shown as its codes; Esc ends with 0, "x" with 1
//   terminal_probe graphics 640x480 picture with a figure every 125 ms; Esc ends with 0
//   terminal_probe crash    the text screen, then abort() after the first key
//
// When it ends it prints the codes of all keys read on the line "keys: ...", on the
// main screen after the final text screen.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/dos/Machine.h"
#include "host/Frontends.h"
#include "host/terminal/TerminalSettings.h"
#include "host/PcRun.h"

namespace {

volatile std::sig_atomic_t EndSignal = 0;
void OnEndSignal(int signal) { EndSignal = signal; }

std::string KeysRead;

void TextScreen(dos::Machine& machine, const char* title) {
  machine.consoleAttr = 0x1E;  // yellow on blue
  machine.ClearScreen();
  machine.consoleAttr = 0x07;
  machine.MoveCursor(30, 2);
  machine.SetTextColor(11);
  machine.WriteText("\xDA\xC4\xC4\xC4\xBF  \x03 ");
  machine.WriteText(title);
  machine.WriteText(" \x03");
  machine.MoveCursor(1, 5);
  machine.SetTextColor(15);
  machine.WriteText("Keys: ");
}

uint8_t ReadKey(dos::Machine& machine) {
  const uint8_t key = machine.ReadKeyChar();
  if (!KeysRead.empty()) KeysRead += ' ';
  KeysRead += std::to_string(key);
  return key;
}

void RunText(dos::Machine& machine) {
  TextScreen(machine, "probe");
  while (true) {
    const uint8_t key = ReadKey(machine);
    machine.WriteText(std::to_string(key) + " ");
    if (key == 27) {
      machine.MoveCursor(1, 7);
      machine.WriteText("Goodbye");
      machine.EndLine();
      machine.ExitWithCode(0);
    }
    if (key == 'x') machine.ExitWithCode(1);
  }
}

void RunGraphics(dos::Machine& machine) {
  dos::GraphicsModeInfo mode;
  mode.driver = 9;
  mode.mode = 2;
  mode.width = 640;
  mode.height = 480;
  mode.colors = 16;
  mode.biosMode = 0x12;
  mode.palette.assign(dos::StandardColors().begin(), dos::StandardColors().end());
  dos::Video& video = machine.GetVideo();
  video.SetGraphicsMode(mode);
  machine.Sync();
  for (int figure = 0;; ++figure) {
    const int x0 = machine.Random(600), y0 = machine.Random(440);
    const int color = 1 + figure % 15;
    for (int y = y0; y < y0 + 40; ++y) {
      for (int x = x0; x < x0 + 40; ++x) video.Pixels()[y * 640 + x] = static_cast<uint8_t>(color);
    }
    video.Changed();
    machine.DelayMs(125);
    if (machine.KeyWaiting() && ReadKey(machine) == 27) {
      video.SetTextMode();
      machine.MoveCursor(1, 1);
      machine.WriteText("Left graphics");
      machine.EndLine();
      machine.ExitWithCode(0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "text";
  const host::FrontendEntry terminal = host::TerminalFrontendEntry();
  std::string error;
  if (!terminal.available(error)) {
    std::cerr << "terminal_probe: " << error << "\n";
    return 2;
  }
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndSignal;
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);

  // The keys test types Ctrl+C and reads it as code 3, as --terminal-job-keys=pc has it.
  host::terminal::TerminalSettings settings;
  settings.jobKeys = false;
  std::unique_ptr<host::Frontend> display = terminal.make({}, settings);
  if (!display->Open(error)) {
    std::cerr << "terminal_probe: " << error << "\n";
    return 3;
  }
  host::PcSetup setup;
  setup.virtualClock = false;
  setup.machine.seed = 7;
  host::PcRun run(setup, *display);
  dos::Machine& machine = run.Machine();
  machine.breakCheck = false;
  run.Host().SetEndSignal(&EndSignal);
  std::string internalError;
  const host::RunOutcome outcome = run.Run(
      [&] {
        if (what == "graphics") {
          RunGraphics(machine);
        } else if (what == "crash") {
          TextScreen(machine, "crash");
          ReadKey(machine);
          std::abort();
        } else {
          RunText(machine);
        }
      },
      internalError);
  std::cout << "keys: " << KeysRead << std::endl;
  return outcome.status;
}
