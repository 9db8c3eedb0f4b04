// Saved run files: what is written reads back as the same run, and files that are
// cut, newer, edited wrongly or oversized are refused with a line that says why.
#include <gtest/gtest.h>

#include <fstream>

#include "ScratchDir.h"
#include "host/RunFile.h"

namespace {

using Kind = dos::PcKey::Kind;

// Builds one run that exercises the whole format, then checks that host::FormatRunFile and
// host::ParseRunFile are each other's inverse, both in memory and through a file on disk. The
// sample has several seeds, an end record and every byte value as a typed character: its 300
// characters go through 0 to 255 and start again. They end at 500 + 299 * 37 = 11563 ms, before
// the two keys at 20000 ms, so the times never go backwards. The remaining tests feed handwritten
// text to the parser, good and bad.
host::SavedRun SampleRun() {
  host::SavedRun run;
  run.seeds = {4521230, 4294967295u};
  run.adapter = "herc";
  run.videoMemoryKb = 512;
  run.mono = true;
  // The parts must agree with each other or the parser refuses the line: an end by signal needs a
  // status of 128 plus the signal, here 128 + 15 = 143.
  run.end = host::RunEnd{41625, dos::EndReason::Signal, 143};
  for (uint64_t i = 0; i < 300; ++i) run.keys.push_back({500 + i * 37, Kind::Char, static_cast<uint8_t>(i % 256)});
  run.keys.push_back({20000, Kind::Extended, 72});
  // Shares its time with the key before it, so reading back must keep the order of keys that
  // arrive at the same moment.
  run.keys.push_back({20000, Kind::Break, 3});
  return run;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(RunFileTest, WrittenRunsReadBackUnchanged) {
  host::SavedRun run = SampleRun();
  const std::string text = host::FormatRunFile(run);
  // Pins the first lines as text. The round trip alone would still pass if writer and parser
  // changed together, while files saved earlier could no longer be read.
  EXPECT_TRUE(text.starts_with("kaleidrome-run 1\nseed 4521230 4294967295\nadapter herc\n")) << text;
  const auto parsed = host::ParseRunFile(text);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.run, run);
  // Without an end line and without keys, as a run that saved nothing more.
  run.end.reset();
  run.keys.clear();
  // The end line and the keys may be missing, unlike the seed, adapter, video-memory and mono
  // lines, whose absence is an error.
  const auto bare = host::ParseRunFile(host::FormatRunFile(run));
  ASSERT_TRUE(bare.ok) << bare.error;
  EXPECT_EQ(bare.run, run);
}

TEST(RunFileTest, HandEditedFilesMayHaveCommentsBlankLinesAndCarriageReturns) {
  // A comment may stand even before the version line, the \r of each line is dropped, and extra
  // spaces around words do not matter. Several keys lines are allowed and form one script.
  const auto parsed = host::ParseRunFile(
      "# kept from last night\r\n\r\nkaleidrome-run 1\r\nseed 7\r\nkeys +500 Enter\r\n"
      "  adapter   svga\r\nvideo-memory 2048\r\nmono off\r\n# the clear\r\nkeys +40000 x Esc\r\n");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.run.seeds, std::vector<uint32_t>{7});
  EXPECT_EQ(parsed.run.videoMemoryKb, 2048);
  // The script's clock runs on from one keys line to the next: Enter comes at 500 ms, and +40000
  // on the second line leads to 40500. There is no wait between x and Esc, so they share that
  // time.
  const std::vector<dos::ScriptedKey> keys = {{500, Kind::Char, 13}, {40500, Kind::Char, 'x'}, {40500, Kind::Char, 27}};
  EXPECT_EQ(parsed.run.keys, keys);
}

