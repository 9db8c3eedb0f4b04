// The PC's one UTF-8 decoder at the edges of each sequence length: the smallest and
// largest value of each, the overlong forms just below, the surrogate halves, the
// values past U+10FFFF, sequences cut short. A refused sequence gives nothing and
// moves on by one byte, so that the bytes after it are read again.
#include <gtest/gtest.h>

#include <optional>

#include "platform/dos/Utf8.h"

namespace {

struct DecodeCase {
  const char* bytes;
  std::optional<char32_t> codepoint;
  size_t advance;
};

const DecodeCase Cases[] = {
    {"\x7f", U'\x7f', 1},
    {"\xc2\x80", U'\x80', 2},
    {"\xc1\xbf", std::nullopt, 1},           // overlong U+007F
    {"\xc0\xaf", std::nullopt, 1},           // overlong "/"
    {"\xdf\xbf", U'\x7ff', 2},
    {"\xe0\x9f\xbf", std::nullopt, 1},       // overlong U+07FF
    {"\xe0\xa0\x80", U'\x800', 3},
    {"\xe0\x80\xaf", std::nullopt, 1},       // overlong "/"
    {"\xed\x9f\xbf", U'\xd7ff', 3},
    {"\xed\xa0\x80", std::nullopt, 1},       // U+D800
    {"\xed\xbf\xbf", std::nullopt, 1},       // U+DFFF
    {"\xee\x80\x80", U'\xe000', 3},
    {"\xef\xbf\xbf", U'\xffff', 3},
    {"\xf0\x8f\xbf\xbf", std::nullopt, 1},   // overlong U+FFFF
    {"\xf0\x90\x80\x80", U'\x10000', 4},
    {"\xf4\x8f\xbf\xbf", U'\x10ffff', 4},
    {"\xf4\x90\x80\x80", std::nullopt, 1},   // U+110000
    {"\xf7\xbf\xbf\xbf", std::nullopt, 1},   // U+1FFFFF
    {"\xe2\x82", std::nullopt, 1},           // cut short
    {"\x80", std::nullopt, 1},               // a stray continuation byte
};

TEST(Utf8Test, EachLengthAtItsEdges) {
  for (const DecodeCase& c : Cases) {
    const std::string_view text(c.bytes);
    size_t pos = 0;
    const std::optional<char32_t> got = dos::NextCodePoint(text, pos);
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(got, c.codepoint);
    EXPECT_EQ(pos, c.advance);
    EXPECT_EQ(dos::SingleCodePoint(text), c.advance == text.size() ? c.codepoint : std::nullopt);
  }
}

TEST(Utf8Test, EncodingThenDecodingGivesTheValueBack) {
  for (char32_t c : {U'\x0', U'\x7f', U'\x80', U'\x7ff', U'\x800', U'\xd7ff', U'\xe000', U'\xffff', U'\x10000',
                     U'\x10ffff'}) {
    std::string bytes;
    dos::AppendUtf8(bytes, c);
    EXPECT_EQ(dos::SingleCodePoint(bytes), c) << static_cast<uint32_t>(c);
  }
}

}  // namespace
