// The driver format: the images the build makes carry the standard mode tables; the
// reader accepts exactly the well-formed images and turns away every truncated,
// extended, corrupted or out-of-range one.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "TestPc.h"
#include "platform/bgi/DriverFormat.h"
#include "platform/bgi/DriverImages.h"

namespace bgitest {
namespace {

using bgi::DriverInfo;
using bgi::DriverMode;
using bgi::Hardware;
using bgi::PaletteKind;

// Checks driver images from both ends: those made by the build are parsed and compared with tables
// of expected modes, and a small image built here is damaged in many ways that the parser must
// refuse. SmallDriver supplies the starting point, BuildDriverImage turns it into bytes and
// ParseDriverImage reads them back. Since the checksum would catch any edit first, tests aimed at
// a single field call Reseal after the edit, so that the refusal has to come from the check of
// that field.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct StandardMode {
  const char* image;
  int driver, mode, width, height, colors;
};

// The standard drivers' modes, by the image that serves them.
const StandardMode StandardModes[] = {
    {"CGA", 1, 0, 320, 200, 4},     {"CGA", 1, 3, 320, 200, 4},     {"CGA", 1, 4, 640, 200, 2},
    {"CGA", 2, 0, 320, 200, 4},     {"CGA", 2, 4, 640, 200, 2},     {"CGA", 2, 5, 640, 480, 2},
    {"EGAVGA", 3, 0, 640, 200, 16}, {"EGAVGA", 3, 1, 640, 350, 16}, {"EGAVGA", 4, 0, 640, 200, 16},
    {"EGAVGA", 4, 1, 640, 350, 4},  {"EGAVGA", 5, 3, 640, 350, 2},  {"EGAVGA", 9, 0, 640, 200, 16},
    {"EGAVGA", 9, 1, 640, 350, 16}, {"EGAVGA", 9, 2, 640, 480, 16}, {"HERC", 7, 0, 720, 348, 2},
    {"ATT", 8, 0, 320, 200, 4},     {"ATT", 8, 4, 640, 200, 2},     {"ATT", 8, 5, 640, 400, 2},
    {"PC3270", 10, 0, 720, 350, 2},
};

// Parses the images in turn and goes by the name stored inside them. If none matches, the test is
// marked as failed and an info without modes is returned, so the caller can go on without a null
// check.
DriverInfo InMemory(const std::string& name) {
  for (auto image : {CgaDriverImage, EgaVgaDriverImage, HercDriverImage, AttDriverImage, Pc3270DriverImage}) {
    std::optional<DriverInfo> info = bgi::ParseDriverImage(image());
    if (info && info->name == name) return *info;
  }
  ADD_FAILURE() << "no in-memory image named " << name;
  return {};
}

TEST(DriverImagesTest, ServeTheStandardModes) {
  for (const StandardMode& m : StandardModes) {
    const DriverInfo info = InMemory(m.image);
    const DriverMode* mode = info.FindMode(m.driver, m.mode);
    ASSERT_NE(mode, nullptr) << m.image << " driver " << m.driver << " mode " << m.mode;
    EXPECT_EQ(mode->width, m.width) << m.image << " " << m.driver << "/" << m.mode;
    EXPECT_EQ(mode->height, m.height) << m.image << " " << m.driver << "/" << m.mode;
    EXPECT_EQ(mode->colors, m.colors) << m.image << " " << m.driver << "/" << m.mode;
  }
  // Mode numbers outside the tables are not served.
  EXPECT_EQ(InMemory("CGA").FindMode(1, 5), nullptr);
  // The VGA modes end at 2, and driver 5 has mode 3 alone, so its mode 0 is refused although other
  // drivers have one.
  EXPECT_EQ(InMemory("EGAVGA").FindMode(9, 3), nullptr);
  EXPECT_EQ(InMemory("EGAVGA").FindMode(5, 0), nullptr);
}

TEST(DriverImagesTest, Bgi256FileHasFivePackedModes) {
  const std::optional<DriverInfo> info = bgi::ParseDriverImage(ReadFile(KALEIDROME_BGI256_FILE));
  ASSERT_TRUE(info) << KALEIDROME_BGI256_FILE;
  EXPECT_EQ(info->name, "BGI256");
  const int sizes[5][2] = {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
  ASSERT_EQ(info->modes.size(), 5u);
  for (int m = 0; m < 5; ++m) {
    const DriverMode* mode = info->FindMode(16, m);  // whatever number it is installed under
    ASSERT_NE(mode, nullptr) << m;
    EXPECT_EQ(mode->width, sizes[m][0]);
    EXPECT_EQ(mode->height, sizes[m][1]);
    EXPECT_EQ(mode->colors, 256);
    EXPECT_EQ(mode->hardware, Hardware::Svga);
    // One byte holds one pixel in 256 colours, so the largest mode needs 1024 x 768 = 786432
    // bytes.
    EXPECT_EQ(mode->memoryBytes, static_cast<uint32_t>(sizes[m][0] * sizes[m][1]));
  }
}

// Two modes at opposite ends of the ranges: a tiny one with 11 x 7 = 77 bytes, and one with the
// greatest width, height and memory, 4096 x 4096 being 16 MB. Offsets in the tests below depend on
// this layout and on the six-letter name.
DriverInfo SmallDriver() {
  DriverInfo info{"TEST_1", {}};
  info.modes.push_back({0, 0, 11, 7, 16, PaletteKind::Standard16, Hardware::Vga, 0x12, 77});
  info.modes.push_back({9, 3, 4096, 4096, 256, PaletteKind::Vga256, Hardware::Svga, 0x13, bgi::MaxModeMemory});
  return info;
}

// Puts a fresh checksum at the end, so that a test reaches the field checks.
void Reseal(std::vector<uint8_t>& image) {
  // The checksum covers everything but its own four bytes at the end.
  const uint32_t crc = bgi::DriverChecksum(std::span<const uint8_t>(image).first(image.size() - 4));
  // Stored with the lowest byte first.
  for (int i = 0; i < 4; ++i) image[image.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
}

TEST(DriverFormatTest, RoundTrips) {
  const std::vector<uint8_t> image = bgi::BuildDriverImage(SmallDriver());
  // A header of 24 bytes, two records of 16 and a checksum of 4 make 60 bytes.
  ASSERT_EQ(image.size(), bgi::DriverHeaderBytes + 2 * bgi::DriverModeBytes + bgi::DriverChecksumBytes);
  const std::optional<DriverInfo> back = bgi::ParseDriverImage(image);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, SmallDriver());
}

// The builder keeps to the reader's rules and answers a bad description with an empty vector, so
// it gives out no image that could not be parsed.
TEST(DriverFormatTest, BuildRefusesWhatCouldNotBeRead) {
  // In turn: empty, nine characters where eight fit, lower case, and a character that is not
  // allowed. The underscore and digit of TEST_1 are accepted.
  for (const char* name : {"", "NINECHARS", "lower", "A-B"}) {
    DriverInfo info = SmallDriver();
    info.name = name;
    EXPECT_TRUE(bgi::BuildDriverImage(info).empty()) << name;
  }
  DriverInfo badColours = SmallDriver();
  badColours.modes[0].colors = 3;
  EXPECT_TRUE(bgi::BuildDriverImage(badColours).empty());
  EXPECT_TRUE(bgi::BuildDriverImage(DriverInfo{"EMPTY", {}}).empty());
}

TEST(DriverFormatTest, RejectsEveryTruncationAndExtension) {
  const std::vector<uint8_t> image = bgi::BuildDriverImage(SmallDriver());
  // Runs from the empty span up to one byte short of the whole image.
  for (size_t length = 0; length < image.size(); ++length) {
    EXPECT_FALSE(bgi::ParseDriverImage(std::span<const uint8_t>(image).first(length))) << "length " << length;
  }
  std::vector<uint8_t> longer = image;
  longer.push_back(0);
  EXPECT_FALSE(bgi::ParseDriverImage(longer));
}

TEST(DriverFormatTest, ChecksumCatchesEveryFlippedBit) {
  const std::vector<uint8_t> image = bgi::BuildDriverImage(SmallDriver());
  // Goes through all 60 x 8 = 480 single-bit changes, those in the stored checksum included.
  for (size_t at = 0; at < image.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> bad = image;
      bad[at] ^= static_cast<uint8_t>(1 << bit);
      ASSERT_FALSE(bgi::ParseDriverImage(bad)) << "byte " << at << " bit " << bit;
    }
  }
}

// Offsets within the image of SmallDriver: header fields, then mode 0's record at 24.
struct FieldCase {
  const char* name;
  size_t at;
  // Written over the image from `at` on; numbers of more than one byte have the low byte first, so
  // {0x01, 0x10} is 0x1001 = 4097.
  std::vector<uint8_t> bytes;
};

TEST(DriverFormatTest, RejectsFieldsOutOfRange) {
  // Some values are wrong only next to others. A count of 1 would need 24 + 16 + 4 = 44 bytes, not
  // 60; a total of 0x40 is 64. Palette code 0 does not go with the 16 colours of mode 0. The name
  // takes bytes 16 to 23, so the X at 23 stands after its closing zero.
  const FieldCase cases[] = {
      {"magic", 0, {'X'}},
      {"version 2", 8, {2, 0}},
      {"version 0", 8, {0, 0}},
      {"mode count 0", 10, {0, 0}},
      {"mode count 1 against the length", 10, {1, 0}},
      {"total length", 12, {0x40, 0, 0, 0}},
      {"name lower case", 16, {'t'}},
      {"name empty", 16, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"name padding not zero", 22, {0, 'X'}},
      {"driver 11", 24, {11}},
      {"width 0", 26, {0, 0}},
      {"width 4097", 26, {0x01, 0x10}},
      {"height 0", 28, {0, 0}},
      {"colours 3", 30, {3, 0}},
      {"colours 512", 30, {0, 2}},
      {"palette code 7", 32, {7}},
      {"palette for 2 colours", 32, {0}},
      {"hardware 0", 33, {0}},
      {"hardware 11", 33, {11}},
      {"reserved byte", 35, {1}},
      {"memory 0", 36, {0, 0, 0, 0}},
      {"memory above 16 MB", 36, {1, 0, 0, 1}},
      {"duplicate mode", 40, {0, 0}},  // mode 1 becomes driver 0 mode 0, like mode 0
  };
  const std::vector<uint8_t> image = bgi::BuildDriverImage(SmallDriver());
  for (const FieldCase& c : cases) {
    std::vector<uint8_t> bad = image;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.at));
    // Without this every case would fail on the checksum, and the field checks would go untested.
    Reseal(bad);
    EXPECT_FALSE(bgi::ParseDriverImage(bad)) << c.name;
  }
  // The same edits with the checksum recomputed but the original values put back pass.
  std::vector<uint8_t> same = image;
  Reseal(same);
  EXPECT_TRUE(bgi::ParseDriverImage(same));
}