TEST(RunFileTest, BadFilesAreRefusedWithTheReason) {
  const std::string head = "kaleidrome-run 1\nseed 1\nadapter svga\nvideo-memory 1024\n";
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "the file is empty: not a kaleidrome run file"},
      {"# only a note\n\n", "no 'kaleidrome-run' line: not a kaleidrome run file"},
      {"PK\x03\x04 binary", "line 1: not a kaleidrome run file"},
      {"kaleidrome-run 2\nseed 1\n", "line 1: run file version 2 is newer than this kaleidrome reads (1)"},
      {"kaleidrome-run 0\n", "line 1: not a kaleidrome run file"},
      {"kaleidrome-run 1\nseed 1\nadapter svga\n", "the run file has no 'video-memory' line: it is cut short or not complete"},
      {head, "the run file has no 'mono' line: it is cut short or not complete"},
      {head + "mono off\nspeed 2\n", "line 6: unknown directive 'speed'"},
      {head + "mono off\nseed 2\n", "line 6: 'seed' given twice"},
      {head + "mono maybe\n", "line 5: mono needs on or off"},
      {"kaleidrome-run 1\nseed 4294967296\n", "line 2: seed '4294967296' is not a number from 0 to 4294967295"},
      {"kaleidrome-run 1\nseed\n", "line 2: seed needs a value"},
      {"kaleidrome-run 1\nadapter xga\n", "line 2: adapter needs one of the adapter names"},
      {"kaleidrome-run 1\nvideo-memory 640\n", "line 2: video-memory needs 256, 512, 1024 or 2048"},
      {head + "mono off\nend 100 crashed 3\n", "line 6: end needs the clock, how the run ended and its exit status"},
      {head + "mono off\nend 100 exit 256\n", "line 6: end needs the clock, how the run ended and its exit status"},
      {head + "mono off\nend 99999999999999999999 exit 0\n",
       "line 6: end needs the clock, how the run ended and its exit status"},
      {head + "mono off\nend 100 signal 0\n", "line 6: end: a run ended by signal cannot have exit status 0 (a signal N gives 128 + N)"},
      {head + "mono off\nend 100 signal 128\n", "line 6: end: a run ended by signal cannot have exit status 128 (a signal N gives 128 + N)"},
      {head + "mono off\nend 100 stop-after 0\n", "line 6: end: a run ended by stop-after cannot have exit status 0 (it gives 124)"},
      {head + "mono off\nend 100 keys-ended 143\n", "line 6: end: a run ended by keys-ended cannot have exit status 143 (it gives 124)"},
      // The PC's clock ends where --stop-after's range does.
      {head + "mono off\nend 4294967295001 stop-after 124\n",
       "line 6: end 4294967295001 is past 4294967295000 ms, the end of the PC's clock"},
      // A key error names its own line of the script.
      {head + "mono off\nkeys +5 Enter\nkeys +5 Escape\n", "line 7: keys: unknown key or token 'Escape'"},
      {head + "mono off\nkeys " + Repeated("+4294967295 ", 600) + "\nkeys " + Repeated("+4294967295 ", 400) + "x +1 y\n",
       "line 7: keys: '+1' takes the script's clock past 4294967295000 ms, the end of the PC's clock"},
  };
  for (const Case& c : cases) {
    const auto parsed = host::ParseRunFile(c.text);
    EXPECT_FALSE(parsed.ok) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

TEST(RunFileTest, ReadingNamesThePathAndRefusesOversizedFiles) {
  const testsupport::ScratchDir scratch("run-file-test");
  const std::string path = scratch / "run-file-test.run";
  EXPECT_EQ(host::ReadRunFile(path + ".missing").error, path + ".missing: No such file or directory");
  {
    // The inner block closes the stream, so everything is on disk before the file is read back.
    std::ofstream out(path, std::ios::binary);
    out << host::FormatRunFile(SampleRun());
  }
  const auto good = host::ReadRunFile(path);
  ASSERT_TRUE(good.ok) << good.error;
  EXPECT_EQ(good.run, SampleRun());
  {
    // Opening for output empties the file first, so nothing of the good run is left in front of
    // the filler.
    std::ofstream out(path, std::ios::binary);
    const std::string line = "# " + std::string(1 << 20, 'x') + "\n";
    // Goes on while the total is not yet above RunFileMaxBytes, so the file ends up larger than
    // the limit whatever its value.
    for (uint64_t written = 0; written <= host::RunFileMaxBytes; written += line.size()) out << line;
  }
  // The filler is nothing but comment lines, which would otherwise be refused for having no
  // 'kaleidrome-run' line. The exact text proves that the size was the reason.
  EXPECT_EQ(host::ReadRunFile(path).error, path + ": larger than a run file can be (16 MB)");
}

}  // namespace
