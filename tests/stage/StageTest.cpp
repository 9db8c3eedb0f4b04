// The stage against frames made from scratch: whatever was presented, and however often
// each consumer looked, a consumer that applies only the spans it is given to its own
// mirror ends with the stage's frame, and every span holds a change.
#include "host/stage/Stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/dos/TextScreen.h"

namespace host::stage {
namespace {

// Draws into a dos::Video, presents it to a Stage and checks what each consumer is then given.
// Mirror carries most of the checks: it copies only the spans handed to it, so a change the stage
// left out shows up as a difference from the frame. The random cases run three mirrors at
// different paces over one stage, while the fixed cases spell out the exact spans, colours and
// blink cells. A consumer joins before it takes, and what it gets is measured against its own last
// take, not against the last present.
dos::GraphicsModeInfo Mode(int width, int height, int colors) {
  dos::GraphicsModeInfo mode;
  mode.width = width;
  mode.height = height;
  mode.colors = colors;
  mode.palette.resize(static_cast<size_t>(colors));
  // Blue alone keeps up to 256 entries distinct; red and green wrap in the cast, so entry 255 is
  // {249, 253, 0}.
  for (int i = 0; i < colors; ++i) mode.palette[static_cast<size_t>(i)] = {uint8_t(i * 7), uint8_t(i * 3), uint8_t(255 - i)};
  return mode;
}

// A consumer as a display is one: a mirror of the frame it keeps up to date from spans.
struct Mirror {
  Stage::ConsumerId id;
  std::vector<uint8_t> pixels;
  // Zero until the first whole change sets them. Spans are of use only after that, since Apply
  // writes into `pixels` without growing it.
  int width = 0, height = 0;
  bool cursorOn = true;

  Changes Take(Stage& stage) {
    const Changes& changes = stage.Take(id, cursorOn);
    // The changes hold positions, not pixels. Apply reads those from the frame as it stands, so no
    // Present may come in between.
    Apply(stage, changes);
    return changes;
  }
  void Apply(Stage& stage, const Changes& changes) {
    const ShownFrame& frame = stage.Frame();
    if (changes.whole) {
      width = frame.Width();
      height = frame.Height();
      const uint8_t* p = frame.Pixels(cursorOn);
      pixels.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height));
      return;
    }
    // Below row 0, so that a first span in row 0 passes the check.
    int lastRow = -1;
    for (const Span& span : changes.spans) {
      ASSERT_GT(span.row, lastRow) << "spans come top to bottom, one a row";
      lastRow = span.row;
      // `first` is included and `end` is not: in a picture 64 wide, {2, 5, 41} copies 36 bytes
      // from offset 133.
      ASSERT_LT(span.first, span.end);
      ASSERT_LE(span.end, width);
      std::memcpy(&pixels[static_cast<size_t>(span.row * width + span.first)], frame.Row(span.row, cursorOn) + span.first,
                  static_cast<size_t>(span.end - span.first));
    }
  }
  void ExpectMatches(const Stage& stage) const {
    const ShownFrame& frame = stage.Frame();
    // The sizes come first because memcmp reads as many bytes of the frame as the mirror holds; a
    // smaller frame would be read past its end.
    ASSERT_EQ(width, frame.Width());
    ASSERT_EQ(height, frame.Height());
    ASSERT_EQ(0, std::memcmp(pixels.data(), frame.Pixels(cursorOn), pixels.size()));
  }
};

struct Shape {
  int width, height, colors;
};

class StageShapes : public ::testing::TestWithParam<Shape> {};

