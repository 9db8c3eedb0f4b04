// The headless PC of the tests and benchmarks.
#include "host/headless/HeadlessPc.h"

#include "host/Frontends.h"

namespace host {

HeadlessHost::HeadlessHost()
    : display_(HeadlessFrontendEntry().make({}, {})), host_(std::make_unique<RunHost>(*display_, true)) {}

HeadlessHost::~HeadlessHost() = default;

HeadlessPc::HeadlessPc(const PcSetup& setup)
    : display_(HeadlessFrontendEntry().make({}, {})), run_(std::make_unique<PcRun>(setup, *display_)) {}

HeadlessPc::~HeadlessPc() = default;

}  // namespace host
