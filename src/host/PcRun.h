// Putting the PC together for one run, the same way for the command, the web page, the
// tests and the benchmarks:
//
//   Options --SetupFor--> PcSetup (machine config, adapter, clock)
//   PcSetup + Display --PcRun--> RunHost(display, clock) + Machine(config, host)
//                                + graphics Library(adapter), both made current
//   PcRun::Run(program) --> the program until RunEnded --> final screen --> Close
//                       --> RunOutcome
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/Frontend.h"
#include "host/Options.h"
#include "host/RunHost.h"

namespace host {

struct PcSetup {
  dos::MachineConfig machine;
  bgi::AdapterConfig adapter;
  bool virtualClock = true;
  MonitorChoice monitor = MonitorChoice::Color;  // how the shown frame colours the screen
};

// The PC that `options` describe, on a display whose clock is virtual by default when
// `virtualByDefault`. False, with a one-line error naming the option, when they do not
// describe one.
bool SetupFor(const Options& options, bool virtualByDefault, PcSetup& setup, std::string& error);

class PcRun {
 public:
  // The machine and its graphics library, current until the PcRun is destroyed. The
  // display must outlive it.
  PcRun(const PcSetup& setup, Frontend& display);
  ~PcRun();
  PcRun(const PcRun&) = delete;
  PcRun& operator=(const PcRun&) = delete;

  RunHost& Host() { return host_; }
  dos::Machine& Machine() { return machine_; }
  const dos::Machine& Machine() const { return machine_; }
  bgi::Library& Library() { return library_; }

  // Runs `program` (the demo's Main) until the run ends, presents the final screen and
  // closes the display. An exception that is not the end of a run (a fault of the host's
  // own) gives status 3 and its text in `internalError`; a program that returns ends
  // the run with status 0.
  RunOutcome Run(const std::function<void()>& program, std::string& internalError);

 private:
  RunHost host_;
  dos::Machine machine_;
  bgi::Library library_;
  dos::MachineScope machineScope_;
  bgi::LibraryScope libraryScope_;
};

}  // namespace host