TEST(DriverFormatTest, RejectsTooManyModes) {
  DriverInfo info{"MANY", {}};
  for (int m = 0; m < 33; ++m) {
    info.modes.push_back({0, static_cast<uint8_t>(m), 8, 8, 2, PaletteKind::BlackWhite, Hardware::Cga, 4, 8});
  }
  EXPECT_TRUE(bgi::BuildDriverImage(info).empty());
  // Takes the count from 33 to 32, the most an image may hold, so the pair of checks pins the
  // limit from both sides.
  info.modes.pop_back();
  EXPECT_FALSE(bgi::BuildDriverImage(info).empty());
}

TEST(DriverFormatTest, RandomBytesAreNeverADriver) {
  std::mt19937 random(12345);
  const std::vector<uint8_t> valid = bgi::BuildDriverImage(SmallDriver());
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 199; an odd round that draws fewer bytes than the valid image has
    // stays wholly random.
    std::vector<uint8_t> bytes(random() % 200);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Half of them with a good magic, version, count and length, to get past the header.
    if (round % 2 == 1 && bytes.size() >= valid.size()) {
      // The copied header states the valid image's length, so the bytes are cut to that length to
      // agree with it.
      bytes.resize(valid.size());
      // Stops at 16, where the name begins: the name and the mode records stay random.
      std::copy(valid.begin(), valid.begin() + 16, bytes.begin());
      Reseal(bytes);
    }
    const std::optional<DriverInfo> info = bgi::ParseDriverImage(bytes);
    if (info) {
      // Possible only if the random fields happen to be in range: then it reads back the same.
      EXPECT_EQ(bgi::BuildDriverImage(*info), bytes);
    }
  }
}

}  // namespace
}  // namespace bgitest
