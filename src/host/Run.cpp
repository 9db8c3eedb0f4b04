// Putting the PC together for one run of the demo.
//
//   options -> display (headless | terminal | window)
//           -> Machine(config, display) + graphics Library(adapter) + recorder
//           -> Main() until RunEnded -> Close(display) -> trace, GIF, PNG, dump
//
// Every way out of the demo (its own exit, --stop-after, the script running out, a
// signal) arrives here as dos::RunEnded, so the outputs are always written.
#include "host/Run.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <ostream>
#include <streambuf>

#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/DemoRun.h"
#include "host/Display.h"
#include "host/Options.h"
#include "host/OutputFile.h"
#include "host/ScreenDump.h"
#include "host/record/GifRecorder.h"
#include "host/record/Picture.h"

#ifndef KALEIDROME_VERSION
#define KALEIDROME_VERSION "0"
#endif

namespace host {

namespace {

volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t screenshotRequests = 0;

void OnEndSignal(int signal) { endSignal = signal; }
void OnScreenshotSignal(int) { screenshotRequests = screenshotRequests + 1; }

void InstallSignalHandlers() {
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal cuts waits short
  action.sa_handler = OnEndSignal;
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // A signal ignored when the process started (nohup, a background job's SIGINT)
    // stays ignored, as the shell asked.
    struct sigaction previous{};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  action.sa_handler = OnScreenshotSignal;
  sigaction(SIGUSR1, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, reported as such
}

// An ostream over an OutputFile's stdio stream, for the graphics library's trace.
class OutputStreamBuf final : public std::streambuf {
 public:
  explicit OutputStreamBuf(OutputFile& file) : file_(file) {}

 protected:
  int_type overflow(int_type ch) override {
    if (ch == traits_type::eof()) return traits_type::not_eof(ch);
    const char c = static_cast<char>(ch);
    return file_.Write(std::string_view(&c, 1)) ? ch : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    return file_.Write(std::string_view(data, static_cast<size_t>(count))) ? count : 0;
  }

 private:
  OutputFile& file_;
};

struct DisplayPick {
  std::unique_ptr<Display> display;
  bool headless = false;
  std::string error;
};

DisplayPick PickDisplay(const Options& options) {
  DisplayPick pick;
  [[maybe_unused]] DisplayOptions displayOptions{options.scale, options.fullscreen, options.terminalGraphics,
                                                 options.terminalColors, options.terminalSymbols, options.verbose};
  switch (options.display) {
    case DisplayChoice::Headless:
      pick.display = MakeHeadlessDisplay();
      pick.headless = true;
      return pick;
    case DisplayChoice::Terminal:
#ifdef KALEIDROME_HAVE_TERMINAL
      if (!TerminalAvailable()) {
        pick.error = "--display=terminal: standard input and output must both be a terminal";
      } else {
        pick.display = MakeTerminalDisplay(displayOptions);
      }
#else
      pick.error = "--display=terminal: this build has no terminal display";
#endif
      return pick;
    case DisplayChoice::Window:
#ifdef KALEIDROME_HAVE_WINDOW
      pick.display = MakeWindowDisplay(displayOptions);
#else
      pick.error = "--display=window: this build has no window display (SDL2 was not found)";
#endif
      return pick;
    case DisplayChoice::Auto:
#ifdef KALEIDROME_HAVE_WINDOW
      if (DesktopAvailable()) {
        pick.display = MakeWindowDisplay(displayOptions);
        return pick;
      }
#endif
#ifdef KALEIDROME_HAVE_TERMINAL
      if (TerminalAvailable()) {
        pick.display = MakeTerminalDisplay(displayOptions);
        return pick;
      }
#endif
      pick.error =
          "--display=auto: no graphical desktop and no terminal on standard input and output; "
          "use --display=headless";
      return pick;
  }
  return pick;
}

// The file name of the N-th screenshot taken on demand: shot.png -> shot-N.png.
std::string NumberedScreenshotPath(const std::string& path, int n) {
  const std::string base = path.empty() ? "kaleidrome-screenshot.png" : path;
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? base.substr(0, dot) : base;
  const std::string extension = hasExtension ? base.substr(dot) : ".png";
  return stem + "-" + std::to_string(n) + extension;
}

// Fails early, before the demo starts, when an output could not be written at the end.
bool CheckWritable(const std::string& path, std::string_view what, std::string& error) {
  if (path.empty()) return true;
  OutputFile probe;
  if (!probe.Open(path, what, error)) return false;
  probe.Abandon();
  return true;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.ok) {
    err << "kaleidrome: " << parsed.error << "\n";
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    out << UsageText();
    return 0;
  }
  if (options.version) {
    out << "kaleidrome " KALEIDROME_VERSION " (Kaleidrome Figures Revue, Version 2.0)\n";
    return 0;
  }

  DisplayPick pick = PickDisplay(options);
  if (!pick.display) {
    err << "kaleidrome: " << pick.error << "\n";
    return 2;
  }

  const std::optional<bgi::AdapterKind> adapter = bgi::ParseAdapterName(options.adapter);
  if (!adapter) {
    err << "kaleidrome: --adapter: unknown adapter '" << options.adapter << "'\n";
    return 2;
  }

  dos::MachineConfig config;
  config.monoText = options.mono || bgi::AdapterHasMonoText(*adapter);
  config.virtualClock = options.clock ? *options.clock == ClockChoice::Virtual : pick.headless;
  config.seed = options.seed;
  config.stopAfterMs = options.stopAfterMs;
  config.keys = options.keys;
  if (pick.headless && !options.stopAfterMs) {
    const uint64_t lastKey = config.keys.empty() ? 0 : config.keys.back().timeMs;
    config.keysEndedAfterMs = lastKey + 3'600'000;
  }

  // Before any output file is opened, so that a signal from here on ends the run through
  // the normal path and leaves no temporary file behind.
  InstallSignalHandlers();
  std::string error;
  for (const auto& [path, what] : {std::pair{options.dumpScreen, "--dump-screen"},
                                   std::pair{options.screenshot, "--screenshot"}}) {
    if (!CheckWritable(path, what, error)) {
      err << "kaleidrome: " << error << "\n";
      return 3;
    }
  }
  OutputFile traceFile;
  if (!options.trace.empty() && !traceFile.Open(options.trace, "--trace", error)) {
    err << "kaleidrome: " << error << "\n";
    return 3;
  }
  OutputStreamBuf traceBuffer(traceFile);
  std::ostream traceStream(&traceBuffer);
  std::unique_ptr<record::GifRecorder> recorder;
  if (!options.record.empty()) {
    recorder = std::make_unique<record::GifRecorder>();
    if (!recorder->Open(options.record, error)) {
      err << "kaleidrome: --record: " << error << "\n";
      return 3;
    }
  }

  if (!pick.display->Open(error)) {
    err << "kaleidrome: " << error << "\n";
    return 3;
  }

  dos::Machine machine(config, pick.display.get());
  dos::MachineScope machineScope(machine);
  bgi::Library graphics(machine, bgi::AdapterConfig{*adapter, options.videoMemoryKb});
  bgi::LibraryScope graphicsScope(graphics);
  if (!options.trace.empty()) graphics.SetTrace(&traceStream);
  machine.SetSignalFlag(&endSignal);
  machine.AddScreenSink(pick.display.get());
  if (recorder) machine.AddScreenSink(recorder.get());

  std::vector<std::string> lateErrors;
  int screenshotsTaken = 0;
  machine.SetSyncHook([&] {
    while (screenshotsTaken < screenshotRequests) {
      ++screenshotsTaken;
      std::string shotError;
      const std::string path = NumberedScreenshotPath(options.screenshot, screenshotsTaken);
      if (!record::WritePng(record::RenderScreen(machine.GetVideo()), path, shotError)) {
        lateErrors.push_back("SIGUSR1 screenshot: " + shotError);
      }
    }
  });

  std::string internalError;
  const RunOutcome outcome = RunDemo(internalError);
  machine.SetSyncHook(nullptr);
  machine.FinalSync();
  pick.display->Close(machine.GetVideo(), outcome);

  int status = outcome.status;
  if (!internalError.empty()) lateErrors.push_back("internal error: " + internalError);
  graphics.SetTrace(nullptr);
  traceStream.flush();
  if (!options.trace.empty() && !traceFile.Commit(error)) lateErrors.push_back(error);
  if (recorder && !recorder->Finish(machine.ClockMs(), error)) lateErrors.push_back("--record: " + error);
  if (!options.screenshot.empty() &&
      !record::WritePng(record::RenderScreen(machine.GetVideo()), options.screenshot, error)) {
    lateErrors.push_back("--screenshot: " + error);
  }
  if (!lateErrors.empty()) status = 3;
  if (!options.dumpScreen.empty()) {
    const DumpInfo info{status, outcome.reason, machine.ClockMs(), machine.consoleAttr};
    if (!WriteOutputFile(options.dumpScreen, "--dump-screen", ScreenDumpJson(machine.GetVideo(), info),
                         error)) {
      lateErrors.push_back(error);
      status = 3;
    }
  }
  for (const std::string& line : lateErrors) err << "kaleidrome: " << line << "\n";
  return status;
}

}  // namespace host
