// What the key decoder's fuzzer found, kept as cases: input that crashed libtermkey or
// made it read garbage, and keys that came out wrong when a read ended inside them.
// Each case gives the terminal's reads one by one, then flushes, as the display does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/KeyTable.h"
#include "host/terminal/KeyDecoder.h"

namespace {

using host::PcKey;

PcKey Char(char c) { return {PcKey::Kind::Char, static_cast<uint8_t>(c)}; }
PcKey Extended(uint8_t scanCode) { return {PcKey::Kind::Extended, scanCode}; }

std::string Show(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) {
    text += key.kind == PcKey::Kind::Extended ? "0+" : "";
    text += std::to_string(key.code) + " ";
  }
  return text;
}

struct Finding {
  const char* name;
  const char* term;
  std::vector<std::string> reads;
  std::vector<PcKey> keys;
};

const Finding Findings[] = {
    // Crashes: an intermediate byte made libtermkey index its key table out of bounds.
    {"IntermediateByte", "xterm-256color", {"\x1b[#;2Qx"}, {Char('x')}},
    {"IntermediateAfterInitialByte", "xterm-256color", {"\x1b[?#Ax"}, {Char('x')}},
    {"EightBitIntroducer", "xterm-256color", {"x\x9b Ay"}, {Char('x'), Char('y')}},
    {"EscEscIntroducer", "xterm-256color", {"\x1b\x1b[ Ax"}, {Extended(45)}},  // the first ESC and x: Alt+X
    {"ShiftedRxvtKeyThenALetter", "rxvt-unicode", {"\x1b[1$", "A", "x"}, {Char('A'), Char('x')}},
    // Garbage: keys made of whatever lay on libtermkey's stack.
    {"InitialByteBeforeALetter", "xterm-256color", {"\x1b[<0;Dx"}, {Char('x')}},
    {"TildeWithoutAField", "xterm-256color", {"\x1b[~x"}, {Char('x')}},
    {"OtherKeysWithoutTheirCode", "xterm-256color", {"\x1b[27~x"}, {Char('x')}},
    {"SeventeenFields", "xterm-256color", {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18Ax"}, {Char('x')}},
    // A read that ended inside a key.
    {"LinuxF1CutAfterItsStart", "linux", {"\x1b[[", "A"}, {Extended(59)}},
    {"LinuxF1ByteByByte", "linux", {"\x1b", "[", "[", "A"}, {Extended(59)}},
    {"LinuxF1AfterAnEscOfItsOwn", "linux", {"\x1b[[", "\x1b", "[[A"}, {Extended(59)}},
    {"XtermUpByteByByte", "xterm-256color", {"\x1b", "[", "1", ";", "2", "A"}, {Extended(72)}},
};

class KeyDecoderFindingsTest : public testing::TestWithParam<Finding> {};

TEST_P(KeyDecoderFindingsTest, GivesTheRightKeys) {
  const Finding& finding = GetParam();
  host::terminal::KeyDecoder decoder(finding.term);
  std::vector<PcKey> keys;
  for (const std::string& read : finding.reads) decoder.Decode(read, keys);
  decoder.Flush(keys);
  EXPECT_EQ(Show(keys), Show(finding.keys));
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, KeyDecoderFindingsTest, testing::ValuesIn(Findings),
                         [](const testing::TestParamInfo<Finding>& info) { return std::string(info.param.name); });

TEST(KeyDecoderFindings, AFullBufferLosesNoneOfTheRead) {
  // An unended control string fills libtermkey's buffer; what follows it must still be
  // decoded, whether it comes in one read or byte by byte.
  const std::string input = "\x90\x90" + std::string(254, 'a') + "b\r";
  std::vector<PcKey> whole, bytewise;
  {
    host::terminal::KeyDecoder decoder("xterm-256color");
    decoder.Decode(input, whole);
    decoder.Flush(whole);
  }
  {
    host::terminal::KeyDecoder decoder("xterm-256color");
    for (char c : input) decoder.Decode(std::string(1, c), bytewise);
    decoder.Flush(bytewise);
  }
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.back(), Char('\r'));
  EXPECT_EQ(Show(bytewise), Show(whole));
}

}  // namespace
