// Which output the terminal display chooses: tables of environments, the terminal's
// answers to the start-up query and the command line's requests; and the answer filter
// that keeps those answers out of the keys, however they arrive.
#include <gtest/gtest.h>

#include "host/terminal/Capabilities.h"
#include "host/terminal/TerminalQuery.h"

namespace {

using host::terminal::AnswerFilter;
using host::terminal::ChooseOutput;
using host::terminal::ColorDepth;
using host::terminal::OutputRequest;
using host::terminal::PixelMode;
using host::terminal::QueryAnswers;
using host::terminal::OuterTerminal;
using host::terminal::TerminalSize;
using host::terminal::TmuxPane;

// Answers as terminals send them.
constexpr const char* XtermVt340 = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
// Unlike XtermVt340, this list has no parameter 4, the one that stands for sixel, so a case using
// it expects no images from this answer alone. The 4 inside 64 must not count: parameters are
// compared whole, not digit by digit.
constexpr const char* XtermPlain = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// A graphics reply runs from Esc _ G to the closing Esc backslash. The OK after the semicolon is
// what makes it a yes; the same reply with an error text in that place must leave the kitty flag
// unset.
constexpr const char* KittyOk = "\x1b_Gi=31;OK\x1b\\";
// There is no 4 here, so a kitty case can't pass by way of sixel, and the empty parameter after 62
// must still parse as part of the answer rather than leak into the keys.
constexpr const char* KittyDa = "\x1b[?62;c";
// The height comes before the width: 20 then 10 means cells 10 wide and 20 high. These are the
// same numbers the ioctl gives in the table, so the expected cell size does not depend on which
// source supplied it.
constexpr const char* CellSize = "\x1b[6;20;10t";
// tmux 3.3a's own device attributes: no sixel.
constexpr const char* TmuxDa = "\x1b[?1;2c";
// TMUX_PANE is set here as well as TMUX. The rows that go through the passthrough use this
// environment together with a Pane(); the plain "inside tmux" rows leave the pane at its default.
const std::vector<std::string> InTmux = {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0", "TMUX_PANE=%0"};
// A pane right of a split, below a status line, that the outer terminal types into.
TmuxPane Pane(const char* clientTerm, bool passthrough = true, bool typedInto = true) {
  // Top 2 and left 32 count from zero, while the reason text counts from one: the same pane is
  // reported there as "row 3, column 33". The initialiser is positional, so a new TmuxPane member
  // in the middle would shift these values.
  return TmuxPane{true, passthrough, 2, 32, typedInto, clientTerm};
}

// Parses a terminal's reply the way the program would, through a filter of its own, so nothing
// carries over between the terminal's answers and the outer terminal's. An empty string yields the
// answers of a terminal that stayed silent.
QueryAnswers Answer(const std::string& bytes) {
  AnswerFilter filter;
  std::string keys;
  filter.Feed(bytes, keys);
  // An expectation rather than an assertion, because ASSERT_ macros return without a value and
  // don't compile in a function that returns one. A failure here is still charged to the test that
  // called Answer.
  EXPECT_EQ(keys, "") << "answers are never keys";
  return filter.Answers();
}

// One row of the table: the first five members after the name's are inputs or expectations filled
// in by position, so their order matters to the rows below. The tmux members come last and have
// defaults, which lets rows outside tmux leave them off.
struct ChoiceCase {
  // Becomes part of the test's name through the generator at the end of the table, so it must be
  // unique and made of letters, digits and underscores.
  const char* name;
  std::vector<std::string> environment;
  std::string answers;
  OutputRequest request;
  // When false, the cell size is left at TerminalSize's default and has to come from the answers,
  // or from nowhere, as in sixel_without_pixel_size_is_symbols.
  bool ioctlPixels;  // the window-size ioctl gives 10x20 cells
  PixelMode pixels;
  ColorDepth depth;
  const char* symbols;
  const char* because;  // a part of the one line that says why
  // Inside tmux: what tmux says of the pane, what the outer terminal answered past it,
  // and whether the images are to go there.
  TmuxPane pane = {};
  // Parsed separately from `answers`, since tmux and the terminal around it can disagree: tmux may
  // report 1024 colour registers where the outer terminal has 16, and the images sent past tmux
  // must keep to the 16.
  std::string outerAnswers = "";
  bool throughTmux = false;
};

// Holds no state; it ties the table's row type to the test, which runs once for each row.
class Choosing : public ::testing::TestWithParam<ChoiceCase> {};

// Builds the inputs from the row, asks for one choice and checks its parts. Nearly every check
// prints the reason, because that line tells which rule decided when a row fails.
TEST_P(Choosing, TheOutputFollowsEnvironmentAnswersAndRequest) {
  const ChoiceCase& c = GetParam();
  TerminalSize size;
  // The grid is chosen to divide the window answer evenly: for CSI 14 t's 1280x820 pixels, 1280 /
  // 128 = 10 and 820 / 41 = 20. Changing either number breaks the rows that derive the cell size
  // from the window.
  size.columns = 128;
  size.rows = 41;
  if (c.ioctlPixels) {
    size.cellWidthPx = 10;
    size.cellHeightPx = 20;
  }
  // Filled in for rows outside tmux too, with a default pane and empty answers.
  // pane_without_tmux_is_ignored passes a real pane and a sixel answer without TMUX in the
  // environment, and neither may have an effect.
  const OuterTerminal outer{c.pane, Answer(c.outerAnswers)};
  const auto choice = ChooseOutput(c.request, c.environment, size, Answer(c.answers), outer);
  EXPECT_EQ(choice.pixels, c.pixels) << choice.reason;
  EXPECT_EQ(choice.depth, c.depth) << choice.reason;
  EXPECT_EQ(choice.symbols, c.symbols) << choice.reason;
  // A substring match, so a row pins just the part of the sentence that tells its rule from the
  // others. Rewording a reason in ChooseOutput means changing the rows that quote it.
  EXPECT_NE(choice.reason.find(c.because), std::string::npos) << choice.reason;
  EXPECT_EQ(choice.reason.find('\n'), std::string::npos) << "one line";
  // With symbols there may be no pixel size to check. With images it must be 10x20 whatever the
  // source, and asked_for_kitty has no source at all: an explicit request is kept, and 10x20 is
  // the size expected in its place.
  if (choice.pixels != PixelMode::Symbols) {
    EXPECT_EQ(choice.cellWidthPx, 10);
    EXPECT_EQ(choice.cellHeightPx, 20);
  }
  EXPECT_EQ(choice.passthrough, c.throughTmux) << choice.reason;
  // The origin matters when images bypass tmux, as the outer terminal places them on its own
  // screen and knows nothing of panes. For other rows it is left unchecked.
  if (c.throughTmux) {
    EXPECT_EQ(choice.originRow, c.pane.top);
    EXPECT_EQ(choice.originColumn, c.pane.left);
  }
}

// The defaults stand for no request: "auto" colours and an empty symbol list leave both to the
// environment and the answers. The result's members are filled by position: graphics, colours,
// symbols.
OutputRequest Ask(std::string graphics, std::string colors = "auto", std::string symbols = "") {
  return OutputRequest{std::move(graphics), std::move(colors), std::move(symbols)};
}

// Rows with odd sizes show the order of fallbacks. In
// cells_past_the_window_bound_fall_back_to_14t, cells of 200x400 on a 128x41 grid would need a
// window of 25600x16400 pixels, so that answer is dropped and 1280x820 gives 10x20 instead. If no
// usable size remains, images give way to symbols. In tmux, sixel support of its own comes first,
// then the outer terminal's, and kitty graphics there need an explicit request.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Choosing,
    ::testing::Values(
        ChoiceCase{"xterm_vt340_answers_sixel", {"TERM=xterm"}, XtermVt340, Ask("auto"), true, PixelMode::Sixel,
                   ColorDepth::Ansi16, "space+block",
                   "terminal output: sixel, images in the PC's own palette (up to 256 colours), text in 16 colours "
                   "(TERM=xterm): the terminal's device attributes include sixel"},
        // ssh passes TERM but not COLORTERM, and Debian's xterm sets TERM=xterm: the
        // terminal's name for itself raises the depth, never lowers it.
        ChoiceCase{"xterm_named_by_xtversion_has_256", {"TERM=xterm"}, std::string("\x1bP>|XTerm(379)\x1b\\") + XtermPlain,
                   Ask("auto"), true, PixelMode::Symbols, ColorDepth::Indexed256, "space+block",
                   "256 colours (TERM=xterm; it names itself XTerm(379))"},
        ChoiceCase{"foot_over_ssh_has_truecolor", {"TERM=foot"}, "\x1bP>|foot(1.13.1)\x1b\\", Ask("auto"), true,
                   PixelMode::Sixel, ColorDepth::TrueColor, "space+block+sextant",
                   "truecolor colours (TERM=foot; it names itself foot(1.13.1))"},
        ChoiceCase{"an_unknown_name_keeps_term", {"TERM=xterm"}, std::string("\x1bP>|tmux 3.3a\x1b\\") + XtermPlain,
                   Ask("auto"), true, PixelMode::Symbols, ColorDepth::Ansi16, "space+block", "16 colours (TERM=xterm)"},
        ChoiceCase{"a_name_never_lowers_colorterm", {"TERM=xterm", "COLORTERM=truecolor"},
                   std::string("\x1bP>|XTerm(379)\x1b\\") + XtermPlain, Ask("auto"), true, PixelMode::Symbols,
                   ColorDepth::TrueColor, "space+block", "(COLORTERM=truecolor)"},
        ChoiceCase{"the_request_is_kept_over_a_name", {"TERM=xterm"}, std::string("\x1bP>|XTerm(379)\x1b\\") + XtermPlain,
                   Ask("auto", "16"), true, PixelMode::Symbols, ColorDepth::Ansi16, "space+block",
                   "16 colours (--terminal-colors=16)"},
        ChoiceCase{"xterm_plain_is_symbols", {"TERM=xterm-256color"}, XtermPlain, Ask("auto"), true,
                   PixelMode::Symbols, ColorDepth::Indexed256, "space+block", "answered no image protocol"},
        ChoiceCase{"kitty_by_answer", {"TERM=xterm-256color"}, std::string(KittyOk) + KittyDa, Ask("auto"), true,
                   PixelMode::Kitty, ColorDepth::Indexed256, "space+block",
                   "terminal output: kitty, images in 24-bit colour, text in 256 colours"},
        ChoiceCase{"kitty_by_environment",
                   {"TERM=xterm-kitty", "KITTY_WINDOW_ID=1", "COLORTERM=truecolor"},
                   KittyDa,
                   Ask("auto"),
                   true,
                   PixelMode::Kitty,
                   ColorDepth::TrueColor,
                   "space+block+sextant",
                   "kitty-graphics terminal"},
        ChoiceCase{"foot_by_environment", {"TERM=foot", "COLORTERM=truecolor"}, "", Ask("auto"), true, PixelMode::Sixel,
                   ColorDepth::TrueColor, "space+block+sextant", "sixel terminal"},
        ChoiceCase{"mlterm_by_environment", {"TERM=mlterm"}, "", Ask("auto"), true, PixelMode::Sixel,
                   ColorDepth::Ansi16, "space+block", "sixel terminal (TERM=mlterm)"},
        ChoiceCase{"cell_size_from_csi_16t", {"TERM=xterm"}, std::string(CellSize) + XtermVt340, Ask("auto"), false,
                   PixelMode::Sixel, ColorDepth::Ansi16, "space+block", "CSI 16 t"},
        ChoiceCase{"sixel_colour_registers_from_xtsmgraphics", {"TERM=xterm"},
                   std::string("\x1b[?1;0;16S") + CellSize + XtermVt340, Ask("auto"), false, PixelMode::Sixel,
                   ColorDepth::Ansi16, "space+block", "sixel, 16 colour registers, cells of 10x20"},
        ChoiceCase{"tmux_passthrough_colour_registers_of_the_outer_terminal", InTmux,
                   std::string("\x1b[?1;0;1024S") + TmuxDa, Ask("auto"), true, PixelMode::Sixel,
                   ColorDepth::Indexed256, "space+block", "sixel in its device attributes, 16 colour registers",
                   Pane("xterm"), std::string("\x1b[?1;0;16S") + XtermVt340, true},
        ChoiceCase{"window_size_from_csi_14t", {"TERM=xterm"}, std::string("\x1b[4;820;1280t") + XtermVt340,
                   Ask("auto"), false, PixelMode::Sixel, ColorDepth::Ansi16, "space+block", "CSI 14 t"},
        // Sizes past any screen's: taken for wrong answers, never made into images.
        ChoiceCase{"cells_of_60000_pixels_are_ignored", {"TERM=xterm"}, std::string("\x1b[6;60000;60000t") + XtermVt340,
                   Ask("auto"), false, PixelMode::Symbols, ColorDepth::Ansi16, "space+block",
                   "no cell size in pixels (its answer to CSI 16 t of cells of 60000x60000 pixels ignored: past what "
                   "any screen has)"},
        ChoiceCase{"a_window_of_2147483647_pixels_is_ignored", {"TERM=xterm"},
                   std::string("\x1b[4;2147483647;2147483647t") + XtermVt340, Ask("auto"), false, PixelMode::Symbols,
                   ColorDepth::Ansi16, "space+block",
                   "its answer to CSI 14 t of a window of 2147483647x2147483647 pixels ignored"},
        ChoiceCase{"kitty_cells_of_200000_pixels_are_ignored", {"TERM=xterm-256color"},
                   std::string(KittyOk) + "\x1b[6;200000;200000t" + KittyDa, Ask("auto"), false, PixelMode::Symbols,
                   ColorDepth::Indexed256, "space+block", "cells of 200000x200000 pixels ignored"},
        ChoiceCase{"cells_past_the_window_bound_fall_back_to_14t", {"TERM=xterm"},
                   std::string("\x1b[6;400;200t\x1b[4;820;1280t") + XtermVt340, Ask("auto"), false, PixelMode::Sixel,
                   ColorDepth::Ansi16, "space+block", "from its answer to CSI 14 t (its answer to CSI 16 t of cells of "
                   "200x400 pixels ignored"},
        ChoiceCase{"sixel_without_pixel_size_is_symbols", {"TERM=xterm"}, XtermVt340, Ask("auto"), false,
                   PixelMode::Symbols, ColorDepth::Ansi16, "space+block", "no cell size"},
        ChoiceCase{"silent_terminal_is_symbols", {"TERM=vt100"}, "", Ask("auto"), true, PixelMode::Symbols,
                   ColorDepth::Ansi16, "space+block", "nothing answered the query"},
        ChoiceCase{"tmux_without_answers", {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, XtermPlain,
                   Ask("auto"), true, PixelMode::Symbols, ColorDepth::Indexed256, "space+block",
                   "inside tmux"},
        ChoiceCase{"tmux_in_foot_needs_its_answer", {"TERM=foot", "COLORTERM=truecolor", "TMUX=/tmp/tmux-0/default,1,0"}, XtermPlain,
                   Ask("auto"), true, PixelMode::Symbols, ColorDepth::TrueColor, "space+block+sextant",
                   "inside tmux"},
        ChoiceCase{"tmux_passthrough_outer_answers_sixel", InTmux, TmuxDa, Ask("auto"), true, PixelMode::Sixel,
                   ColorDepth::Indexed256, "space+block",
                   "through tmux's passthrough to the outer terminal (TERM=xterm), which has sixel in its device "
                   "attributes, cells of 10x20 pixels from the window-size ioctl, the pane at the outer terminal's "
                   "row 3, column 33",
                   Pane("xterm"), XtermVt340, true},
        ChoiceCase{"tmux_passthrough_off_stays_symbols", InTmux, TmuxDa, Ask("auto"), true, PixelMode::Symbols,
                   ColorDepth::Indexed256, "space+block", "allow-passthrough is off", Pane("xterm", false), "",
                   false},
        ChoiceCase{"tmux_passthrough_outer_sixel_by_its_term", InTmux, TmuxDa, Ask("auto"), true, PixelMode::Sixel,
                   ColorDepth::Indexed256, "space+block", "to the outer terminal (TERM=foot), a sixel terminal",
                   Pane("foot", true, false), "", true},
        ChoiceCase{"tmux_passthrough_outer_plain_xterm", InTmux, TmuxDa, Ask("auto"), true, PixelMode::Symbols,
                   ColorDepth::Indexed256, "space+block", "neither tmux nor the outer terminal (TERM=xterm)",
                   Pane("xterm"), XtermPlain, false},
        ChoiceCase{"tmux_passthrough_outer_silent", InTmux, TmuxDa, Ask("auto"), true, PixelMode::Symbols,
                   ColorDepth::Indexed256, "space+block", "answered nothing through it", Pane("xterm"), "", false},
        ChoiceCase{"tmux_passthrough_not_asked_from_another_pane", InTmux, TmuxDa, Ask("auto"), true,
                   PixelMode::Symbols, ColorDepth::Indexed256, "space+block", "not asked from a pane",
                   Pane("xterm", true, false), "", false},
        ChoiceCase{"tmux_passthrough_outer_kitty_not_chosen_unasked", InTmux, TmuxDa, Ask("auto"), true,
                   PixelMode::Symbols, ColorDepth::Indexed256, "space+block", "--terminal-graphics=kitty to use them",
                   Pane("xterm-kitty"), std::string(KittyOk) + KittyDa, false},
        ChoiceCase{"tmux_passthrough_kitty_asked_for", InTmux, TmuxDa, Ask("kitty"), true, PixelMode::Kitty,
                   ColorDepth::Indexed256, "space+block",
                   "--terminal-graphics=kitty, through tmux's passthrough to the outer terminal (TERM=xterm-kitty)",
                   Pane("xterm-kitty"), std::string(KittyOk) + KittyDa, true},
        ChoiceCase{"tmux_passthrough_cell_size_from_outer", InTmux, TmuxDa, Ask("auto"), false, PixelMode::Sixel,
                   ColorDepth::Indexed256, "space+block", "the outer terminal's answer to CSI 16 t",
                   Pane("xterm"), std::string(CellSize) + XtermVt340, true},
        ChoiceCase{"tmux_drawing_sixel_itself_takes_them", InTmux, "\x1b[?62;4c", Ask("auto"), true,
                   PixelMode::Sixel, ColorDepth::Indexed256, "space+block", "device attributes include sixel",
                   Pane("xterm"), XtermVt340, false},
        ChoiceCase{"pane_without_tmux_is_ignored", {"TERM=xterm"}, XtermPlain, Ask("auto"), true,
                   PixelMode::Symbols, ColorDepth::Ansi16, "space+block", "the terminal answered no image protocol",
                   Pane("xterm"), XtermVt340, false},
        ChoiceCase{"linux_console", {"TERM=linux"}, "", Ask("auto"), true, PixelMode::Symbols, ColorDepth::Ansi16,
                   "space+u2588", "TERM=linux"},
        ChoiceCase{"asked_for_kitty", {"TERM=xterm"}, "", Ask("kitty"), false, PixelMode::Kitty, ColorDepth::Ansi16,
                   "space+block", "--terminal-graphics=kitty"},
        ChoiceCase{"asked_for_symbols_in_kitty", {"TERM=xterm-kitty", "KITTY_WINDOW_ID=1", "COLORTERM=truecolor"}, KittyOk, Ask("symbols"),
                   true, PixelMode::Symbols, ColorDepth::TrueColor, "space+block+sextant",
                   "--terminal-graphics=symbols"},
        ChoiceCase{"asked_for_256", {"TERM=xterm", "COLORTERM=truecolor"}, "", Ask("auto", "256"), true,
                   PixelMode::Symbols, ColorDepth::Indexed256, "space+block", "--terminal-colors=256"},
        ChoiceCase{"asked_for_16", {"TERM=xterm-direct"}, "", Ask("auto", "16"), true, PixelMode::Symbols,
                   ColorDepth::Ansi16, "space+block", "--terminal-colors=16"},
        ChoiceCase{"truecolor_from_colorterm", {"TERM=xterm-256color", "COLORTERM=truecolor"}, "", Ask("auto"),
                   true, PixelMode::Symbols, ColorDepth::TrueColor, "space+block", "COLORTERM=truecolor"},
        ChoiceCase{"asked_symbols", {"TERM=xterm"}, "", Ask("auto", "auto", "block"), true, PixelMode::Symbols,
                   ColorDepth::Ansi16, "block", "symbols block"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs each list of reads through a new filter and compares what is left as keys. The cases pair
// real answers with key sequences that begin alike, such as Ctrl+Up beside a cell size, so a
// filter that takes too much fails as surely as one that takes too little.
TEST(AnswerFilter, AnswersAreTakenOutWhereverTheyComeAndKeysStay) {
  struct Case {
    // Each string is one Feed, so where the list is split decides where an answer is cut:
    // "\x1b[?1;0;2" and "56S" are one report of 256 registers.
    std::vector<std::string> reads;
    std::string keys;
  } cases[] = {
      {{std::string("ab") + XtermVt340 + "c"}, "abc"},
      {{"\x1b[A", CellSize, "\x1b[1;5A"}, "\x1b[A\x1b[1;5A"},  // arrows, Ctrl+Up
      {{"\x1b_Gi=31;O", "K\x1b\\x"}, "x"},                   // cut in two
      {{"\x1bP>|XTerm(3", "90)\x1b\\", "\x1b"}, "\x1b"},      // XTVERSION, then Esc
      {{"\x1b[?6", "3;4c\x1b[15~"}, "\x1b[15~"},              // F5 after the attributes
      {{"\x1b", "x"}, "\x1bx"},                               // Alt+x
      {{"\x1bPq"}, "\x1bPq"},                                 // Alt+P, q
      {{"\x1b[O", "a\x1b[I"}, "a"},                            // focus reports
      {{"\x1b[1;2I"}, "\x1b[1;2I"},                            // not a focus report
      {{"\x1b[?1;0;2", "56S", "q"}, "q"},                       // colour registers, cut in two
  };
  for (const Case& c : cases) {
    AnswerFilter filter;
    std::string keys;
    // Feed appends to `keys`, so the string gathers the keys of all the reads in order.
    for (const std::string& read : c.reads) filter.Feed(read, keys);
    // Whatever Flush lets go after the last read counts as keys too, so input still held at the
    // end can't slip past the comparison.
    filter.Flush(keys);
    EXPECT_EQ(keys, c.keys) << ::testing::PrintToString(c.reads);
  }
  // The name is the text between ">|" and the closing Esc backslash, with its version in brackets
  // kept.
  const QueryAnswers version = Answer("\x1bP>|XTerm(390)\x1b\\");
  EXPECT_EQ(version.version, "XTerm(390)");
  // Three answers arrive in a single read, and each must be recognised where the one before it
  // ends. Both size reports give height first, hence 820 and 1280 swap places in the checks.
  const QueryAnswers sizes = Answer(std::string("\x1b[4;820;1280t") + CellSize + XtermVt340);
  EXPECT_EQ(sizes.windowWidthPx, 1280);
  EXPECT_EQ(sizes.windowHeightPx, 820);
  EXPECT_EQ(sizes.cellWidthPx, 10);
  EXPECT_EQ(sizes.cellHeightPx, 20);
  EXPECT_TRUE(sizes.sixel);
  EXPECT_FALSE(Answer(XtermPlain).sixel);
  // The reply has the right form and id but not OK, so having answered at all isn't enough to
  // count as kitty graphics.
  EXPECT_FALSE(Answer("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\").kitty);
  // The fields are item, status and value: item 1 is the colour registers, status 0 is success,
  // and 16 is the count.
  EXPECT_EQ(Answer("\x1b[?1;0;16S").sixelRegisters, 16);
  EXPECT_EQ(Answer("\x1b[?1;3;0S").sixelRegisters, 0) << "a failure status says nothing";
  // Here the status is 0, so it is the item number that must keep 640 from being taken for a
  // register count.
  EXPECT_EQ(Answer("\x1b[?2;0;640;480S").sixelRegisters, 0) << "the geometry is another item";
  // Focus coming back is told once; focus that went again is no news.
  AnswerFilter focus;
  std::string keys;
  focus.Feed("\x1b[I", keys);
  // Taking the news also clears it, which is why the same call on the next line gives false with
  // no input in between.
  EXPECT_TRUE(focus.TakeFocusIn());
  EXPECT_FALSE(focus.TakeFocusIn());
  // Both reports come in one read, before anyone asks: the later loss cancels the gain, so the
  // caller isn't told of a focus the terminal no longer has.
  focus.Feed("\x1b[I\x1b[O", keys);
  EXPECT_FALSE(focus.TakeFocusIn());
}

// An answer that comes in two pieces is held whole wherever it was cut: from its third
// byte on always, within its first two (which are keys as well: Esc, Alt+[, Alt+P,
// Alt+_) while answers are due, and then no more once the device attributes came.
TEST(AnswerFilter, AnAnswerCutAnywhereIsHeldUntilItIsWhole) {
  // Kept as std::string because the loops below need their sizes and pieces. Between them they
  // cover answers that open with Esc [, Esc _ and Esc P.
  const std::string answers[] = {XtermVt340, KittyOk, CellSize, "\x1bP>|XTerm(390)\x1b\\", "\x1b[4;820;1280t"};
  for (const bool due : {true, false}) {
    for (const std::string& answer : answers) {
      // Stops one short of the whole length, so both pieces have at least one byte. The ten bytes
      // of CellSize, for one, are cut in nine places.
      for (size_t cut = 1; cut < answer.size(); ++cut) {
        // The loops make many cases inside one test; this names the answer, the cut and the due
        // state in any failure message.
        SCOPED_TRACE(::testing::PrintToString(answer) + " cut after " + std::to_string(cut) +
                     (due ? " bytes, answers due" : " bytes"));
        AnswerFilter filter;
        // Set before the first Feed, since it decides what happens to a piece of one or two bytes.
        filter.SetAnswersDue(due);
        std::string keys;
        filter.Feed(answer.substr(0, cut), keys);
        // With no answer due, "\x1b" or "\x1b[" may be a key press and must come through at once,
        // without waiting for more. The rest of the answer is not fed in this case. From a cut of
        // three bytes on, the start is distinct enough to hold in either state.
        if (!due && cut <= 2) {
          EXPECT_EQ(keys, answer.substr(0, cut)) << "keys for the key decoder, as ever";
          continue;
        }
        EXPECT_EQ(keys, "");
        // Tells that bytes are being kept back, as opposed to having been dropped; the empty
        // `keys` alone could not show the difference.
        EXPECT_TRUE(filter.Holding());
        // The added k is a key typed right behind the answer. It must come out of the same read,
        // which shows that the filter stops exactly at the answer's last byte.
        filter.Feed(answer.substr(cut) + "k", keys);
        EXPECT_EQ(keys, "k");
        EXPECT_FALSE(filter.Holding());
      }
    }
  }
  AnswerFilter filter;
  filter.SetAnswersDue(true);
  std::string keys;
  // A whole device attributes answer ends the waiting by itself, with no call to
  // SetAnswersDue(false).
  filter.Feed(XtermVt340, keys);
  EXPECT_FALSE(filter.AnswersDue()) << "the device attributes are the last answer";
  // No Flush follows: the Esc must come out of Feed directly. Were answers still due, it would be
  // held as the possible start of one, and the Esc key would seem to lag.
  filter.Feed("\x1b", keys);
  EXPECT_EQ(keys, "\x1b") << "a lone Esc is the key decoder's again";
}

}  // namespace
