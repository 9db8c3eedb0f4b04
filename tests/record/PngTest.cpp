// Screenshots: indexed PNGs that decode to the same indices and palette, and failed
// writes that leave no file behind.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "RecordTestSupport.h"
#include "host/record/Picture.h"

namespace {

using recordtest::FirstDifference;

// Each index is taken modulo `colors`, so it always falls inside the palette built below; `colors`
// must be 1 to 256, since zero would divide by zero and larger indices would not fit a byte. With
// 3 colours, x 2, y 1 gives (6 + 5 + 2) % 3 = 1.
host::record::IndexedImage Pattern(int width, int height, int colors) {
  host::record::IndexedImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.push_back(static_cast<uint8_t>((x * 3 + y * 5 + x * y) % colors));
  }
  for (int i = 0; i < colors; ++i) {
    // Red alone makes the entries distinct, so a swapped or shifted palette shows up; blue wraps
    // past 255, entry 37 giving 259 - 256 = 3.
    image.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  }
  return image;
}

// googletest builds a new fixture for each test, so each starts with an empty `dir` and the names
// listed are its own.
class PngTest : public recordtest::ScratchDir {};

TEST_F(PngTest, RoundTripKeepsIndicesAndPalette) {
  // The depth expected is the smallest of 1, 2, 4 and 8 bits that holds the colours. Odd widths
  // leave a part-filled last byte in a row: 13 pixels at 1 bit take two bytes, 3 bits unused.
  struct Case {
    int width, height, colors, bitDepth;
  } cases[] = {{13, 7, 2, 1}, {9, 11, 3, 2}, {640, 350, 16, 4}, {17, 3, 256, 8}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    const host::record::IndexedImage image = Pattern(c.width, c.height, c.colors);
    const std::string path = dir + "/shot.png";
    std::string error;
    ASSERT_TRUE(host::record::WritePng(image, path, error)) << error;
    recordtest::DecodedPng png;
    ASSERT_TRUE(recordtest::ReadPng(path, png)) << c.colors;
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, c.bitDepth) << c.colors;
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.palette, image.palette) << c.colors;
    EXPECT_EQ(FirstDifference(png.pixels, image.pixels, c.width), "") << c.colors;
    // Hidden names are listed too, so a temporary file left by the writer would fail this. From
    // the second case on, the write also replaces the previous picture.
    EXPECT_EQ(Entries(), std::vector<std::string>{"shot.png"});
  }
}

TEST_F(PngTest, TheTextScreenAsAScreenshot) {
  dos::Video video;
  video.Cell(5, 3) = {'Q', 0x5E};
  const host::record::IndexedImage image = host::record::RenderScreen(video);
  std::string error;
  ASSERT_TRUE(host::record::WritePng(image, dir + "/text.png", error)) << error;
  recordtest::DecodedPng png;
  ASSERT_TRUE(recordtest::ReadPng(dir + "/text.png", png));
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  // The cell uses only colours 14 and 5, yet all 16 entries must be stored, the unused ones
  // included.
  EXPECT_EQ(png.palette.size(), 16u);
  EXPECT_EQ(FirstDifference(png.pixels, image.pixels, 640), "");
}

TEST_F(PngTest, IndicesPastThePaletteShowBlack) {
  host::record::IndexedImage image = Pattern(5, 3, 2);
  // Pixel 7 of a 5 wide picture is x 2, y 1; its index 5 lies past the two palette entries.
  image.pixels[7] = 5;
  std::string error;
  ASSERT_TRUE(host::record::WritePng(image, dir + "/odd.png", error)) << error;
  recordtest::DecodedPng png;
  ASSERT_TRUE(recordtest::ReadPng(dir + "/odd.png", png));
  // The palette grows to the highest index plus one, 5 + 1 = 6. The assertion stops the test
  // before entry 5 is read from a shorter one.
  ASSERT_EQ(png.palette.size(), 6u);
  EXPECT_EQ(png.palette[5], (dos::Rgb{0, 0, 0}));
  EXPECT_EQ(png.palette[1], image.palette[1]);
  EXPECT_EQ(FirstDifference(png.pixels, image.pixels, 5), "");
}

TEST_F(PngTest, ReplacesAnExistingFileWhole) {
  const std::string path = dir + "/shot.png";
  std::FILE* old = std::fopen(path.c_str(), "w");
  std::fputs("an old, longer file that the screenshot replaces entirely ......................", old);
  std::fclose(old);
  const host::record::IndexedImage image = Pattern(3, 2, 2);
  std::string error;
  ASSERT_TRUE(host::record::WritePng(image, path, error)) << error;
  recordtest::DecodedPng png;
  ASSERT_TRUE(recordtest::ReadPng(path, png));
  EXPECT_EQ(png.pixels, image.pixels);
  EXPECT_EQ(Entries(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngTest, FailedWritesGiveOneLineAndLeaveNoFile) {
  // Big enough that its compressed file passes the 1000 byte limit set further down.
  const host::record::IndexedImage image = Pattern(640, 400, 16);
  std::string error;
  // No such directory.
  EXPECT_FALSE(host::record::WritePng(image, dir + "/missing/shot.png", error));
  EXPECT_EQ(error, "cannot write '" + dir + "/missing/shot.png': No such file or directory");
  // A directory in the way.
  std::filesystem::create_directory(dir + "/taken.png");
  EXPECT_FALSE(host::record::WritePng(image, dir + "/taken.png", error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  // A device that is always full: written in place, so nothing is created anywhere.
  EXPECT_FALSE(host::record::WritePng(image, "/dev/full", error));
  EXPECT_EQ(error, "cannot write '/dev/full': No space left on device");
  // A file system that refuses the file part way.
  {
    // The limit holds for the whole process, so the scope ends it right after this write. It also
    // ignores SIGXFSZ, which would otherwise kill the test instead of letting the write fail.
    recordtest::FileSizeLimit limit(1000);
    EXPECT_FALSE(host::record::WritePng(image, dir + "/big.png", error));
  }
  EXPECT_EQ(error, "cannot write '" + dir + "/big.png': File too large");
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken.png"});
  EXPECT_TRUE(Entries("taken.png").empty());
  // A directory the user may not write in.
  std::filesystem::create_directory(dir + "/locked");
  // The unprivileged user must be able to pass through `dir`; otherwise the same "Permission
  // denied" would come from here and not from the locked directory.
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  const std::string locked = dir + "/locked/shot.png";
  // As root the check runs in a child process, whose strings never reach this one, so the message
  // is compared inside and only the verdict comes back.
  EXPECT_TRUE(recordtest::AsUnprivileged([&] {
    std::string lockedError;
    return !host::record::WritePng(image, locked, lockedError) &&
           lockedError == "cannot write '" + locked + "': Permission denied";
  }));
  EXPECT_TRUE(Entries("locked").empty());
}

TEST(PngWrite, RefusesAnEmptyOrMalformedPicture) {
  std::string error;
  EXPECT_FALSE(host::record::WritePng(host::record::IndexedImage{}, "/tmp/never-written.png", error));
  host::record::IndexedImage shortPixels = Pattern(4, 4, 2);
  // Leaves 15 pixels for a 4x4 picture that needs 16.
  shortPixels.pixels.pop_back();
  EXPECT_FALSE(host::record::WritePng(shortPixels, "/tmp/never-written.png", error));
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.png"));
}

}  // namespace