// Over steps 0 to 59 `eager` takes at each step, `lazy` at 0, 3, ... 57 and `rare` at 16, 33 and
// 50. The last two therefore receive several presents merged into one take, and both still have
// some outstanding when the loop ends.
TEST_P(StageShapes, ConsumersTakingAtTheirOwnPaceEndWithTheFrame) {
  const Shape shape = GetParam();
  dos::Video video;
  video.SetGraphicsMode(Mode(shape.width, shape.height, shape.colors));
  Stage stage;
  Mirror eager{stage.Join(), {}}, lazy{stage.Join(), {}}, rare{stage.Join(), {}};
  // Seeded from the shape alone, so a failing case draws the same rectangles on each run.
  std::mt19937 random(static_cast<unsigned>(shape.width * 31 + shape.height));
  for (int step = 0; step < 60; ++step) {
    // A few rectangles, lines and single pixels of random colours.
    const int changes = static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const int x0 = static_cast<int>(random() % static_cast<unsigned>(shape.width));
      const int y0 = static_cast<int>(random() % static_cast<unsigned>(shape.height));
      // x0 is at most width - 1, so the divisor is at least 1 and x0 + w never exceeds the width.
      // With width 13 and x0 12, w can only be 1.
      const int w = 1 + static_cast<int>(random() % static_cast<unsigned>(shape.width - x0));
      const int h = 1 + static_cast<int>(random() % static_cast<unsigned>(std::min(shape.height - y0, 9)));
      const uint8_t color = static_cast<uint8_t>(random() % static_cast<unsigned>(shape.colors));
      for (int y = y0; y < y0 + h; ++y) std::memset(video.Pixels() + y * shape.width + x0, color, static_cast<size_t>(w));
    }
    // Reached even when nothing was drawn, so presents of an unchanged picture are part of the
    // mix.
    video.Changed();
    stage.Present(video);
    eager.Take(stage);
    eager.ExpectMatches(stage);
    if (step % 3 == 0) lazy.Take(stage);
    if (step % 17 == 16) rare.Take(stage);
  }
  for (Mirror* mirror : {&eager, &lazy, &rare}) {
    mirror->Take(stage);
    mirror->ExpectMatches(stage);
    // Compared with the video itself too, since mirror and frame could agree and both be out of
    // date.
    const uint8_t* live = video.Pixels();
    EXPECT_EQ(0, std::memcmp(mirror->pixels.data(), live, mirror->pixels.size())) << "the frame is the last video presented";
  }
}

// The widths 13 and 9 are not multiples of 8, unlike the others, so rows with an odd tail are
// covered as well.
INSTANTIATE_TEST_SUITE_P(Modes, StageShapes,
                         ::testing::Values(Shape{640, 480, 16}, Shape{640, 200, 2}, Shape{720, 348, 2},
                                           Shape{1024, 768, 256}, Shape{320, 200, 256}, Shape{13, 7, 16},
                                           Shape{9, 3, 2}));

TEST(Stage, SpansAreTheChangedPartOfEachRowOnly) {
  dos::Video video;
  video.SetGraphicsMode(Mode(64, 8, 16));
  Stage stage;
  const Stage::ConsumerId id = stage.Join();
  stage.Present(video);
  EXPECT_TRUE(stage.Take(id).whole);
  // The first take used up the whole change, and nothing was presented since.
  EXPECT_TRUE(stage.Take(id).Empty());
  video.Pixels()[2 * 64 + 5] = 3;
  video.Pixels()[2 * 64 + 40] = 3;
  video.Pixels()[6 * 64 + 63] = 1;
  video.Changed();
  stage.Present(video);
  const Changes& changes = stage.Take(id);
  ASSERT_FALSE(changes.whole);
  // Columns 5 and 40 of row 2 share one span, which also covers the unchanged pixels between them;
  // its end is 40 + 1. Column 63 gives an end equal to the width.
  EXPECT_EQ(changes.spans, (std::vector<Span>{{2, 5, 41}, {6, 63, 64}}));
  // The left edge comes from row 2 and the right edge from row 6; the bottom, like a span's end,
  // is one past the last row.
  EXPECT_EQ(changes.Bounds(64, 8), (Changes::Box{5, 2, 64, 7}));
  // The same picture presented again is no change.
  video.Changed();
  stage.Present(video);
  EXPECT_TRUE(stage.Take(id).Empty());
}

