// The in-process run of the demo for the end-to-end tests.
#include "DemoHarness.h"

#include <stdexcept>

#include "app/Main.h"
#include "app/ProgramState.h"
#include "host/KeyScript.h"

namespace demotest {

namespace {

constexpr uint64_t KeysEndedSlackMs = 3'600'000;

std::vector<TraceLine> ParseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) throw std::runtime_error("malformed trace line: " + line);
    lines.push_back({std::stoull(line.substr(0, space)), line.substr(space + 1)});
  }
  return lines;
}

dos::MachineConfig ConfigFor(const RunOptions& options) {
  const host::KeyScriptResult script = host::ParseKeyScript(options.keys);
  if (!script.ok) throw std::invalid_argument("bad key script token: " + script.badToken);
  dos::MachineConfig config;
  config.monoText = options.mono || bgi::AdapterHasMonoText(options.adapter);
  config.virtualClock = true;
  config.seed = options.seed;
  config.stopAfterMs = options.stopAfterMs;
  config.keys = script.keys;
  const uint64_t lastKey = config.keys.empty() ? 0 : config.keys.back().timeMs;
  config.keysEndedAfterMs = lastKey + KeysEndedSlackMs;
  return config;
}

}  // namespace

DemoRun::DemoRun(const RunOptions& options) {
  ProgramState = ProgramStateRecord{};  // as at process start
  machine_ = std::make_unique<dos::Machine>(ConfigFor(options), nullptr);
  library_ = std::make_unique<bgi::Library>(*machine_, bgi::AdapterConfig{options.adapter, options.videoMemoryKb});
  library_->SetTrace(&traceText_);
  {
    dos::MachineScope machineScope(*machine_);
    bgi::LibraryScope libraryScope(*library_);
    try {
      Main();
      throw std::logic_error("Main returned");
    } catch (const dos::RunEnded& ended) {
      status_ = ended.status;
      reason_ = ended.reason;
    }
  }
  library_->SetTrace(nullptr);
  trace_ = ParseTrace(traceText_.str());
}

DemoRun::~DemoRun() = default;

std::vector<TraceLine> DemoRun::TraceFrom(const std::string& prefix) const {
  for (size_t i = 0; i < trace_.size(); ++i) {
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

BarePc::BarePc(bool monoText, bgi::AdapterKind adapter) {
  ProgramState = ProgramStateRecord{};
  dos::MachineConfig config;
  config.monoText = monoText;
  config.seed = 1;
  machine_ = std::make_unique<dos::Machine>(config, nullptr);
  library_ = std::make_unique<bgi::Library>(*machine_, bgi::AdapterConfig{adapter, 1024});
  library_->SetTrace(&traceText_);
  machineScope_ = std::make_unique<dos::MachineScope>(*machine_);
  libraryScope_ = std::make_unique<bgi::LibraryScope>(*library_);
}

BarePc::~BarePc() {
  libraryScope_.reset();
  machineScope_.reset();
  library_->SetTrace(nullptr);
}

std::vector<std::string> BarePc::Calls() const {
  std::vector<std::string> calls;
  for (const TraceLine& line : ParseTrace(traceText_.str())) calls.push_back(line.call);
  return calls;
}

}  // namespace demotest
