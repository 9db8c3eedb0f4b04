// Driver files read from the driver path: every kind of bad file gives its documented
// code, in the driver variable and in GraphResult, and none of them blocks or crashes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <random>

#include "TestPc.h"
#include "platform/bgi/DriverFile.h"
#include "platform/bgi/DriverImages.h"

namespace bgitest {
namespace {

namespace fs = std::filesystem;

// An unreadable file gives an empty vector here, not an error, because the stream iterators are
// then equal from the start. The truncated case subtracts 5 from the unsigned size, so it relies
// on the real driver file being there.
std::vector<uint8_t> Bgi256Bytes() {
  std::ifstream in(KALEIDROME_BGI256_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The seed is fixed, so every run writes the same bytes, and a longer request starts with the
// bytes of a shorter one. The largest loadable file and the oversized one therefore differ by a
// single last byte.
std::vector<uint8_t> RandomBytes(size_t size) {
  std::mt19937 random(99);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

struct FileCase {
  const char* name;
  // Lays out "BGI256.BGI" (or not) in the directory.
  void (*make)(const ScratchDir& dir);
  // Expected from GraphResult and, unless it is grOk, in the driver variable too.
  int16_t code;
};

// The size limit is tested from both sides: random bytes of exactly MaxDriverFileBytes are read
// and refused for their content, while one byte more is refused for size. A directory, a FIFO or a
// link to a device counts as no file at all.
const FileCase FileCases[] = {
    {"Missing", [](const ScratchDir&) {}, grFileNotFound},
    {"Empty", [](const ScratchDir& d) { d.Write("BGI256.BGI", ""); }, grInvalidDriver},
    {"Truncated",
     [](const ScratchDir& d) {
       std::vector<uint8_t> bytes = Bgi256Bytes();
       bytes.resize(bytes.size() - 5);
       d.Write("BGI256.BGI", bytes);
     },
     grInvalidDriver},
    {"TrailingByte",
     [](const ScratchDir& d) {
       std::vector<uint8_t> bytes = Bgi256Bytes();
       // One byte past the end is enough for refusal, so the length has to match exactly.
       bytes.push_back(0);
       d.Write("BGI256.BGI", bytes);
     },
     grInvalidDriver},
    {"AnotherDriversImage", [](const ScratchDir& d) { d.Write("BGI256.BGI", ToVector(EgaVgaDriverImage())); },
     grInvalidDriver},
    {"RandomBytes", [](const ScratchDir& d) { d.Write("BGI256.BGI", RandomBytes(700)); }, grInvalidDriver},
    {"LargestLoadable",
     [](const ScratchDir& d) { d.Write("BGI256.BGI", RandomBytes(bgi::MaxDriverFileBytes)); },
     grInvalidDriver},
    {"Oversized",
     [](const ScratchDir& d) { d.Write("BGI256.BGI", RandomBytes(bgi::MaxDriverFileBytes + 1)); },
     grNoLoadMem},
    {"ValidDriverPaddedToOversize",
     [](const ScratchDir& d) {
       std::vector<uint8_t> bytes = Bgi256Bytes();
       // The added bytes are zeros and the driver at the front stays intact, so this case shows
       // that size is judged ahead of content.
       bytes.resize(1 << 20);
       d.Write("BGI256.BGI", bytes);
     },
     grNoLoadMem},
    {"Directory", [](const ScratchDir& d) { fs::create_directory(d / "BGI256.BGI"); }, grFileNotFound},
    {"Fifo", [](const ScratchDir& d) { ASSERT_EQ(mkfifo((d / "BGI256.BGI").c_str(), 0644), 0); },
     grFileNotFound},
    {"DeviceThroughSymlink",
     [](const ScratchDir& d) { fs::create_symlink("/dev/zero", d / "BGI256.BGI"); }, grFileNotFound},
    {"DanglingSymlink",
     [](const ScratchDir& d) { fs::create_symlink(d / "nothing", d / "BGI256.BGI"); },
     grFileNotFound},
    {"Valid", [](const ScratchDir& d) { d.Write("BGI256.BGI", Bgi256Bytes()); }, grOk},
};

class DriverFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(DriverFileTest, GivesItsCodeWithoutBlocking) {
  const FileCase& c = GetParam();
  ScratchDir dir;
  c.make(dir);
  TestPc pc;
  const int16_t installed = InstallUserDriver("BGI256", nullptr);
  int16_t driver = installed, mode = 2;
  // A hung open or read fails the test instead of hanging it.
  auto attempt = std::async(std::launch::async, [&] { InitGraph(driver, mode, dir.Path()); });
  // Ten seconds is only a limit for a hang; a normal attempt goes on as soon as it is ready.
  if (attempt.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Give a blocked FIFO reader a writer so that the thread can finish.
    const int writer = ::open((dir / "BGI256.BGI").c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    // The thread holds references to driver, mode and dir, so it must end before FAIL leaves the
    // function.
    attempt.wait();
    FAIL() << "InitGraph blocked on " << c.name;
  }
  // Reading the status clears it, so it is kept for the code check and the message check.
  const int16_t result = GraphResult();
  EXPECT_EQ(result, c.code);
  if (c.code == grOk) {
    EXPECT_EQ(driver, installed);
    EXPECT_TRUE(pc.Video().Graphics());
  } else {
    EXPECT_EQ(driver, c.code) << "the code is left in the driver variable";
    EXPECT_FALSE(pc.Video().Graphics());
  }
  // The two file errors name the file in their text; the memory error does not. A new code in
  // FileCases needs an entry here, or at() throws.
  const std::map<int16_t, std::string> texts = {{grOk, "No error"},
                                                {grFileNotFound, "Device driver file not found (BGI256.BGI)"},
                                                {grInvalidDriver, "Invalid device driver file (BGI256.BGI)"},
                                                {grNoLoadMem, "Not enough memory to load driver"}};
  EXPECT_EQ(GraphErrorMsg(result), texts.at(c.code));
}

INSTANTIATE_TEST_SUITE_P(Files, DriverFileTest, testing::ValuesIn(FileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// A slash is added only when the directory is neither empty nor already ends in one.
TEST(DriverPathTest, DirectoryIsJoinedWithASlash) {
  EXPECT_EQ(bgi::DriverFilePath("", "A.BGI"), "A.BGI");
  EXPECT_EQ(bgi::DriverFilePath("/x/y", "A.BGI"), "/x/y/A.BGI");
  EXPECT_EQ(bgi::DriverFilePath("/x/y/", "A.BGI"), "/x/y/A.BGI");
  EXPECT_EQ(bgi::DriverFilePath("/", "A.BGI"), "/A.BGI");
}

TEST(DriverPathTest, EmptyPathIsTheCurrentDirectory) {
  ScratchDir dir;
  dir.Write("BGI256.BGI", Bgi256Bytes());
  const fs::path saved = fs::current_path();
  fs::current_path(dir.Path());
  TestPc pc;
  int16_t driver = InstallUserDriver("BGI256", nullptr), mode = 0;
  InitGraph(driver, mode, "");
  const int16_t result = GraphResult();
  // The old directory is restored before dir goes out of scope and before anything is checked, so
  // a failed expectation cannot leave later tests elsewhere.
  fs::current_path(saved);
  EXPECT_EQ(result, grOk);
  EXPECT_EQ(pc.Video().Width(), 320);
}

TEST(DriverPathTest, FailedAttemptsPassTheirCodeOn) {
  // As the demo does it: the driver variable is not set again between the attempts.
  ScratchDir dir;
  dir.Write("BGI256.BGI", "");
  TestPc pc;
  int16_t driver = InstallUserDriver("BGI256", nullptr);
  for (int16_t mode = 4; mode >= 1; --mode) {
    // InitGraph takes the mode by reference, so it gets a copy and the loop counter stays its own.
    int16_t m = mode;
    InitGraph(driver, m, dir.Path());
    EXPECT_EQ(GraphResult(), grInvalidDriver) << mode;
    // From the second round on, the driver goes in as this error code instead of the installed
    // number, and the same code comes out. The message after the loop still names BGI256.BGI.
    EXPECT_EQ(driver, grInvalidDriver) << mode;
  }
  EXPECT_EQ(GraphErrorMsg(driver), "Invalid device driver file (BGI256.BGI)");
}

}  // namespace
}  // namespace bgitest
