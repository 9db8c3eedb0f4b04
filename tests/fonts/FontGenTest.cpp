// The font generator refuses, with a message naming the file, every source that would
// embed a wrong font, and then writes nothing: that is what fails the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PsfBytes.h"
#include "ScratchDir.h"
#include "Spawn.h"

namespace {

struct ToolResult {
  int status = -1;
  std::string output;  // standard output and error, in order
};

ToolResult RunFontGen(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {KALEIDROME_FONTGEN};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::ChildOptions options;
  options.environment = testsupport::TestEnvironment();
  options.errorsToOutput = true;
  const testsupport::SpawnResult run = testsupport::Child(argv, options).Wait();
  // Killed by a signal is no exit status of the generator's own.
  return {run.status >= 1000 ? -1 : run.status, run.out};
}

class FontGenTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) { return scratch_.Write(name, bytes); }
  testsupport::ScratchDir scratch_{"fontgen-test"};
  const std::string dir = scratch_.Path();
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
