// The library tests' PC.
#include "TestPc.h"

#include "platform/bgi/DriverImages.h"

namespace bgitest {

namespace {

// Lets the constructor build pc_ in its initialiser list from an adapter alone; the other settings
// keep their defaults.
host::PcSetup SetupWith(bgi::AdapterConfig adapter) {
  host::PcSetup setup;
  setup.adapter = adapter;
  return setup;
}

}  // namespace

// The trace is attached in the body, because trace_ is declared after pc_ and does not exist yet
// while pc_ is being built.
TestPc::TestPc(bgi::AdapterConfig adapter) : pc_(SetupWith(adapter)) { pc_.Library().SetTrace(&trace_); }

// Members die in reverse order, trace_ before pc_, so the library must let go of the stream first.
TestPc::~TestPc() { pc_.Library().SetTrace(nullptr); }

void TestPc::RegisterImages() {
  for (auto image : {CgaDriverImage, EgaVgaDriverImage, HercDriverImage, AttDriverImage, Pc3270DriverImage}) {
    // A failed ASSERT leaves only this function; the calling test records the failure and runs on.
    ASSERT_GE(RegisterBGIdriver(image()), 0);
  }
}

int16_t TestPc::Init(int16_t driver, int16_t mode, const std::string& path) {
  InitGraph(driver, mode, path);
  return GraphResult();
}

std::vector<std::string> TestPc::TakeTrace() {
  const std::string text = trace_.str().substr(traceRead_);
  // Only the read position moves; the stream keeps its whole text for RawTrace.
  traceRead_ = trace_.str().size();
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Each line loses everything up to its first space. A line without a space stays whole, as npos
  // + 1 wraps to 0.
  std::string line;
  while (std::getline(in, line)) lines.push_back(line.substr(line.find(' ') + 1));
  return lines;
}

namespace {

// Any other character gives -1, the value CompareRegion uses for a pixel off the screen.
int ColourOf(char c) {
  if (c == '.') return 0;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mask keeps the index inside the table, so colour 17 is drawn as '1'.
char CharOf(int colour) { return colour == 0 ? '.' : "0123456789ABCDEF"[colour & 15]; }

}  // namespace

// The loop runs on after the first difference, so that the message can show the whole region.
std::string CompareRegion(const dos::Video& video, int left, int top, const std::vector<std::string>& rows) {
  std::ostringstream out;
  std::string actual;
  bool differs = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
      const int got = (x >= 0 && y >= 0 && x < video.Width() && y < video.Height())
                          ? video.Pixels()[static_cast<size_t>(y) * static_cast<size_t>(video.Width()) + static_cast<size_t>(x)]
                          : -1;
      actual += got < 0 ? '?' : CharOf(got);
      if (!differs && got != ColourOf(rows[r][c])) {
        differs = true;
        out << "first difference at (" << x << ", " << y << "): expected " << ColourOf(rows[r][c]) << ", got " << got
            << "\n";
      }
    }
    actual += '\n';
  }
  if (!differs) return "";
  out << "actual region at (" << left << ", " << top << "):\n" << actual;
  return out.str();
}

int NonZeroOutside(const dos::Video& video, int left, int top, int width, int height) {
  int count = 0;
  for (int y = 0; y < video.Height(); ++y) {
    for (int x = 0; x < video.Width(); ++x) {
      // Right and bottom edges are exclusive: left 10 with width 11 covers x from 10 to 20.
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      if (!inside && video.Pixels()[static_cast<size_t>(y) * static_cast<size_t>(video.Width()) + static_cast<size_t>(x)] != 0) {
        ++count;
      }
    }
  }
  return count;
}

std::vector<uint8_t> ToVector(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace bgitest
