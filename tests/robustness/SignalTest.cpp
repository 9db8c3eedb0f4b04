// SIGTERM and SIGHUP at random moments of headless runs, on the real clock and on the
// virtual one (where the PC's hours pass in seconds and the outputs grow fast): every
// run ends with 128 + N, and leaves every output complete and valid: the dump says
// so, the trace is whole lines, the recording and the screenshot decode, and no
// temporary file is left. The moments are drawn from a seed printed with each run.
// Every other signal whose default action ends the process ends the run the same way.
// Those that ask for a core dump keep their default action and leave no temporary file.
// SIGUSR1 asks for a screenshot: one sent as early as the program runs is kept for
// its handler, a storm of them is merged into a few screenshots a second, and each
// takes the first free name, replacing none.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <sys/resource.h>

#include <filesystem>
#include <functional>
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

void ExpectEndedBy(const ScratchDirectory& dir, const Outcome& outcome, int signal);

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
    ExpectEndedBy(dir, outcome, m.signal);
  }
}

// The outputs of a run ended by `signal`, complete.
void ExpectEndedBy(const ScratchDirectory& dir, const Outcome& outcome, int signal) {
  EXPECT_EQ(outcome.status, 128 + signal) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dump.json", "record.gif", "shot.png", "trace.txt"}));
  const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / "dump.json"), nullptr, false);
  ASSERT_TRUE(dump.is_object()) << "the dump is no JSON";
  EXPECT_EQ(dump["exit"], 128 + signal);
  EXPECT_EQ(dump["ended_by"], "signal");
  EXPECT_EQ(TraceFault(ReadFile(dir / "trace.txt")), "");
  EXPECT_EQ(GifFault(dir / "record.gif"), "");
  EXPECT_EQ(PngFault(dir / "shot.png"), "");
}

const std::vector<std::string> AllOutputs = {"--trace=trace.txt", "--record=record.gif", "--screenshot=shot.png",
                                             "--dump-screen=dump.json"};

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more = AllOutputs) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

