// A "BGI256.BGI" of every bad shape in the directory the demo starts in: each ends in
// the documented way, the graphics library's autodetection, without a message, and
// none blocks. A file that opens leads to the four attempts at the driver's modes
// first (they fail with the library's code for the file); one that is no regular file,
// or cannot be opened for reading and writing, leads straight to the autodetection.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "DemoRun.h"

namespace robustness {
namespace {

std::string Bgi256() { return ReadFile(KALEIDROME_BGI256_FILE); }

void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::string RandomBytes(size_t size) {
  std::mt19937 random(1995);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

struct DriverFileCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> make;
  std::optional<int> attemptCode;  // the code of the first attempt; none: no attempts
  bool asNobody = false;
};

void File(const ScratchDirectory& dir, const std::string& bytes, mode_t mode = 0666) {
  WriteFile(dir / "BGI256.BGI", bytes);
  ::chmod((dir / "BGI256.BGI").c_str(), mode);
}

std::function<void(const ScratchDirectory&)> Prefix(size_t length) {
  return [length](const ScratchDirectory& dir) { File(dir, Bgi256().substr(0, length)); };
}

const DriverFileCase Cases[] = {
    {"Empty", [](const ScratchDirectory& d) { File(d, ""); }, -4},
    // Cut short at each field of the header, in the first mode record and the checksum.
    {"CutInTheMagic", Prefix(5), -4},
    {"CutAfterTheMagic", Prefix(8), -4},
    {"CutAfterTheVersion", Prefix(10), -4},
    {"CutAfterTheModeCount", Prefix(12), -4},
    {"CutAfterTheLength", Prefix(16), -4},
    {"CutAfterTheName", Prefix(24), -4},
    {"CutInTheFirstMode", Prefix(31), -4},
    {"CutBeforeTheChecksum", Prefix(Bgi256().size() - 4), -4},
    {"CutInTheChecksum", Prefix(Bgi256().size() - 1), -4},
    {"LengthPastTheEnd",
     [](const ScratchDirectory& d) {
       std::string bytes = Bgi256();
       Put32(bytes, 12, static_cast<uint32_t>(bytes.size() + 160));
       File(d, bytes);
     },
     -4},
    {"EnormousModeCountInASmallFile",
     [](const ScratchDirectory& d) {
       std::string bytes = Bgi256();
       bytes[10] = bytes[11] = '\xff';
       File(d, bytes);
     },
     -4},
    {"EnormousModeTableThatAddsUp",
     [](const ScratchDirectory& d) {
       std::string bytes = Bgi256();
       bytes[10] = bytes[11] = '\xff';
       const uint32_t length = 24 + 16 * 65535 + 4;
       Put32(bytes, 12, length);
       bytes.resize(length);
       File(d, bytes);
     },
     -5},
    {"LargerThanTheLoaderTakes",
     [](const ScratchDirectory& d) {
       std::string bytes = Bgi256();
       bytes.resize(65536);
       File(d, bytes);
     },
     -5},
    {"RandomBytes", [](const ScratchDirectory& d) { File(d, RandomBytes(4000)); }, -4},
    {"Directory", [](const ScratchDirectory& d) { ::mkdir((d / "BGI256.BGI").c_str(), 0777); }, std::nullopt},
    {"Fifo", [](const ScratchDirectory& d) { ::mkfifo((d / "BGI256.BGI").c_str(), 0666); }, std::nullopt},
    {"LinkToADevice", [](const ScratchDirectory& d) { ::symlink("/dev/zero", (d / "BGI256.BGI").c_str()); },
     std::nullopt},
    {"LinkToATerminal", [](const ScratchDirectory& d) { ::symlink("/dev/tty", (d / "BGI256.BGI").c_str()); },
     std::nullopt},
    {"SymlinkLoop",
     [](const ScratchDirectory& d) {
       ::symlink("LOOP.BGI", (d / "BGI256.BGI").c_str());
       ::symlink("BGI256.BGI", (d / "LOOP.BGI").c_str());
     },
     std::nullopt},
    {"NoPermissionsAtAll", [](const ScratchDirectory& d) { File(d, Bgi256(), 0000); }, std::nullopt},
    {"ReadOnly", [](const ScratchDirectory& d) { File(d, Bgi256(), 0444); }, std::nullopt},
    {"WritableButUnreadable", [](const ScratchDirectory& d) { File(d, Bgi256(), 0622); }, std::nullopt, true},
};

class BadDriverFileTest : public testing::TestWithParam<DriverFileCase> {};

TEST_P(BadDriverFileTest, AutodetectionWithoutAMessage) {
  const DriverFileCase& c = GetParam();
  ScratchDirectory dir;
  c.make(dir);
  const DemoRun run = RunDemo(dir, {.directory = dir.Path(), .path = "/nonexistent", .asNobody = c.asNobody});
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(run.outcome.err, "");
  EXPECT_EQ(run.startCalls, c.attemptCode ? FailedAttemptsThenAutodetection(dir.Path() + "/", *c.attemptCode)
                                          : AutodetectionOnly());
  ASSERT_TRUE(run.dump.is_object()) << "no screen dump";
  EXPECT_EQ(run.dump["ended_by"], "exit");
  for (size_t row = 0; row < VgaSummaryRows().size(); ++row) {
    EXPECT_EQ(run.dump["text"]["rows"][row], VgaSummaryRows()[row]) << "row " << row + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BadDriverFileTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<DriverFileCase>& info) { return std::string(info.param.name); });

// The good file beside them, so that the cases above fail for the file's fault only.
TEST(GoodDriverFileTest, IsTakenAtItsFirstMode) {
  for (bool asNobody : {false, true}) {
    ScratchDirectory dir;
    File(dir, Bgi256());
    const DemoRun run = RunDemo(dir, {.directory = dir.Path(), .path = "/nonexistent", .asNobody = asNobody});
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(run.startCalls, (std::vector<std::string>{"InstallUserDriver \"BGI256\" -> 16",
                                                        "InitGraph 16 4 \"" + dir.Path() + "/\" -> 16 4 0"}));
    ASSERT_TRUE(run.dump.is_object());
    EXPECT_EQ(run.dump["text"]["rows"][3],
              std::string(24, ' ') + "│     Graphic Driver: 16      │" + std::string(25, ' '));
  }
}

}  // namespace
}  // namespace robustness
