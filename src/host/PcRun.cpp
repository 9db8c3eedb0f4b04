// The one builder of a run.
#include "host/PcRun.h"

#include <exception>

namespace host {

// Turns options into a setup, builds the host, machine and graphics library from it, and runs a
// program on them. An unknown adapter name is refused before anything in the setup is written. Run
// turns a RunEnded or a standard exception into an outcome, then takes the same closing steps as
// for a program that returned.
bool SetupFor(const Options& options, bool virtualByDefault, PcSetup& setup, std::string& error) {
  const std::optional<bgi::AdapterKind> adapter = bgi::ParseAdapterName(options.adapter);
  if (!adapter) {
    error = "--adapter: unknown adapter '" + options.adapter + "'";
    return false;
  }
  setup.adapter = bgi::AdapterConfig{*adapter, options.videoMemoryKb};
  setup.machine.monoText = options.mono || bgi::AdapterHasMonoText(*adapter);
  setup.machine.seed = options.seed;
  setup.machine.stopAfterMs = options.stopAfterMs;
  setup.machine.keys = options.keys;
  if (options.driverDir) setup.machine.driverDirectory = *options.driverDir;
  setup.monitor = options.monitor;
  // A clock chosen in the options wins over the caller's default.
  setup.virtualClock = options.clock ? *options.clock == ClockChoice::Virtual : virtualByDefault;
  return true;
}

namespace {

// A person's keyboard gets the BIOS's buffer; the key script keeps its own large one.
dos::MachineConfig ForKeyboard(dos::MachineConfig config, const Frontend& display) {
  if (display.HasKeyboard()) config.keyboardCapacity = dos::Keyboard::BiosCapacity;
  return config;
}

}  // namespace

// Members are built in the header's order: the machine needs host_, the library machine_. The
// scopes come last, so they are destroyed first, while the objects they were given still exist.
PcRun::PcRun(const PcSetup& setup, Frontend& display)
    : host_(display, setup.virtualClock, setup.monitor),
      machine_(ForKeyboard(setup.machine, display), host_),
      library_(machine_, setup.adapter),
      machineScope_(machine_),
      libraryScope_(library_) {}

PcRun::~PcRun() = default;

RunOutcome PcRun::Run(const std::function<void()>& program, std::string& internalError) {
  RunOutcome outcome;
  try {
    program();
  } catch (const dos::RunEnded& ended) {
    outcome.status = ended.status;
    outcome.reason = ended.reason;
    // True only for an Exit when the machine's last key was not scripted.
    outcome.endedForAPerson = ended.reason == dos::EndReason::Exit && !machine_.LastKeyScripted();
  } catch (const std::exception& exception) {
    internalError = exception.what();
    outcome.status = 3;
  }
  host_.SetPendingWork(nullptr);
  machine_.FinalSync();
  host_.GetFrontend().Close(machine_.GetVideo(), outcome);
  return outcome;
}

}  // namespace host