class EndingSignalTest : public testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, EndsTheRunAsSigtermDoes) {
  const int signal = GetParam();
  ScratchDirectory dir;
  Child child(Args({"--display=headless", "--clock=real", "--seed=9", "--keys=+300 Enter"}), {.directory = dir.Path()});
  ASSERT_TRUE(child.WaitUntilCatching(signal)) << "the command never took signal " << signal << " over";
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  child.Signal(signal);
  const Outcome outcome = child.Wait(std::chrono::seconds(10));
  ExpectEndedBy(dir, outcome, signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         testing::Values(SIGINT, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                                         SIGSTKFLT, SIGRTMIN, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& info) {
                           const int n = info.param;
                           return n >= SIGRTMIN ? "RealTime" + std::to_string(n) : std::string(sigabbrev_np(n));
                         });

// The signals sent to ask for a core dump keep their default action, and leave no
// temporary output behind: the trace and the recording are being written under theirs.
class CoreSignalTest : public testing::TestWithParam<int> {
 protected:
  // No core file in the directory (the kernel's pattern may be a plain "core").
  void SetUp() override {
    ::getrlimit(RLIMIT_CORE, &core_);
    const rlimit none{0, core_.rlim_max};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  void TearDown() override { ::setrlimit(RLIMIT_CORE, &core_); }

 private:
  rlimit core_{};
};

TEST_P(CoreSignalTest, KeepsItsDefaultActionAndLeavesNoTemporaryFile) {
  const int signal = GetParam();
  ScratchDirectory dir;
  Child child(Args({"--display=headless", "--clock=real", "--seed=9", "--keys=+300 Enter"}), {.directory = dir.Path()});
  ASSERT_TRUE(child.WaitUntilCatching(SIGTERM));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  child.Signal(signal);
  const Outcome outcome = child.Wait(std::chrono::seconds(10));
  EXPECT_EQ(outcome.status, 1000 + signal) << outcome.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << "temporary files left";
}

INSTANTIATE_TEST_SUITE_P(Signals, CoreSignalTest, testing::Values(SIGQUIT, SIGTRAP, SIGSYS),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

constexpr unsigned long long Usr1Bit = 1ull << (SIGUSR1 - 1);

TEST(ScreenshotSignalTest, OneSentAsSoonAsTheProgramRunsIsTakenAndKillsNothing) {
  // Which side of the handler a request lands on is up to the scheduler: runs go on
  // until one came before it too.
  int beforeHandler = 0;
  for (int run = 0; run < 5 || (beforeHandler == 0 && run < 50); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ScratchDirectory dir;
    // A run that lasts until this test ends it, so that the request always comes while
    // the demo runs: on a busy machine the test may look only once the handler is in
    // place, and a short run could be over by the time the signal is sent.
    Child child({"--display=headless", "--clock=real", "--seed=4", "--keys=+100 Enter +60000 Esc",
                 "--screenshot=shot.png"},
                {.directory = dir.Path()});
    // The moment the program's own code holds SIGUSR1 back: before its handler, which
    // comes once the command line is read and the display chosen.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    unsigned long long blocked = 0;
    while ((blocked = child.SignalMask("SigBlk")) == 0 || !(blocked & Usr1Bit)) {
      if (child.SignalMask("SigCgt") & Usr1Bit) break;
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "SIGUSR1 was never held back";
    }
    if (!(child.SignalMask("SigCgt") & Usr1Bit)) ++beforeHandler;
    child.Signal(SIGUSR1);
    // The numbered screenshot appears (whole: it is renamed into place) while the run
    // goes on; the signal killed nothing.
    end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(dir / "shot-1.png") && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    child.Signal(SIGTERM);
    const Outcome outcome = child.Wait(std::chrono::seconds(10));
    EXPECT_EQ(outcome.status, 128 + SIGTERM) << outcome.err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"shot-1.png", "shot.png"}));
    EXPECT_EQ(PngFault(dir / "shot-1.png"), "");
  }
  EXPECT_GT(beforeHandler, 0) << "no signal came before the handler: the case was not tried";
}

// Where a SIGUSR1 screenshot goes: the first number not in use beside a regular
// --screenshot (none replaced), else kaleidrome-screenshot-N.png in the current
// directory; the run goes on and ends as SIGTERM ends it.
struct ShotNameCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> layOut;
  std::vector<std::string> options;
  std::string taken;                      // the file the request makes
  std::vector<std::string> names;         // the directory's at the end
  std::function<void(const ScratchDirectory&, SpawnOptions&)> spawn = nullptr;
};

const auto EarlierShot = [](const char* name) {
  return [name](const ScratchDirectory& d) { WriteFile(d / name, "earlier\n"); };
};

const ShotNameCase ShotNameCases[] = {
    {"AnEarlierShotBesideTheScreenshotIsKept", EarlierShot("shot-1.png"), {"--screenshot=shot.png"}, "shot-2.png",
     {"shot-1.png", "shot-2.png", "shot.png"}},
    {"AnEarlierShotOfTheDefaultNameIsKept", EarlierShot("kaleidrome-screenshot-1.png"), {},
     "kaleidrome-screenshot-2.png", {"kaleidrome-screenshot-1.png", "kaleidrome-screenshot-2.png"}},
    // Standard output has no "beside"; in a /dev of its own, so that no mistake lands in /dev.
    {"BesideDevStdoutIsTheCurrentDirectory", [](const ScratchDirectory&) {}, {"--screenshot=/dev/stdout"},
     "kaleidrome-screenshot-1.png", {"kaleidrome-screenshot-1.png", "out.png"},
     [](const ScratchDirectory& d, SpawnOptions& s) {
       s.stdoutPath = d / "out.png";
       s.privateDev = true;
     }},
    {"BesideDevFd1IsTheCurrentDirectory", [](const ScratchDirectory&) {}, {"--screenshot=/dev/fd/1"},
     "kaleidrome-screenshot-1.png", {"kaleidrome-screenshot-1.png", "out.png"},
     [](const ScratchDirectory& d, SpawnOptions& s) {
       s.stdoutPath = d / "out.png";
       s.privateDev = true;
     }},
    // Another user's symlink where the first shot would go, in a shared sticky directory.
    {"APlantedSymlinkIsPassedOver",
     [](const ScratchDirectory& d) {
       ::mkdir((d / "shared").c_str(), 01777);
       ::chmod((d / "shared").c_str(), 01777);
       WriteFile(d / "victim.png", "earlier\n");
       ::symlink("../victim.png", (d / "shared/shot-1.png").c_str());
       ::lchown((d / "shared/shot-1.png").c_str(), 65534, 65534);
     },
     {"--screenshot=shared/shot.png"}, "shared/shot-2.png", {"shared", "victim.png"}},
};

