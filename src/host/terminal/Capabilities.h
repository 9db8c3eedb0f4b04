// What the terminal on standard output can do and which output is chosen for it: the
// environment (TERM, COLORTERM, TERM_PROGRAM, KITTY_WINDOW_ID... as libchafa's terminal
// database reads them), the terminal's answers to the start-up query, its window size,
// and what the person asked for on the command line. Choosing is a pure function, so
// tests give it tables of environments and answers.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/PictureView.h"
#include "host/terminal/TermColor.h"
#include "host/terminal/TmuxPane.h"

namespace host::terminal {

// Past these sizes no terminal is: a larger one is a wrong (or hostile) answer. The cell
// grids and images are made to the terminal's measure, so such sizes are clamped (cells)
// or ignored (pixels, and then the picture is drawn in symbols) where they are read.
inline constexpr int MaxColumns = 1024;
inline constexpr int MaxRows = 512;
inline constexpr int MaxCellPx = 512;      // no font has larger cells
inline constexpr int MaxWindowPx = 16384;  // nor any screen more pixels across

// Cells of `cellWidthPx` x `cellHeightPx` in a terminal of `columns` x `rows`: each at
// least a pixel and at most MaxCellPx, the whole at most MaxWindowPx either way.
bool CellSizeBelievable(int cellWidthPx, int cellHeightPx, int columns, int rows);

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  // One character cell in pixels; 0 when the terminal does not say.
  int cellWidthPx = 0;
  int cellHeightPx = 0;
  // What was clamped or ignored of the window-size ioctl's answer, for --verbose; empty
  // when nothing was.
  std::string note;
};

// What the terminal said when asked at start (see TerminalQuery.h).
struct QueryAnswers {
  bool deviceAttributes = false;  // it answered at all (primary device attributes)
  bool sixel = false;             // attribute 4 among them
  bool kitty = false;             // an OK to kitty's graphics query
  std::string version;            // XTVERSION's name and version, as sent
  int windowWidthPx = 0, windowHeightPx = 0;  // CSI 14 t
  int cellWidthPx = 0, cellHeightPx = 0;      // CSI 16 t
  int sixelRegisters = 0;  // XTSMGRAPHICS: the colour registers a sixel image may use
};

// The terminal outside tmux, when the display runs in a tmux pane: where the pane is and
// what that terminal answered to the start-up query sent through tmux's passthrough.
struct OuterTerminal {
  TmuxPane pane;
  QueryAnswers answers;
};

// The command line's choices; "auto" (or an empty symbol selector) leaves it to detection.
struct OutputRequest {
  std::string graphics = "auto";  // auto, kitty, sixel, iterm, symbols
  std::string colors = "auto";    // auto, truecolor, 256, 16
  std::string symbols;            // a chafa symbol selector ("block+sextant"), or empty
};

struct OutputChoice {
  PixelMode pixels = PixelMode::Symbols;
  ColorDepth depth = ColorDepth::Ansi16;
  std::string symbols;  // the chafa symbol selector for symbol mode
  int cellWidthPx = 0, cellHeightPx = 0;
  int sixelRegisters = 0;  // the sixel terminal's colour registers; 0: not told
  // Images go through tmux's passthrough to the outer terminal, placed at the pane.
  bool passthrough = false;
  int originRow = 0, originColumn = 0;  // the pane's first cell in the outer terminal
  // The sixel terminal keeps only its last few images to draw again when its window is
  // uncovered (xterm: 16), so most of a picture sent as changed parts is lost then: it
  // is to be sent again whole now and then.
  bool forgetsImages = false;
  std::string reason;  // one line: what was chosen and why
};

// `environment` holds "NAME=value" strings, as environ does. Inside tmux, `answers`
// are tmux's own and `outer` says what is known of the terminal outside it.
OutputChoice ChooseOutput(const OutputRequest& request, const std::vector<std::string>& environment,
                          const TerminalSize& size, const QueryAnswers& answers, const OuterTerminal& outer = {});

// The value of NAME in `environment`; empty when unset.
std::string EnvValue(const std::vector<std::string>& environment, std::string_view name);
// The process's own environment as "NAME=value" strings.
std::vector<std::string> ProcessEnvironment();

// Whether the terminal type can move its cursor at all (not "dumb", not unset).
bool TermCanAddress(const char* term);

// COLORTERM "truecolor" or "24bit" (or a TERM ending in "-direct"): 24-bit colour;
// a TERM naming 256 colours: 256; anything else: the 16 ANSI colours.
ColorDepth DetectColorDepth(const char* colorTerm, const char* term);
// The colours of a terminal by its answer to XTVERSION (e.g. "XTerm(379)", "foot(1.13.1)"):
// Ansi16 where the name tells nothing more.
ColorDepth DepthOfNamedTerminal(std::string_view version);
// How many colours a depth holds, to compare depths by.
int ColorsOf(ColorDepth depth);

// The symbols the Linux console's fonts hold (Lat15, Uni2, Terminus hold the full
// block and two shades, no half blocks): blank and full block for chafa; the shades
// (light and medium) are added by the picture view itself.
inline constexpr const char* ConsoleSymbols = "space+u2588";
// Blocks (halves, quadrants, eighths, shades) are in nearly every terminal font.
inline constexpr const char* DefaultSymbols = DefaultSymbolSelector;
// Sextants too, for terminals that draw them themselves (kitty, foot, WezTerm, Ghostty).
inline constexpr const char* SextantSymbols = "space+block+sextant";

// The size of the terminal on `fd`; empty values keep the defaults.
TerminalSize QueryTerminalSize(int fd);

}  // namespace host::terminal
