// Runs the whole demo in-process on a headless PC, built by the command's own builder
// (host::PcRun) on the headless display: the virtual clock, a seed and a key script as
// its only keyboard, and the graphics library on a chosen adapter, tracing every call. After the run the machine stays for inspection: exit
// status, end reason, clock, text screen, framebuffer and the trace lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/headless/HeadlessPc.h"

namespace demotest {

struct RunOptions {
  std::string keys;  // a key script, as for --keys
  uint32_t seed = 1;
  bgi::AdapterKind adapter = bgi::AdapterKind::Svga;
  int videoMemoryKb = 1024;
  bool mono = false;
  std::optional<uint64_t> stopAfterMs{};
};

struct TraceLine {
  uint64_t clockMs = 0;
  std::string call;  // the operation and its arguments, without the clock
  std::string Op() const { return call.substr(0, call.find(' ')); }
};

class DemoRun {
 public:
  explicit DemoRun(const RunOptions& options);
  ~DemoRun();

  int Status() const { return status_; }
  dos::EndReason Reason() const { return reason_; }
  uint64_t ClockMs() const { return pc_->Machine().ClockMs(); }
  uint8_t Attribute() const { return pc_->Machine().consoleAttr; }
  const dos::Video& Video() const { return pc_->Machine().GetVideo(); }
  dos::Machine& Machine() { return pc_->Machine(); }
  const std::vector<TraceLine>& Trace() const { return trace_; }
  // The trace lines from the first one whose call starts with `prefix` on; all when
  // `prefix` is empty, none when no line matches.
  std::vector<TraceLine> TraceFrom(const std::string& prefix) const;
  // The calls alone, in order, for lines whose operation is `op` (all when empty).
  std::vector<std::string> Calls(const std::string& op = {}) const;

 private:
  std::unique_ptr<host::HeadlessPc> pc_;
  std::ostringstream traceText_;
  std::vector<TraceLine> trace_;
  int status_ = -1;
  dos::EndReason reason_ = dos::EndReason::Exit;
};

// Makes a machine and a graphics library current without running the demo, for the
// few unit tests of routines with logic of their own. ProgramState is cleared.
class BarePc {
 public:
  explicit BarePc(bool monoText = false, bgi::AdapterKind adapter = bgi::AdapterKind::Svga);
  ~BarePc();
  dos::Machine& Machine() { return pc_.Machine(); }
  const dos::Video& Video() const { return pc_.Machine().GetVideo(); }
  std::vector<std::string> Calls() const;

 private:
  host::HeadlessPc pc_;
  std::ostringstream traceText_;
};

}  // namespace demotest
