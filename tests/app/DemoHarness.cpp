// The in-process run of the demo for the end-to-end tests.
#include "DemoHarness.h"

#include <stdexcept>

#include "app/Main.h"
#include "app/ProgramState.h"
#include "host/KeyScript.h"

namespace demotest {

namespace {

// Runs the demo's Main on a headless machine and turns the graphics library's trace text into
// clock and call pairs that tests can query. The DemoRun constructor does the whole job in a fixed
// order: state reset, machine built, trace attached, run, trace detached, text parsed; its query
// methods then read the stored lines. BarePc shares the reset and the tracing but runs nothing, so
// it parses its text afresh on each request. Both clear the global ProgramState, so making a
// second harness wipes what the first left there.
std::vector<TraceLine> ParseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) throw std::runtime_error("malformed trace line: " + line);
    // Splits at the first blank alone: "120 InitGraph 0 0" gives clock 120 and call "InitGraph 0
    // 0", its arguments intact.
    lines.push_back({std::stoull(line.substr(0, space)), line.substr(space + 1)});
  }
  return lines;
}

host::PcSetup SetupFor(const RunOptions& options) {
  const host::KeyScriptResult script = host::ParseKeyScript(options.keys);
  if (!script.ok) throw std::invalid_argument("bad key script token: " + script.badToken);
  host::Options command;
  command.adapter = std::string(bgi::AdapterName(options.adapter));
  command.videoMemoryKb = options.videoMemoryKb;
  command.mono = options.mono;
  command.seed = options.seed;
  command.keys = script.keys;
  command.stopAfterMs = options.stopAfterMs;
  host::PcSetup setup;
  std::string error;
  if (!host::SetupFor(command, true, setup, error)) throw std::invalid_argument(error);
  return setup;
}

}  // namespace

DemoRun::DemoRun(const RunOptions& options) {
  ProgramState = ProgramStateRecord{};  // as at process start
  pc_ = std::make_unique<host::HeadlessPc>(SetupFor(options));
  pc_->Library().SetTrace(&traceText_);
  std::string internalError;
  const host::RunOutcome outcome = pc_->Run().Run(
      [] {
        Main();
        // The demo has to end from inside Main, so coming back from it counts as a failure, not as
        // a normal exit.
        throw std::logic_error("Main returned");
      },
      internalError);
  if (!internalError.empty()) throw std::logic_error(internalError);
  status_ = outcome.status;
  reason_ = outcome.reason;
  pc_->Library().SetTrace(nullptr);
  trace_ = ParseTrace(traceText_.str());
}

DemoRun::~DemoRun() = default;

std::vector<TraceLine> DemoRun::TraceFrom(const std::string& prefix) const {
  for (size_t i = 0; i < trace_.size(); ++i) {
    // rfind from position 0 tests the start of the call and nowhere else; an empty prefix
    // therefore matches the first line.
    if (trace_[i].call.rfind(prefix, 0) == 0) return {trace_.begin() + static_cast<long>(i), trace_.end()};
  }
  return {};
}

std::vector<std::string> DemoRun::Calls(const std::string& op) const {
  std::vector<std::string> calls;
  for (const TraceLine& line : trace_) {
    if (op.empty() || line.Op() == op) calls.push_back(line.call);
  }
  return calls;
}

namespace {

host::PcSetup BareSetup(bool monoText, bgi::AdapterKind adapter) {
  ProgramState = ProgramStateRecord{};
  host::PcSetup setup;
  setup.machine.monoText = monoText;
  setup.machine.seed = 1;
  setup.adapter = bgi::AdapterConfig{adapter, 1024};
  return setup;
}

}  // namespace

BarePc::BarePc(bool monoText, bgi::AdapterKind adapter) : pc_(BareSetup(monoText, adapter)) {
  pc_.Library().SetTrace(&traceText_);
}

// traceText_ is declared after pc_ and so destroyed before it; detaching first keeps the library
// from holding a pointer to a dead stream.
BarePc::~BarePc() { pc_.Library().SetTrace(nullptr); }

std::vector<std::string> BarePc::Calls() const {
  std::vector<std::string> calls;
  for (const TraceLine& line : ParseTrace(traceText_.str())) calls.push_back(line.call);
  return calls;
}

}  // namespace demotest
