// The window's picture from the stage, without a desktop: a canvas of the window's inside
// that is drawn only where PlacedFrame says something changed (as the outputs draw)
// equals, after every present, blink and resize, the stage's frame placed and scaled
// anew; and a small change is redrawn as a small rectangle, not as the picture.
#include "host/window/PlacedFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "platform/dos/Video.h"

namespace {

using host::stage::Rect;
using host::window::PlacedFrame;
using host::window::Size;

// The window's inside as an output keeps it.
struct Canvas {
  Size room;
  Rect drawnPlace;
  std::vector<uint32_t> pixels;

  // Draws what the picture says changed; a new room or place is drawn whole on black, as
  // the outputs do. Returns the area drawn.
  int64_t Show(PlacedFrame& picture) {
    const Rect place = picture.Place();
    int64_t area = 0;
    if (pixels.size() != static_cast<size_t>(room.width) * static_cast<size_t>(room.height) || place != drawnPlace) {
      pixels.assign(static_cast<size_t>(room.width) * static_cast<size_t>(room.height), 0);
      drawnPlace = place;
      Draw(picture, {0, 0, place.width, place.height});
      return int64_t{place.width} * place.height;
    }
    for (const Rect& changed : picture.Changed()) {
      EXPECT_GE(changed.x, 0);
      EXPECT_GE(changed.y, 0);
      EXPECT_LE(changed.x + changed.width, place.width);
      EXPECT_LE(changed.y + changed.height, place.height);
      Draw(picture, changed);
      area += int64_t{changed.width} * changed.height;
    }
    return area;
  }

  void Draw(PlacedFrame& picture, Rect area) {
    if (!picture.HasPicture() || area.Empty()) return;
    const Rect place = picture.Place();
    uint32_t* at = &pixels[static_cast<size_t>(place.y + area.y) * static_cast<size_t>(room.width) +
                           static_cast<size_t>(place.x + area.x)];
    picture.Draw(area, reinterpret_cast<uint8_t*>(at), room.width * static_cast<int>(sizeof(uint32_t)));
  }
};

// The stage's frame at `cursorOn` placed in `room` and scaled from scratch, on black.
std::vector<uint32_t> Expected(const host::stage::Stage& stage, Size room, bool cursorOn) {
  std::vector<uint32_t> pixels(static_cast<size_t>(room.width) * static_cast<size_t>(room.height), 0);
  const host::stage::ShownFrame& frame = stage.Frame();
  const Rect place = host::stage::PlacePicture(frame.Width(), room.width, room.height).rect;
  host::stage::Scaler scaler(frame.Width(), frame.Height(), place.width, place.height);
  uint32_t* at = &pixels[static_cast<size_t>(place.y) * static_cast<size_t>(room.width) + static_cast<size_t>(place.x)];
  scaler.Scale(frame, {0, 0, place.width, place.height}, host::stage::Scaler::Format::Argb32,
               reinterpret_cast<uint8_t*>(at), room.width * static_cast<int>(sizeof(uint32_t)), cursorOn);
  return pixels;
}

std::string FirstDifference(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& expected, Size room) {
  if (shown.size() != expected.size()) return "the canvas has another size";
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == expected[i]) continue;
    return "first differing pixel (" + std::to_string(i % static_cast<size_t>(room.width)) + ", " +
           std::to_string(i / static_cast<size_t>(room.width)) + ")";
  }
  return {};
}

struct Case {
  const char* name;
  int width, height, colors;  // 0 x 0: the text screen
  Size room, resized;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case Cases[] = {
    {"Averaged1024x768In990x743", 1024, 768, 256, {990, 743}, {800, 600}},
    {"Whole640x480At2", 640, 480, 16, {1280, 960}, {1301, 990}},
    {"Rows350On960", 640, 350, 16, {1300, 1000}, {640, 480}},
    {"Hercules720x348In800x600", 720, 348, 2, {800, 600}, {1440, 1080}},
    {"Mode320x200InAnOddRoom", 320, 200, 256, {1001, 703}, {333, 250}},
    {"TextOn990x743", 0, 0, 0, {990, 743}, {726, 545}},
    {"TextOn800x600", 0, 0, 0, {800, 600}, {1920, 1080}},
};

dos::GraphicsModeInfo Mode(const Case& c) {
  dos::GraphicsModeInfo mode;
  mode.width = c.width;
  mode.height = c.height;
  mode.colors = c.colors;
  for (int i = 0; i < c.colors; ++i) mode.palette.push_back({uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5)});
  if (c.colors == 2) mode.palette = {{0, 0, 0}, {255, 255, 255}};
  return mode;
}

