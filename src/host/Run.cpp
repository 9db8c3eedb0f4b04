// The kaleidrome command: the options, the display from the table, the outputs opened,
// the run built (PcRun), and the outputs written however it ended.
//
//   options -> display (Frontends.h) -> PcSetup -> PcRun(setup, display) + recorder
//           -> Run(Main) until RunEnded -> Close(display) -> trace, GIF, PNG, dump
//
// Every way out of the demo (its own exit, --stop-after, the script running out, a
// signal, the window closed) ends the run through the machine, so the outputs are
// always written.
#include "host/Run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <streambuf>

#include "app/Main.h"
#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/Frontends.h"
#include "host/DriverDirectory.h"
#include "host/ErrorLine.h"
#include "host/Options.h"
#include "host/PcRun.h"
#include "host/OutputFile.h"
#include "host/SavedRuns.h"
#include "host/ScreenDump.h"
#include "host/Signals.h"
#include "host/TerminalTarget.h"
#include "host/record/GifRecorder.h"
#include "host/record/CaptureLook.h"
#include "host/record/Picture.h"

#ifndef KALEIDROME_VERSION
#define KALEIDROME_VERSION "0"
#endif

namespace host {

namespace {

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

struct FrontendPick {
  std::unique_ptr<Frontend> display;
  bool virtualClock = false;
  bool drawsOnTheTerminal = false;
  std::string error;
};

// The error of a --display=auto that found no display to use: what each automatic
// display needs, and the display that needs nothing.
std::string NothingToShowOn() {
  std::string lacking;
  const char* unattended = nullptr;
  for (const FrontendEntry& entry : FrontendTable()) {
    if (entry.unattended && !unattended) unattended = entry.name;
    if (!entry.automatic || entry.missing || !entry.needs) continue;
    lacking += std::string(lacking.empty() ? "no " : " and no ") + entry.needs;
  }
  if (lacking.empty()) lacking = "this build has no display that it tries";
  return "--display=auto: " + lacking + "; use --display=" + (unattended ? unattended : "NAME");
}

FrontendPick PickFrontend(const Options& options) {
  FrontendPick pick;
  const FrontendOptions displayOptions{options.record, options.captureAspect, options.monitor, options.verbose};
  auto make = [&](const FrontendEntry& entry) {
    const auto settings = options.frontendSettings.find(entry.name);
    pick.display = entry.make(displayOptions, settings == options.frontendSettings.end() ? std::any() : settings->second);
    pick.virtualClock = entry.virtualClock;
    pick.drawsOnTheTerminal = entry.drawsOnTheTerminal;
  };
  std::string reason;
  // --verbose: a display that says what it chose itself (the terminal, a screensaver
  // window) is left to say it.
  auto say = [&options, &pick](const FrontendEntry& entry, const std::string& why) {
    if (options.verbose && !pick.display->SaysItsChoice()) {
      std::fprintf(stderr, "display: %s (%s)\n", entry.name, EscapeControls(why).c_str());
    }
  };
  if (options.display == "auto") {
    std::string passed;
    for (const FrontendEntry& entry : FrontendTable()) {
      if (!entry.automatic || entry.missing) continue;
      if (!entry.available(reason)) {
        passed += std::string(passed.empty() ? "" : "; ") + entry.name + ": " + reason;
        continue;
      }
      make(entry);
      say(entry, "--display=auto" + (passed.empty() ? std::string() : ", passing over " + passed));
      return pick;
    }
    pick.error = NothingToShowOn();
    return pick;
  }
  const FrontendEntry* entry = FindFrontend(options.display);
  const std::string option = "--display=" + options.display + ": ";
  if (!entry) {
    pick.error = option + "no such display";  // ParseOptions took only the table's names
  } else if (entry->missing) {
    pick.error = option + entry->missing;
  } else if (entry->checkWhenNamed && !entry->available(reason)) {
    pick.error = option + reason;
  } else {
    make(*entry);
    say(*entry, "--display=" + options.display);
  }
  return pick;
}

// The name of the next screenshot taken on demand: FILE-N.png beside a --screenshot
// that names a regular file (or a new one), else kaleidrome-screenshot-N.png in the
// current directory (a device, a FIFO, /dev/stdout has no "beside"); N the first number
// from `first` on whose name nothing on disk has, so that no earlier run's is replaced.
std::string NextScreenshotPath(const std::string& screenshot, int& first) {
  const std::string base =
      !screenshot.empty() && OutputFile::NamesRegularFile(screenshot) ? screenshot : "kaleidrome-screenshot.png";
  return FreeNumberedPath(base, ".png", first);
}

// Fails early, before the demo starts, when an output could not be written at the end.
bool CheckWritable(const std::string& path, std::string_view what, std::string& error) {
  return path.empty() || OutputFile::Check(path, what, error);
}

// Two outputs that would replace the same file: only the last written would survive.
bool SameFileTwice(const Options& options, std::string& error) {
  const std::pair<const std::string*, const char*> outputs[] = {
      {&options.trace, "--trace"}, {&options.record, "--record"},
      {&options.screenshot, "--screenshot"}, {&options.dumpScreen, "--dump-screen"},
      {&options.saveRun, "--save-run"}, {&options.replay, "--replay"}};
  struct Seen {
    std::string identity;
    const std::string* path;
    const char* what;
  };
  std::vector<Seen> seen;
  for (const auto& [path, what] : outputs) {
    if (path->empty()) continue;
    const std::optional<std::string> identity = OutputFile::Identity(*path);
    if (!identity) continue;
    for (const Seen& other : seen) {
      if (other.identity != *identity) continue;
      error = std::string(other.what) + " and " + what + " name the same file ('" + *other.path + "' and '" +
              *path + "')";
      return true;
    }
    seen.push_back({*identity, path, what});
  }
  return false;
}

// An output that the terminal display would draw over, and whose bytes would land in
// its picture.
bool OutputOnTheTerminal(const Options& options, std::string& error) {
  const std::pair<const std::string*, const char*> outputs[] = {
      {&options.trace, "--trace"}, {&options.record, "--record"},
      {&options.screenshot, "--screenshot"}, {&options.dumpScreen, "--dump-screen"},
      {&options.saveRun, "--save-run"}};
  for (const auto& [path, what] : outputs) {
    if (path->empty() || !LeadsToStandardTerminal(*path)) continue;
    error = std::string(what) + ": '" + *path + "' is the terminal that the display draws on";
    return true;
  }
  return false;
}

// The status of a failure of the machine before the demo starts: 3, or 128 + N when
// signal N came meanwhile (while an output waited for a FIFO's reader, say).
int MachineFailure() { return signals::EndSignal() != 0 ? 128 + signals::EndSignal() : 3; }

// A replay that did not end as its file says (an edited `end` line, a file from another
// build of the demo): one line that says both, so that the difference is not passed over.
// An earlier --stop-after and a signal to this run are ends of the replay's own.
std::optional<std::string> ReplayEndDiffers(const Options& options, const SavedRun& replay,
                                            const RunOutcome& outcome, uint64_t clockMs) {
  if (!replay.end || outcome.reason == dos::EndReason::Signal) return std::nullopt;
  if (options.stopAfterMs && *options.stopAfterMs <= replay.end->clockMs && clockMs == *options.stopAfterMs) {
    return std::nullopt;
  }
  const RunEnd& end = *replay.end;
  if (end == RunEnd{clockMs, outcome.reason, outcome.status}) return std::nullopt;
  auto describe = [](uint64_t ms, dos::EndReason reason, int status) {
    return std::to_string(ms) + " ms by " + dos::EndReasonName(reason) + " " + std::to_string(status);
  };
  return "--replay: " + options.replay + ": the file's run ended at " + describe(end.clockMs, end.reason, end.status) +
         ", the replay at " + describe(clockMs, outcome.reason, outcome.status);
}

// Writes the help or the version, which fails like any output: a full disk, a closed
// standard output.
int WriteToStandardOutput(std::ostream& out, std::ostream& err, std::string_view what, const std::string& text) {
  errno = 0;
  out << text;
  out.flush();
  if (out) return 0;
  const int error = errno != 0 ? errno : EIO;
  WriteErrorLine(err, std::string(what) + ": cannot write to standard output: " + std::strerror(error));
  return 3;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedOptions parsed = ParseOptions(args, FrontendTable());
  if (!parsed.ok) {
    WriteErrorLine(err, parsed.error);
    return 2;
  }
  Options options = parsed.options;
  if (options.help) return WriteToStandardOutput(out, err, "--help", UsageText(FrontendTable()));
  if (options.version) {
    return WriteToStandardOutput(out, err, "--version",
                                 "kaleidrome " KALEIDROME_VERSION " (Kaleidrome Figures Revue, Version 2.0)\n");
  }
  SavedRun replay;
  if (!options.replay.empty()) {
    std::string replayError;
    if (!LoadReplay(options, replay, replayError)) {
      WriteErrorLine(err, replayError);
      return 2;
    }
  }
  {
    std::string sameFile;
    if (SameFileTwice(options, sameFile)) {
      WriteErrorLine(err, sameFile);
      return 2;
    }
  }

  FrontendPick pick = PickFrontend(options);
  if (!pick.display) {
    WriteErrorLine(err, pick.error);
    return 2;
  }
  if (pick.drawsOnTheTerminal) {
    std::string onTerminal;
    if (OutputOnTheTerminal(options, onTerminal)) {
      WriteErrorLine(err, onTerminal);
      return 2;
    }
  }

  PcSetup setup;
  std::string error;
  if (!SetupFor(options, pick.virtualClock, setup, error)) {
    WriteErrorLine(err, error);
    return 2;
  }
  // Without --driver-dir, the program's own driver directory ends the PC's PATH.
  if (!options.driverDir) setup.machine.driverDirectory = ProgramDriverDirectory();
  if (options.verbose) {
    const std::string& directory = setup.machine.driverDirectory;
    const std::string why = options.driverDir ? "--driver-dir"
                            : directory.empty() ? "no drivers/ or installed driver directory beside the executable"
                                                : "the program's own, beside the executable";
    err << "driver directory: " << (directory.empty() ? "none" : EscapeControls(directory)) << " (" << why << ")\n";
  }
  if (!options.replay.empty()) ConfigureReplay(replay, setup.machine);

  // Before any output file is opened, so that a signal from here on ends the run through
  // the normal path and leaves no temporary file behind.
  signals::Install();
  for (const auto& [path, what] : {std::pair{options.dumpScreen, "--dump-screen"},
                                   std::pair{options.screenshot, "--screenshot"},
                                   std::pair{options.saveRun, "--save-run"}}) {
    if (!CheckWritable(path, what, error)) {
      WriteErrorLine(err, error);
      return MachineFailure();
    }
  }
  OutputFile traceFile;
  if (!options.trace.empty() && !traceFile.Open(options.trace, "--trace", error)) {
    WriteErrorLine(err, error);
    return MachineFailure();
  }
  OutputStreamBuf traceBuffer(traceFile);
  std::ostream traceStream(&traceBuffer);
  const host::record::CaptureLook look{options.captureAspect, options.monitor};
  std::unique_ptr<host::record::GifRecorder> recorder;
  if (!options.record.empty()) {
    recorder = std::make_unique<host::record::GifRecorder>(look);
    if (!recorder->Open(options.record, error)) {
      WriteErrorLine(err, "--record: " + error);
      return MachineFailure();
    }
  }

  if (!pick.display->Open(error)) {
    WriteErrorLine(err, error);
    return 3;
  }

  PcRun run(setup, *pick.display);
  dos::Machine& machine = run.Machine();
  bgi::Library& graphics = run.Library();
  if (!options.trace.empty()) graphics.SetTrace(&traceStream);
  run.Host().SetEndSignal(signals::EndFlag());
  if (recorder) run.Host().AddWatcher(recorder.get());

  KeyLog keyLog;
  if (!options.saveRun.empty()) {
    machine.SetKeyObserver([&](dos::PcKey key, uint64_t clockMs) { keyLog.Typed(clockMs, key); });
  }
  std::vector<std::string> lateErrors;
  // Said at the end, where they cannot break a terminal's picture, and no failure of the
  // run: an on-demand screenshot whose name could not be used is skipped.
  std::vector<std::string> notes;
  int nextScreenshot = 1;
  auto takeRequestedScreenshot = [&](bool atEnd) {
    if (!signals::TakeScreenshotRequest(atEnd)) return;
    std::string shotError;
    const std::string path = NextScreenshotPath(options.screenshot, nextScreenshot);
    ++nextScreenshot;
    if (!host::record::WritePng(host::record::RenderCapture(machine.GetVideo(), look), path, shotError)) {
      notes.push_back("SIGUSR1 screenshot: " + shotError + "; skipped");
    }
  };
  run.Host().SetPendingWork([&] { takeRequestedScreenshot(false); });

  std::string internalError;
  const RunOutcome outcome = run.Run(Main, internalError);
  // A request that came after the run's last wait, or inside the merging interval, is
  // served now, on the final screen.
  takeRequestedScreenshot(true);

  int status = outcome.status;
  // A signal that came once the demo had ended (while the window kept the final screen)
  // ends the process as that signal, and the dump says so.
  if (signals::EndSignal() != 0 && outcome.reason != dos::EndReason::Signal) status = 128 + signals::EndSignal();
  if (!internalError.empty()) lateErrors.push_back("internal error: " + internalError);
  graphics.SetTrace(nullptr);
  traceStream.flush();
  if (!options.trace.empty() && !traceFile.Commit(error)) lateErrors.push_back(error);
  if (recorder && !recorder->Finish(machine.ClockMs(), error)) lateErrors.push_back("--record: " + error);
  if (!options.screenshot.empty() &&
      !host::record::WritePng(host::record::RenderCapture(machine.GetVideo(), look), options.screenshot, error)) {
    lateErrors.push_back("--screenshot: " + error);
  }
  if (!options.saveRun.empty()) {
    const SavedRun saved = RunToSave(options, machine.SeedsUsed(), keyLog,
                                     RunEnd{machine.ClockMs(), outcome.reason, outcome.status});
    if (!WriteOutputFile(options.saveRun, "--save-run", FormatRunFile(saved), error)) lateErrors.push_back(error);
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
  // A signal that came once the demo had ended (while an output waited for a FIFO's
  // reader, say) still ends the process as that signal.
  if (signals::EndSignal() != 0 && outcome.reason != dos::EndReason::Signal) status = 128 + signals::EndSignal();
  // Only a replay on the display that shows nothing has no person's keys to end it otherwise.
  const FrontendEntry* shownOn = FindFrontend(options.display);
  if (!options.replay.empty() && shownOn && shownOn->unattended) {
    if (const std::optional<std::string> differs = ReplayEndDiffers(options, replay, outcome, machine.ClockMs())) {
      notes.push_back(*differs);
    }
  }
  for (const std::string& line : notes) WriteErrorLine(err, line);
  for (const std::string& line : lateErrors) WriteErrorLine(err, line);
  return status;
}

}  // namespace host
