// The font generator refuses, with a message naming the file, every source that would
// embed a wrong font, and then writes nothing: that is what fails the build.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "PsfBytes.h"

namespace {

// Runs the built font generator as a child process and judges it by exit status, printed text and
// the file it leaves. RunFontGen passes its arguments through the shell and returns a ToolResult,
// whose status stays -1 when the pipe cannot be opened or the child does not exit normally. The
// fixture makes a fresh directory for the output and the built sources and removes it afterwards.
// Argument order matters: the output path, then the 8x16 font, the 8x8 font and the 8x8 font that
// must have a Unicode table.
struct ToolResult {
  int status = -1;
  std::string output;
};

ToolResult RunFontGen(const std::vector<std::string>& args) {
  std::string command = KALEIDROME_FONTGEN;
  for (const std::string& arg : args) command += " '" + arg + "'";
  // popen with "r" captures standard output alone, so standard error is folded in to let the tests
  // match the refusal messages.
  command += " 2>&1";
  ToolResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // pclose returns a wait status, not an exit code, so a normal exit has to be unpacked before it
  // can be compared with 0 or 1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class FontGenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/fontgen-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
  }
  std::string dir;
  const std::string fonts = KALEIDROME_CONSOLE_FONTS_DIR;
};

TEST_F(FontGenTest, WritesTheTablesFromDebiansFonts) {
  const std::string out = dir + "/FontData.cpp";
  const ToolResult r = RunFontGen({out, fonts + "/default8x16.psf.gz", fonts + "/cp865-8x8.psf.gz",
                                   fonts + "/Uni2-VGA8.psf.gz"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.empty()) << r.output;
  EXPECT_GT(std::filesystem::file_size(out), 10000u);
  EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
}

TEST_F(FontGenTest, RefusesSourcesThatWouldEmbedAWrongFont) {
  // An 8x16 font whose table says glyph g is U+2500 + g: not CP437 order.
  const std::string unordered = Write("unordered.psf", psftest::Psf1(256, 16, psftest::Psf1Identity(256, 0x2500)));
  const std::string untabled = Write("untabled.psf", psftest::Psf1(256, 16));
  const std::string font16 = fonts + "/default8x16.psf.gz";
  const std::string font8 = fonts + "/cp865-8x8.psf.gz";
  const std::string unicode8 = fonts + "/Uni2-VGA8.psf.gz";
  const std::string missing = dir + "/missing.psf.gz";
  struct Case {
    std::vector<std::string> sources;
    std::string mentions;
  } cases[] = {
      {{missing, font8, unicode8}, missing},
      {{font16, missing, unicode8}, missing},
      {{font16, font8, missing}, missing},
      {{unordered, font8, unicode8}, unordered + ": glyph 01h is not U+263A"},
      {{untabled, font8, unicode8}, untabled + ": has no Unicode table"},
      {{font8, font8, unicode8}, font8 + ": expected an 8x16 font"},
      {{font16, font16, unicode8}, font16 + ": expected an 8x8 font"},
      {{font16, font8, font8}, font8 + ": has no Unicode table"},
  };
  const std::string out = dir + "/FontData.cpp";
  for (const Case& c : cases) {
    std::vector<std::string> args = {out};
    args.insert(args.end(), c.sources.begin(), c.sources.end());
    const ToolResult r = RunFontGen(args);
    // Exactly 1, not just nonzero: a crash gives -1 and a command the shell cannot find gives 127,
    // and neither counts as a refusal.
    EXPECT_EQ(r.status, 1) << c.mentions;
    EXPECT_NE(r.output.find("kfr_fontgen: " + c.mentions), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.mentions;
  }
}

}  // namespace