TEST(Stage, ANewPaletteOrModeIsWholeAndTheMonitorTintsTwoColours) {
  dos::Video video;
  dos::GraphicsModeInfo mode = Mode(32, 4, 2);
  // Plain black and white in place of Mode's colours, so the tint expected below is easy to state.
  mode.palette = {{0, 0, 0}, {255, 255, 255}};
  video.SetGraphicsMode(mode);
  Stage stage(MonitorChoice::Green);
  const Stage::ConsumerId id = stage.Join();
  stage.Present(video);
  stage.Take(id);
  EXPECT_EQ(stage.Frame().Palette()[1], (dos::Rgb{0x33, 0xFF, 0x33})) << "white on a green phosphor";
  EXPECT_EQ(stage.Frame().Palette()[0], (dos::Rgb{0, 0, 0}));
  // New colours for an index: exactly its pixels change.
  video.Pixels()[2 * 32 + 7] = 1;
  video.Pixels()[2 * 32 + 9] = 1;
  video.Changed();
  stage.Present(video);
  stage.Take(id);
  // No Changed() follows: setting the entry must be enough for the next Present to pick it up.
  video.SetPaletteEntry(1, {10, 20, 30});
  stage.Present(video);
  const Changes& recoloured = stage.Take(id);
  EXPECT_FALSE(recoloured.whole);
  // Pixels 7 and 9 have index 1. Pixel 8 lies inside the span although its colour stayed the same.
  EXPECT_EQ(recoloured.spans, (std::vector<Span>{{2, 7, 10}}));
  EXPECT_NE(stage.Frame().Palette()[1], (dos::Rgb{0x33, 0xFF, 0x33}));
  // A mode of another size is new as a whole.
  video.SetGraphicsMode(Mode(16, 4, 2));
  stage.Present(video);
  EXPECT_TRUE(stage.Take(id).whole);
  video.SetTextMode();
  stage.Present(video);
  EXPECT_TRUE(stage.Take(id).whole);
  EXPECT_FALSE(stage.Frame().Graphics());
  EXPECT_EQ(stage.Frame().Width(), dos::TextPictureWidth);
}

TEST(Stage, TextIsThePcsPictureInEitherBlinkPhaseAndTheBlinkIsTheCursorCell) {
  dos::Video video;
  video.SetTextMode();
  video.Cell(3, 2) = {'A', 0x1E};
  video.CursorState().column = 10;
  video.CursorState().row = 5;
  video.Changed();
  Stage stage;
  Mirror on{stage.Join(), {}}, blinking{stage.Join(), {}};
  stage.Present(video);
  on.Take(stage);
  blinking.Take(stage);
  std::vector<uint8_t> expected(static_cast<size_t>(dos::TextPictureWidth * dos::TextPictureHeight));
  dos::DrawTextPicture(video, expected.data(), true);
  EXPECT_EQ(0, std::memcmp(stage.Frame().Pixels(true), expected.data(), expected.size()));
  dos::DrawTextPicture(video, expected.data(), false);
  EXPECT_EQ(0, std::memcmp(stage.Frame().Pixels(false), expected.data(), expected.size()));
  EXPECT_TRUE(stage.Frame().Blinks());
  EXPECT_EQ(stage.Frame().Cell(3, 2).ch, 'A');

  // Nothing is presented here; the other phase alone must make the next take return spans.
  blinking.cursorOn = false;
  const Changes blink = blinking.Take(stage);
  blinking.ExpectMatches(stage);
  ASSERT_EQ(blink.spans.size(), 16u) << "the cursor's cell, 16 rows";
  // Cursor positions count from 1: column 10 starts at pixel 9 * 8 = 72 and row 5 at pixel row 4 *
  // 16 = 64.
  EXPECT_EQ(blink.spans.front(), (Span{4 * 16, 9 * 8, 10 * 8}));
  EXPECT_TRUE(stage.Take(on.id, true).Empty()) << "a consumer that stays in one phase sees no blink";

  // A glyph under the cursor changes: both phases follow.
  video.Cell(10, 5) = {'W', 0x07};
  video.Changed();
  stage.Present(video);
  // This mirror is still in the phase without the cursor and `on` in the one with it, so the new
  // glyph is checked in both.
  blinking.Take(stage);
  blinking.ExpectMatches(stage);
  on.Take(stage);
  on.ExpectMatches(stage);
}

TEST(Stage, NothingIsDoneWithoutAConsumerAndALateOneGetsTheLastPresent) {
  dos::Video video;
  video.SetGraphicsMode(Mode(16, 4, 16));
  video.Pixels()[5] = 9;
  video.Changed();
  Stage stage;
  stage.Present(video);
  EXPECT_EQ(stage.Frame().Width(), 0) << "no consumer, no frame";
  const Stage::ConsumerId id = stage.Join();
  // The present came before the join, yet the first take delivers it without another one.
  EXPECT_TRUE(stage.Take(id).whole);
  EXPECT_EQ(stage.Frame().Pixels()[5], 9);
  // Makes the next take whole although the picture is the same; that take also clears the pending
  // state.
  stage.Invalidate(id);
  EXPECT_TRUE(stage.Pending(id));
  EXPECT_TRUE(stage.Take(id).whole);
  EXPECT_FALSE(stage.Pending(id));
}

}  // namespace
}  // namespace host::stage
