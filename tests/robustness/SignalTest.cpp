// SIGTERM and SIGHUP at random moments of headless runs, on the real clock and on the
// virtual one (where the PC's hours pass in seconds and the outputs grow fast): every
// run ends with 128 + N, and leaves every output complete and valid: the dump says
// so, the trace is whole lines, the recording and the screenshot decode, and no
// temporary file is left. The moments are drawn from a seed printed with each run.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "Command.h"

namespace robustness {
namespace {

// Whole lines of "CLOCK OPERATION ARGS", the last one ended too.
std::string TraceFault(const std::string& trace) {
  if (trace.empty()) return "";
  if (trace.back() != '\n') return "the last line is cut";
  static const std::regex line(R"(\d+ [A-Z][A-Za-z]+( [^\n]*)?)");
  std::istringstream in(trace);
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    if (!std::regex_match(text, line)) return "line " + std::to_string(number) + ": " + text;
  }
  return "";
}

std::string GifFault(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::string("cannot open: ") + GifErrorString(error);
  const int slurped = DGifSlurp(gif);
  const std::string fault = slurped == GIF_OK ? (gif->ImageCount > 0 ? "" : "no frames")
                                              : std::string("cannot decode: ") + GifErrorString(gif->Error);
  DGifCloseFile(gif, &error);
  return fault;
}

std::string PngFault(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return image.message;
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return image.message;
  return "";
}

struct Moment {
  bool virtualClock;
  int signal;
  std::chrono::milliseconds after;  // after the handler is in place
  uint32_t seed;
};

TEST(SignalTest, AtRandomMomentsEveryOutputIsComplete) {
  const uint32_t testSeed = std::random_device{}();
  std::mt19937 random(testSeed);
  RecordProperty("seed", static_cast<int>(testSeed));
  for (int run = 0; run < 24; ++run) {
    const Moment m{run % 2 == 0, random() % 2 == 0 ? SIGTERM : SIGHUP,
                   std::chrono::milliseconds(random() % 900), static_cast<uint32_t>(random())};
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(testSeed) + ": " +
                 (m.virtualClock ? "virtual" : "real") + " clock, signal " + std::to_string(m.signal) + " after " +
                 std::to_string(m.after.count()) + " ms");
    ScratchDirectory dir;
    Child child({"--display=headless", m.virtualClock ? "--clock=virtual" : "--clock=real",
                 "--seed=" + std::to_string(m.seed), "--keys=+300 Enter +20000 P +4000 x", "--trace=trace.txt",
                 "--record=record.gif", "--screenshot=shot.png", "--dump-screen=dump.json"},
                {.directory = dir.Path()});
    ASSERT_TRUE(child.WaitUntilCatching(m.signal)) << "the command never took the signal over";
    std::this_thread::sleep_for(m.after);
    child.Signal(m.signal);
    const Outcome outcome = child.Wait();
    EXPECT_EQ(outcome.status, 128 + m.signal) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dump.json", "record.gif", "shot.png", "trace.txt"}));
    const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / "dump.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << "the dump is no JSON";
    EXPECT_EQ(dump["exit"], 128 + m.signal);
    EXPECT_EQ(dump["ended_by"], "signal");
    EXPECT_EQ(TraceFault(ReadFile(dir / "trace.txt")), "");
    EXPECT_EQ(GifFault(dir / "record.gif"), "");
    EXPECT_EQ(PngFault(dir / "shot.png"), "");
  }
}

}  // namespace
}  // namespace robustness
