// A PC with its graphics library for the library's tests (on the headless host, as a
// headless run of the command has it), the five in-memory drivers at hand, the tests'
// scratch directory, and a comparison of framebuffer regions with hand-made pictures.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "host/headless/HeadlessPc.h"
#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"

namespace bgitest {

class TestPc {
 public:
  explicit TestPc(bgi::AdapterConfig adapter = {});
  ~TestPc();

  dos::Machine& Machine() { return pc_.Machine(); }
  dos::Video& Video() { return pc_.Machine().GetVideo(); }
  bgi::Library& Library() { return pc_.Library(); }
  // Registers the five in-memory drivers; all must be accepted.
  void RegisterImages();
  // InitGraph with `driver` and `mode`; returns GraphResult.
  int16_t Init(int16_t driver, int16_t mode, const std::string& path = "");
  // The trace lines written since the last call, without their clock.
  std::vector<std::string> TakeTrace();
  std::string RawTrace() const { return trace_.str(); }

 private:
  host::HeadlessPc pc_;
  std::ostringstream trace_;
  size_t traceRead_ = 0;
};

using testsupport::ScratchDir;

// Compares the framebuffer region whose top left corner is (left, top) with `rows`:
// '.' is colour 0, '0'-'9' and 'A'-'F' the colours 0-15. Empty when equal; else names
// the first differing pixel and shows the actual region.
std::string CompareRegion(const dos::Video& video, int left, int top, const std::vector<std::string>& rows);
// The number of pixels that are not 0 outside the region (left, top, width, height).
int NonZeroOutside(const dos::Video& video, int left, int top, int width, int height);

std::vector<uint8_t> ToVector(std::span<const uint8_t> bytes);

}  // namespace bgitest
