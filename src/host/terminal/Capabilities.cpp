// Choosing the terminal output: the command line first, then the environment through
// libchafa's terminal database, then the terminal's own answers to the start-up query.
#include "host/terminal/Capabilities.h"

#include <chafa.h>
#include <stdint.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <string_view>

// Decides how pictures and text are sent to the terminal and puts the reasons into words.
// ChooseOutput settles the cell size, then the image mode, the colour depth and the symbols, and
// builds the reason last. The order matters: an image mode chosen automatically is given up again
// when no cell size was found. It works from the environment, size and answers handed to it and
// asks the terminal nothing; ProcessEnvironment and QueryTerminalSize read the live system.
extern char** environ;

namespace host::terminal {

namespace {

// The image protocols the database credits a terminal with; all false also stands for a terminal
// it could not detect.
struct Detected {
  bool kitty = false, sixel = false, iterm = false;
};

// The array borrows the strings' own characters, so `environment` must stay unchanged during the
// call. The cast is there because the library takes pointers to non-const characters.
Detected DetectFromDatabase(const std::vector<std::string>& environment) {
  std::vector<gchar*> envp;
  envp.reserve(environment.size() + 1);
  for (const std::string& entry : environment) envp.push_back(const_cast<gchar*>(entry.c_str()));
  // The library finds the end of the list by this null, as with the process's own environment.
  envp.push_back(nullptr);
  Detected found;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
  if (!info) return found;
  found.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  found.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  found.iterm = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  // Detection hands over a reference, which has to be released once the three questions are
  // answered.
  chafa_term_info_unref(info);
  return found;
}

// There is no default case, so a compiler can warn about a mode added later; the last return
// covers a value outside the enum.
const char* ModeName(PixelMode mode) {
  switch (mode) {
    case PixelMode::Kitty: return "kitty";
    case PixelMode::Sixel: return "sixel";
    case PixelMode::Iterm: return "iterm";
    case PixelMode::Symbols: return "symbols";
  }
  return "symbols";
}

// Its names for the two larger depths are the words ChooseOutput compares the colour request with.
const char* DepthName(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::TrueColor: return "truecolor";
    case ColorDepth::Indexed256: return "256";
    case ColorDepth::Ansi16: return "16";
  }
  return "16";
}

}  // namespace

// The first match wins, and a variable that is unset gives the same empty string as one set to
// nothing. The length test keeps the look at the '=' in range, and the '=' keeps TERM from
// matching TERM_PROGRAM=x. For TERM=foot the '=' is at index 4 and the value starts at 5.
std::string EnvValue(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry[name.size()] == '=' && std::string_view(entry).starts_with(name)) {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

// Copies the strings, so later changes to the process's environment do not show in the result.
std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
  return environment;
}

// A null or empty name counts as a terminal that cannot be addressed, just as "dumb" does.
bool TermCanAddress(const char* term) {
  const std::string_view type = term ? term : "";
  return !type.empty() && type != "dumb";
}

// Either argument may be null, which reads as empty. True colour is tested first, so it wins over
// a 256 in the name: xterm-256color alone gives 256 colours, with COLORTERM=truecolor it gives
// true colour.
ColorDepth DetectColorDepth(const char* colorTerm, const char* term) {
  const std::string_view colors = colorTerm ? colorTerm : "";
  const std::string_view type = term ? term : "";
  if (colors == "truecolor" || colors == "24bit" || type.ends_with("-direct")) return ColorDepth::TrueColor;
  if (type.find("256") != std::string_view::npos) return ColorDepth::Indexed256;
  return ColorDepth::Ansi16;
}

// Turns depths into numbers that can be compared without relying on the enum's order; 1 << 24 is
// 16777216.
int ColorsOf(ColorDepth depth) {
  return depth == ColorDepth::TrueColor ? 1 << 24 : depth == ColorDepth::Indexed256 ? 256 : 16;
}

