// The window's picture of the text screen blinks exactly when the PC's cursor shows,
// and its two phases differ only there.
#include <gtest/gtest.h>

#include <cstring>

#include "host/window/ScreenPicture.h"
#include "platform/dos/TextScreen.h"

namespace {

TEST(ScreenPicture, BlinksOnlyWhenTheCursorShows) {
  struct Case {
    const char* what;
    dos::Cursor cursor;
    bool blinks;
  } cases[] = {
      {"normal", {10, 5, 6, 7, false}, true},
      {"block", {10, 5, 0, 7, false}, true},
      {"off bit", {10, 5, 6, 7, true}, false},
      // The BIOS's bit is clear, but the shape covers no line of the cell: nothing to
      // blink, so the window need not wake for it.
      {"first after last", {10, 5, 7, 6, false}, false},
      {"first past the cell", {10, 5, 9, 12, false}, false},
  };
  for (const Case& c : cases) {
    dos::Video video;
    video.Cell(10, 5) = {'k', 0x1E};
    video.CursorState() = c.cursor;
    window::ScreenPicture picture;
    picture.Capture(video);
    EXPECT_EQ(picture.Blinks(), c.blinks) << c.what;
    const window::IndexedView on = picture.View(true);
    const window::IndexedView off = picture.View(false);
    ASSERT_EQ(on.width, dos::TextPictureWidth) << c.what;
    ASSERT_EQ(on.height, dos::TextPictureHeight) << c.what;
    const size_t size = static_cast<size_t>(on.width) * static_cast<size_t>(on.height);
    EXPECT_EQ(std::memcmp(on.pixels, off.pixels, size) != 0, c.blinks) << c.what;
  }
}

TEST(ScreenPicture, GraphicsHasNoCursorToBlink) {
  dos::Video video;
  video.SetGraphicsMode({9, 2, 8, 4, 16, 0x12, std::vector<dos::Rgb>(16)});
  window::ScreenPicture picture;
  picture.Capture(video);
  EXPECT_FALSE(picture.Blinks());
  EXPECT_EQ(picture.View(true).pixels, video.Pixels());
}

}  // namespace
