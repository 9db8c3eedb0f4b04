// The headless PC for tests and benchmarks that drive the machine or the graphics
// library themselves: the same headless display, virtual clock and builder (PcRun) as
// a headless run of the command. Its library, kfr_testpc, is built only with the
// tests, the benchmarks or the fuzzers; the command does not link it.
#pragma once

#include <memory>

#include "host/PcRun.h"

namespace host {

// The headless display's host on the virtual clock, for a test that makes a machine of
// its own: dos::Machine machine(config, headless.Host()).
class HeadlessHost {
 public:
  HeadlessHost();
  ~HeadlessHost();
  RunHost& Host() { return *host_; }

 private:
  std::unique_ptr<Frontend> display_;
  std::unique_ptr<RunHost> host_;
};

// A PC on the headless display for tests and benchmarks that drive the machine or the
// graphics library themselves: the same host as a headless run of the command.
class HeadlessPc {
 public:
  explicit HeadlessPc(const PcSetup& setup = {});
  ~HeadlessPc();
  dos::Machine& Machine() { return run_->Machine(); }
  const dos::Machine& Machine() const { return run_->Machine(); }
  bgi::Library& Library() { return run_->Library(); }
  PcRun& Run() { return *run_; }

 private:
  std::unique_ptr<Frontend> display_;
  std::unique_ptr<PcRun> run_;
};

}  // namespace host