// Matches the start of the terminal's own name, since a version follows it. An unknown or empty
// name gives the lowest depth, which in ChooseOutput can never raise the one already found.
ColorDepth DepthOfNamedTerminal(std::string_view version) {
  // XTerm's 256 colours are built in almost everywhere, its direct colour not always.
  if (version.starts_with("XTerm(")) return ColorDepth::Indexed256;
  if (version.starts_with("kitty(") || version.starts_with("foot(") || version.starts_with("WezTerm ")) {
    return ColorDepth::TrueColor;
  }
  return ColorDepth::Ansi16;
}

// Both limits are inclusive. The products are taken in 64 bits so that a large cell times many
// columns cannot overflow before it is compared.
bool CellSizeBelievable(int cellWidthPx, int cellHeightPx, int columns, int rows) {
  if (cellWidthPx < 1 || cellHeightPx < 1 || cellWidthPx > MaxCellPx || cellHeightPx > MaxCellPx) return false;
  return static_cast<int64_t>(cellWidthPx) * columns <= MaxWindowPx &&
         static_cast<int64_t>(cellHeightPx) * rows <= MaxWindowPx;
}

namespace {

std::string Pixels(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

// A request other than "auto" beats what was detected, for graphics and colours alike. Each step
// also adds to `why` or `depthWhy`, so a new branch has to explain itself there too.
OutputChoice ChooseOutput(const OutputRequest& request, const std::vector<std::string>& environment,
                          const TerminalSize& size, const QueryAnswers& answers, const OuterTerminal& outer) {
  OutputChoice choice;
  const std::string term = EnvValue(environment, "TERM");
  const bool console = term == "linux";
  const bool inTmux = !EnvValue(environment, "TMUX").empty();
  const Detected known = DetectFromDatabase(environment);
  // Inside tmux with passthrough on, the outer terminal as the client named it and as it
  // answered through the passthrough.
  const bool passthrough = inTmux && outer.pane.known && outer.pane.passthrough;
  // Looked up by its TERM alone, as a one-entry environment: the variables of this process are not
  // proof of what the attached client is.
  const Detected outerKnown = passthrough && !outer.pane.clientTerm.empty()
                                  ? DetectFromDatabase({"TERM=" + outer.pane.clientTerm})
                                  : Detected{};
  const std::string outerName = "the outer terminal (TERM=" + outer.pane.clientTerm + ")";

  // Cell size: the window-size ioctl (tmux passes the outer terminal's on), else the
  // answers to CSI 16 t or CSI 14 t; the outer terminal's own CSI 16 t through tmux. An
  // answer past what any screen has is passed over, and said so.
  choice.cellWidthPx = size.cellWidthPx;
  choice.cellHeightPx = size.cellHeightPx;
  // Holds as long as the size given by the caller is used; `take` replaces it with the source it
  // accepts.
  std::string sizeFrom = "the window-size ioctl";
  // Starts with the remarks QueryTerminalSize made, so that they reach the reason as well.
  std::string ignored = size.note;
  auto ignore = [&ignored](const std::string& what) { ignored += (ignored.empty() ? "" : "; ") + what; };
  // Writes to `choice` only on success. A size of zero or less is taken as no answer and passed
  // over silently, while an unbelievable one leaves a remark.
  auto take = [&](int width, int height, const char* from, const std::string& told) {
    if (width <= 0 || height <= 0) return false;
    if (!CellSizeBelievable(width, height, size.columns, size.rows)) {
      ignore(std::string(from) + " of " + told + " ignored: past what any screen has");
      return false;
    }
    choice.cellWidthPx = width;
    choice.cellHeightPx = height;
    sizeFrom = from;
    return true;
  };
  if (choice.cellWidthPx <= 0 || choice.cellHeightPx <= 0) {
    choice.cellWidthPx = choice.cellHeightPx = 0;
    // The first source that is accepted ends the chain. The window's answer is divided by the
    // columns and rows, hence the test for zero before it: 1280x800 pixels over 160x50 cells gives
    // cells of 8x16.
    const bool taken =
        take(answers.cellWidthPx, answers.cellHeightPx, "its answer to CSI 16 t",
             "cells of " + Pixels(answers.cellWidthPx, answers.cellHeightPx) + " pixels") ||
        (size.columns > 0 && size.rows > 0 &&
         take(answers.windowWidthPx / size.columns, answers.windowHeightPx / size.rows, "its answer to CSI 14 t",
              "a window of " + Pixels(answers.windowWidthPx, answers.windowHeightPx) + " pixels")) ||
        (passthrough && take(outer.answers.cellWidthPx, outer.answers.cellHeightPx,
                             "the outer terminal's answer to CSI 16 t",
                             "cells of " + Pixels(outer.answers.cellWidthPx, outer.answers.cellHeightPx) + " pixels"));
    if (!taken) choice.cellWidthPx = choice.cellHeightPx = 0;
  }
  const bool pixelSizeKnown = choice.cellWidthPx > 0 && choice.cellHeightPx > 0;

  std::string why;
  bool throughTmux = false;  // the chosen images go to the outer terminal
  // An explicit request is followed even on the Linux console or where nothing answered. Any word
  // but the three image modes means symbols.
  if (request.graphics != "auto") {
    choice.pixels = request.graphics == "kitty"   ? PixelMode::Kitty
                    : request.graphics == "sixel" ? PixelMode::Sixel
                    : request.graphics == "iterm" ? PixelMode::Iterm
                                                  : PixelMode::Symbols;
    why = "--terminal-graphics=" + request.graphics;
    // tmux that draws images itself says so in its own answers; else they go past it.
    const bool tmuxDraws = (choice.pixels == PixelMode::Kitty && answers.kitty) ||
                           (choice.pixels == PixelMode::Sixel && answers.sixel);
    throughTmux = passthrough && choice.pixels != PixelMode::Symbols && !tmuxDraws;
    if (throughTmux) why += ", through tmux's passthrough to " + outerName;
    if (choice.pixels != PixelMode::Symbols && !pixelSizeKnown) {
      // Images are placed by cell: without a cell size a common 10x20 font is assumed.
      choice.cellWidthPx = 10;
      choice.cellHeightPx = 20;
      why += " (cell size unknown, 10x20 pixels assumed)";
    }
  } else if (console) {
    why = "TERM=linux: the console shows no images";
  } else if (answers.kitty || (known.kitty && !inTmux)) {
    // The terminal's own answer counts anywhere, the database's verdict only outside tmux: inside,
    // inherited variables may describe the terminal around tmux, while the output goes to tmux
    // first.
    choice.pixels = PixelMode::Kitty;
    why = answers.kitty ? "the terminal answered kitty's graphics query" : "the environment names a kitty-graphics terminal (TERM=" + term + ")";
  } else if (answers.sixel || (known.sixel && !inTmux)) {
    choice.pixels = PixelMode::Sixel;
    why = answers.sixel ? "the terminal's device attributes include sixel" : "the environment names a sixel terminal (TERM=" + term + ")";
  } else if (known.iterm && !inTmux) {
    // No query answer is consulted for this mode; it rests on the environment alone.
    choice.pixels = PixelMode::Iterm;
    why = "the environment names an iTerm2-image terminal (TERM_PROGRAM=" + EnvValue(environment, "TERM_PROGRAM") + ")";
  } else if (passthrough && (outer.answers.sixel || outerKnown.sixel)) {
    // Sixel images lie in the outer terminal's cells: tmux's own drawing of the pane
    // covers them as it would cover any text there.
    choice.pixels = PixelMode::Sixel;
    throughTmux = true;
    why = "inside tmux, through tmux's passthrough to " + outerName +
          (outer.answers.sixel ? ", which has sixel in its device attributes" : ", a sixel terminal");
  } else if (passthrough && (outer.answers.kitty || outerKnown.kitty)) {
    // Kitty images lie above the cells and outlive them: tmux showing another window
    // over the pane would leave the picture on top of it.
    why = "inside tmux with passthrough on, " + outerName +
          " has kitty graphics, whose images tmux's redraws would leave over other windows "
          "(--terminal-graphics=kitty to use them)";
  } else if (passthrough) {
    // The remarks that follow tell an outer terminal that was not asked from one that was asked
    // and stayed silent.
    why = "inside tmux with passthrough on, but neither tmux nor " + outerName + " answered an image protocol";
    if (!outer.pane.typedInto) {
      why += " (the outer terminal is not asked from a pane it does not type into)";
    } else if (!outer.answers.deviceAttributes) {
      why += " (the outer terminal answered nothing through it)";
    }
  } else {
    why = inTmux ? "inside tmux, which answered no image protocol" : "the terminal answered no image protocol";
    if (inTmux && outer.pane.known) why += " (allow-passthrough is off)";
    if (!answers.deviceAttributes) why += " (nothing answered the query)";
  }
  if (choice.pixels == PixelMode::Sixel) {
    // Where the images go: the outer terminal's registers through tmux.
    choice.sixelRegisters = throughTmux ? outer.answers.sixelRegisters : answers.sixelRegisters;
    if (choice.sixelRegisters > 0) why += ", " + std::to_string(choice.sixelRegisters) + " colour registers";
  }
  if (throughTmux) {
    // The pane's place is passed along because the outer terminal counts cells from its own
    // corner, not from the pane's.
    choice.passthrough = true;
    choice.originRow = outer.pane.top;
    choice.originColumn = outer.pane.left;
  }
  // Comes after the choice of mode because it overrules it. Only "auto" falls back like this; an
  // explicit image mode was given the assumed cell size above.
  if (request.graphics == "auto" && choice.pixels != PixelMode::Symbols && !pixelSizeKnown) {
    why += ", but it tells no cell size in pixels";
    choice.pixels = PixelMode::Symbols;
  } else if (choice.pixels != PixelMode::Symbols && request.graphics == "auto") {
    why += ", cells of " + std::to_string(choice.cellWidthPx) + "x" + std::to_string(choice.cellHeightPx) +
           " pixels from " + sizeFrom;
  }
  // The fallback to symbols may come after the passthrough was switched on, and symbols do not use
  // it.
  if (choice.pixels == PixelMode::Symbols) {
    choice.passthrough = false;
  } else if (choice.passthrough) {
    // The origin counts from 0 and is told counting from 1: an originRow of 0 reads as row 1.
    why += ", the pane at the outer terminal's row " + std::to_string(choice.originRow + 1) + ", column " +
           std::to_string(choice.originColumn + 1);
  }
  if (!ignored.empty()) why += " (" + ignored + ")";
  if (!answers.version.empty()) why += "; it names itself " + answers.version;
  if (passthrough && !outer.answers.version.empty()) why += "; the outer terminal names itself " + outer.answers.version;

  std::string depthWhy;
  // As with graphics, an unknown word falls to the last case, here 16 colours.
  if (request.colors != "auto") {
    choice.depth = request.colors == "truecolor" ? ColorDepth::TrueColor
                   : request.colors == "256"     ? ColorDepth::Indexed256
                                                 : ColorDepth::Ansi16;
    depthWhy = "--terminal-colors=" + request.colors;
  } else if (console) {
    // COLORTERM is not looked at here, so a value inherited from elsewhere cannot raise the
    // console's depth.
    choice.depth = ColorDepth::Ansi16;
    depthWhy = "TERM=linux";
  } else {
    const std::string colorTerm = EnvValue(environment, "COLORTERM");
    choice.depth = DetectColorDepth(colorTerm.c_str(), term.c_str());
    if (choice.depth == ColorDepth::TrueColor) {
      depthWhy = colorTerm.empty() ? "TERM=" + term : "COLORTERM=" + colorTerm;
    } else {
      depthWhy = "TERM=" + (term.empty() ? std::string("(unset)") : term);
      // ssh passes TERM but not COLORTERM, and Debian's xterm sets TERM=xterm: the
      // terminal's name for itself tells more where it is one that has more colours.
      const ColorDepth named = DepthOfNamedTerminal(answers.version);
      // The name may raise the depth but not lower it: TERM=xterm with a name starting "XTerm("
      // goes from 16 to 256, while xterm-256color with the same name stays at 256.
      if (ColorsOf(named) > ColorsOf(choice.depth)) {
        choice.depth = named;
        depthWhy += "; it names itself " + answers.version;
      }
    }
  }

  // Symbols asked for are passed on as given, without a check.
  if (!request.symbols.empty()) {
    choice.symbols = request.symbols;
  } else {
    // Sextants are new (Unicode 13): only terminals that draw them themselves get
    // them unasked; in other fonts they are missing and show as blanks or boxes.
    const std::string program = EnvValue(environment, "TERM_PROGRAM");
    const bool drawsSextants = term == "xterm-kitty" || term == "foot" || term.starts_with("foot-") ||
                               term == "wezterm" || term == "xterm-ghostty" || program == "WezTerm" ||
                               program == "ghostty" || !EnvValue(environment, "KITTY_WINDOW_ID").empty();
    // The console is tested first, so it gets its own set even if a variable such as
    // KITTY_WINDOW_ID is present.
    choice.symbols = console ? ConsoleSymbols : drawsSextants ? SextantSymbols : DefaultSymbols;
  }

  // The depth is the text cells' in the image modes: the images have colours of their own.
  const std::string depth = std::string(DepthName(choice.depth)) + " colours (" + depthWhy + ")";
  switch (choice.pixels) {
    case PixelMode::Symbols: choice.reason = "terminal output: symbols, " + depth; break;
    case PixelMode::Sixel:
      choice.reason = "terminal output: sixel, images in the PC's own palette (up to 256 colours), text in " + depth;
      break;
    case PixelMode::Kitty:
    case PixelMode::Iterm:
      choice.reason = std::string("terminal output: ") + ModeName(choice.pixels) +
                      ", images in 24-bit colour, text in " + depth;
      break;
  }
  if (choice.pixels == PixelMode::Symbols) choice.reason += ", symbols " + choice.symbols;
  // Whoever finally draws the images counts: the outer terminal when they pass through tmux,
  // otherwise the one that answered directly. The passthrough flag is final by now.
  const std::string& shower = choice.passthrough ? outer.answers.version : answers.version;
  choice.forgetsImages = choice.pixels == PixelMode::Sixel && shower.starts_with("XTerm(");
  choice.reason += ": " + why;
  return choice;
}

// If the ioctl fails, the size keeps its defaults and an empty note. A count of zero also keeps
// the default for that direction alone.
TerminalSize QueryTerminalSize(int fd) {
  TerminalSize size;
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) == 0) {
    if (window.ws_col > 0) size.columns = std::min<int>(window.ws_col, MaxColumns);
    if (window.ws_row > 0) size.rows = std::min<int>(window.ws_row, MaxRows);
    // Tests the raw counts, since those in `size` are already cut to the limits.
    if (window.ws_col > MaxColumns || window.ws_row > MaxRows) {
      size.note = "the window-size ioctl's " + std::to_string(window.ws_col) + "x" + std::to_string(window.ws_row) +
                  " cells taken as " + std::to_string(size.columns) + "x" + std::to_string(size.rows);
    }
    // Many terminals leave the pixel fields at zero; the cell size then stays unset and
    // ChooseOutput turns to the query's answers.
    if (window.ws_xpixel > 0 && window.ws_ypixel > 0 && window.ws_col > 0 && window.ws_row > 0) {
      // Divides by the counts as reported, not as cut: the pixels belong to the full window, and
      // fewer columns would make the cells too wide. The remainder is dropped, so 1924 pixels over
      // 240 columns gives 8.
      const int width = window.ws_xpixel / window.ws_col;
      const int height = window.ws_ypixel / window.ws_row;
      if (CellSizeBelievable(width, height, window.ws_col, window.ws_row)) {
        size.cellWidthPx = width;
        size.cellHeightPx = height;
      } else {
        // Added to a remark about the counts if there is one, so both are reported.
        size.note += std::string(size.note.empty() ? "" : "; ") + "the window-size ioctl's " +
                     Pixels(window.ws_xpixel, window.ws_ypixel) + " pixels ignored: past what any screen has";
      }
    }
  }
  return size;
}

}  // namespace host::terminal
