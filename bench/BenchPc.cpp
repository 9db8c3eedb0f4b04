// The benchmarks' PC: BGI256.BGI comes from the build's drivers directory.
#include "BenchPc.h"

#include <stdexcept>
#include <string>

#include "platform/bgi/Graph.h"

namespace bench {

namespace {

host::PcSetup BenchSetup() {
  host::PcSetup setup;
  setup.machine.seed = 1;
  setup.adapter = bgi::AdapterConfig{bgi::AdapterKind::Svga, 1024};
  return setup;
}

}  // namespace

// pc_ is built before the body runs, so its library is already current when the driver is
// installed and the mode set. InitGraph gets a copy, which leaves the requested mode intact for
// the message.
BenchPc::BenchPc(int16_t mode) : pc_(BenchSetup()) {
  int16_t driver = InstallUserDriver("BGI256", nullptr);
  int16_t chosen = mode;
  InitGraph(driver, chosen, KALEIDROME_BENCH_DRIVER_DIR);
  if (const int16_t result = GraphResult(); result != grOk) {
    // KALEIDROME_BENCH_DRIVER_DIR must be a string literal, because it is joined to its neighbours
    // by literal concatenation.
    throw std::runtime_error("BGI256 mode " + std::to_string(mode) + " from " KALEIDROME_BENCH_DRIVER_DIR ": " +
                             GraphErrorMsg(result));
  }
}

}  // namespace bench
