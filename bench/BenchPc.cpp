// The benchmarks' PC: BGI256.BGI comes from the build's drivers directory.
#include "BenchPc.h"

#include <stdexcept>
#include <string>

#include "platform/bgi/Graph.h"

namespace bench {

namespace {

dos::MachineConfig BenchConfig() {
  dos::MachineConfig config;
  config.virtualClock = true;
  config.seed = 1;
  return config;
}

}  // namespace

BenchPc::BenchPc(int16_t mode)
    : machine_(BenchConfig()),
      library_(machine_, bgi::AdapterConfig{bgi::AdapterKind::Svga, 1024}),
      machineScope_(machine_),
      libraryScope_(library_) {
  int16_t driver = InstallUserDriver("BGI256", nullptr);
  int16_t chosen = mode;
  InitGraph(driver, chosen, KALEIDROME_BENCH_DRIVER_DIR);
  if (const int16_t result = GraphResult(); result != grOk) {
    throw std::runtime_error("BGI256 mode " + std::to_string(mode) + " from " KALEIDROME_BENCH_DRIVER_DIR ": " +
                             GraphErrorMsg(result));
  }
}

}  // namespace bench