// A few rectangles of one colour each, or in text a few cells and now and then the cursor.
void ChangeSomething(dos::Video& video, const Case& c, std::mt19937& random) {
  const int count = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < count; ++i) {
    if (c.width == 0) {
      const int column = 1 + static_cast<int>(random() % dos::TextColumns);
      const int row = 1 + static_cast<int>(random() % dos::TextRows);
      video.Cell(column, row) = {static_cast<uint8_t>(33 + random() % 90), static_cast<uint8_t>(random() % 128)};
      if (random() % 4 == 0) {
        video.CursorState().column = column;
        video.CursorState().row = row;
      }
      continue;
    }
    const int x0 = static_cast<int>(random() % static_cast<unsigned>(c.width));
    const int y0 = static_cast<int>(random() % static_cast<unsigned>(c.height));
    const int w = 1 + static_cast<int>(random() % static_cast<unsigned>(std::min(c.width - x0, 90)));
    const int h = 1 + static_cast<int>(random() % static_cast<unsigned>(std::min(c.height - y0, 60)));
    const uint8_t colour = static_cast<uint8_t>(random() % static_cast<unsigned>(c.colors));
    for (int y = y0; y < y0 + h; ++y) std::memset(video.Pixels() + y * c.width + x0, colour, static_cast<size_t>(w));
  }
  video.Changed();
}

class PlacedFrameCases : public ::testing::TestWithParam<Case> {};

TEST_P(PlacedFrameCases, TheChangedRectanglesKeepTheWindowEqualToThePictureMadeAnew) {
  const Case c = GetParam();
  dos::Video video;
  if (c.width == 0) {
    video.SetTextMode();
  } else {
    video.SetGraphicsMode(Mode(c));
  }
  host::stage::Stage stage;
  PlacedFrame picture;
  picture.Join(stage);
  Canvas canvas{c.room, {}, {}};
  std::mt19937 random(static_cast<unsigned>(c.room.width * 13 + c.width));
  bool cursorOn = true;
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (step == 25) canvas.room = c.resized;  // the person resizes the window
    if (step == 32) canvas.room = c.room;
    if (step % 5 == 4) {
      cursorOn = !cursorOn;  // a blink, with nothing presented
    } else {
      ChangeSomething(video, c, random);
      stage.Present(video);
    }
    picture.Update(canvas.room, cursorOn);
    ASSERT_TRUE(picture.HasPicture());
    canvas.Show(picture);
    ASSERT_EQ(FirstDifference(canvas.pixels, Expected(stage, canvas.room, cursorOn), canvas.room), "");
  }
  // Nothing new: nothing to draw.
  picture.Update(canvas.room, cursorOn);
  EXPECT_TRUE(picture.Changed().empty());
}

TEST(PlacedFrame, ALineIsRedrawnAlongItselfAndAFilledBarAsOneRectangle) {
  // The 1024x768 mode averaged into 990x743: a one-pixel line from corner to corner, then
  // a filled bar. The line's rectangles follow it, holding a small part of its box; the
  // bar is one rectangle, so that its rows are scaled once.
  const Case c = Cases[0];
  dos::Video video;
  video.SetGraphicsMode(Mode(c));
  host::stage::Stage stage;
  PlacedFrame picture;
  picture.Join(stage);
  stage.Present(video);
  picture.Update(c.room, true);
  for (int y = 0; y < c.height; ++y) video.Pixels()[y * c.width + y * (c.width - 1) / (c.height - 1)] = 7;
  video.Changed();
  stage.Present(video);
  picture.Update(c.room, true);
  int64_t area = 0;
  for (const Rect& changed : picture.Changed()) area += int64_t{changed.width} * changed.height;
  const Rect place = picture.Place();
  EXPECT_LE(area, int64_t{place.width} * place.height / 8) << picture.Changed().size() << " rectangles";

  for (int y = 100; y < 400; ++y) std::memset(video.Pixels() + y * c.width + 300, 9, 200);
  video.Changed();
  stage.Present(video);
  picture.Update(c.room, true);
  ASSERT_EQ(picture.Changed().size(), 1u);
  const Rect bar = picture.Changed()[0];
  EXPECT_LE(int64_t{bar.width} * bar.height, int64_t{196 + 3} * (291 + 3)) << "the bar's own pixels and their edges";
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlacedFrameCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PlacedFrame, OnePixelChangedIsRedrawnAsTheFewPixelsItReaches) {
  for (const Case& c : Cases) {
    if (c.width == 0) continue;  // the text screen changes by cells
    SCOPED_TRACE(c.name);
    dos::Video video;
    video.SetGraphicsMode(Mode(c));
    host::stage::Stage stage;
    PlacedFrame picture;
    picture.Join(stage);
    stage.Present(video);
    picture.Update(c.room, true);
    const Rect place = picture.Place();
    ASSERT_EQ(picture.Changed(), (std::vector<Rect>{{0, 0, place.width, place.height}})) << "the first picture is whole";
    // A source pixel reaches at most ceil(scale) + 1 shown pixels along each axis.
    const int across = (place.width + c.width - 1) / c.width + 1;
    const int down = (place.height + c.height - 1) / c.height + 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.width / 2, c.height / 3}, std::pair{c.width - 1, c.height - 1}}) {
      video.Pixels()[y * c.width + x] = 1;
      video.Changed();
      stage.Present(video);
      picture.Update(c.room, true);
      int64_t area = 0;
      for (const Rect& changed : picture.Changed()) area += int64_t{changed.width} * changed.height;
      EXPECT_GE(area, 1) << x << "," << y;
      EXPECT_LE(area, int64_t{across} * down) << x << "," << y;
    }
  }
}

}  // namespace