class ScreenshotNameTest : public testing::TestWithParam<ShotNameCase> {};

TEST_P(ScreenshotNameTest, TheFirstFreeNumberAndTheRunGoesOn) {
  const ShotNameCase& c = GetParam();
  ScratchDirectory dir;
  c.layOut(dir);
  SpawnOptions spawn{.directory = dir.Path()};
  if (c.spawn) c.spawn(dir, spawn);
  Child child(Args({"--display=headless", "--clock=real", "--seed=4", "--keys=+100 Enter"}, c.options), spawn);
  ASSERT_TRUE(child.WaitUntilCatching(SIGUSR1));
  child.Signal(SIGUSR1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(dir / c.taken) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child.Signal(SIGTERM);
  const Outcome outcome = child.Wait(std::chrono::seconds(10));
  EXPECT_EQ(outcome.status, 128 + SIGTERM) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(PngFault(dir / c.taken), "");
  EXPECT_EQ(dir.Names(), c.names);
  for (const std::string& earlier : {std::string("shot-1.png"), std::string("kaleidrome-screenshot-1.png"),
                                     std::string("victim.png")}) {
    if (std::filesystem::exists(dir / earlier) && earlier != c.taken) {
      EXPECT_EQ(ReadFile(dir / earlier), "earlier\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screenshots, ScreenshotNameTest, testing::ValuesIn(ShotNameCases),
                         [](const testing::TestParamInfo<ShotNameCase>& info) { return std::string(info.param.name); });

TEST(ScreenshotSignalTest, AStormIsMergedAndSigtermAfterItEndsPromptly) {
  ScratchDirectory dir;
  Child child({"--display=headless", "--clock=real", "--seed=4", "--keys=+300 Enter", "--screenshot=shot.png"},
              {.directory = dir.Path()});
  ASSERT_TRUE(child.WaitUntilCatching(SIGUSR1));
  const auto stormStart = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    child.Signal(SIGUSR1);
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
  }
  const auto storm = std::chrono::steady_clock::now() - stormStart;
  const auto sent = std::chrono::steady_clock::now();
  child.Signal(SIGTERM);
  const Outcome outcome = child.Wait(std::chrono::seconds(20));
  const auto ending = std::chrono::steady_clock::now() - sent;
  EXPECT_EQ(outcome.status, 128 + SIGTERM) << outcome.err;
  EXPECT_LT(ending, std::chrono::milliseconds(2000));  // a file per request would take seconds
  int shots = 0;
  for (const std::string& name : dir.Names()) {
    if (name.starts_with("shot-")) ++shots;
  }
  // At most one screenshot per quarter second of the storm, and the first at once.
  const long most = 2 + std::chrono::duration_cast<std::chrono::milliseconds>(storm).count() / 250;
  EXPECT_GE(shots, 1);
  EXPECT_LE(shots, most) << "the storm lasted " << std::chrono::duration_cast<std::chrono::milliseconds>(storm).count()
                         << " ms";
  EXPECT_EQ(PngFault(dir / "shot-1.png"), "");
}

}  // namespace
}  // namespace robustness
