// The terminal display in real terminal emulators from Debian, each under its own
// virtual X server (foot, a Wayland terminal, in weston on it): one scenario per
// terminal, over half a minute of the random display with a clear, the polygon display
// and the help screen in between, as long runs are where stale regions show. At known
// moments the test has the PC write a screenshot (SIGUSR1), stops it, reads the
// terminal's window from the X server, and has the PC write another (SIGUSR1) as it goes
// on; then:
//   image modes: the picture in the window, at the layout's whole-number scale, matches
//     the PC's screenshot on at least 99.5% of its pixels; at 80x24, where the picture
//     is smaller than the mode, it matches the screenshot scaled by area averaging (the
//     one scaler's picture): pixel for pixel in kitty, and over blocks of 6x6 pixels in
//     a VT340's 16 colour registers, whose sixel pictures carry each blend's light to
//     the pixels beside it;
//   symbol mode: every colour in a cell is one of the PC colours under that cell.
// In the sixel xterm, before each check another window covers the terminal's for a moment
// and the focus comes back: xterm keeps only its last images to draw again, and the
// picture must come back whole.
// A terminal that cannot be started fails the test.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "PngFile.h"
#include "ScratchDir.h"
#include "Spawn.h"
#include "Weston.h"
#include "XScreen.h"
#include "XvfbServer.h"
#include "host/stage/Scaler.h"
#include "host/terminal/ImageView.h"
#include "host/terminal/PictureView.h"
#include "host/terminal/TermColor.h"

#ifndef KALEIDROME_EXE
#error "KALEIDROME_EXE must name the kaleidrome executable"
#endif
#ifndef FOOT_CONFIG
#error "FOOT_CONFIG must name the foot.ini the test runs foot with"
#endif
#ifndef TMUX_PASSTHROUGH_CONF
#error "TMUX_PASSTHROUGH_CONF must name the tmux configuration of the tmux row"
#endif

namespace {

using namespace std::chrono_literals;
using windowtest::RgbImage;

constexpr const char* Title = "kfr-terminal-test";
// The help screen, then the random display for 36 s of the PC's clock in four stretches:
// 14 s, a clear, 9 s, the polygon display for 3 s, 6 s, the help screen for 1 s, 7 s; Esc.
constexpr const char* Keys = "+1500 Enter +14000 x +9000 p +3000 x +6000 h +1000 Space +7000 Esc";
// The moments of the checks, each well clear of the keys': late in the first stretch,
// in the second, in the polygon display, and in the last, after the help screen.
constexpr std::chrono::milliseconds Checks[] = {13500ms, 22500ms, 26000ms, 39500ms};

struct RealTerminal {
  const char* name;
  std::vector<std::string> command;  // the emulator, up to the command it runs
  std::vector<std::string> environment;
  bool pixels;                       // an image mode is expected
  const char* expectVerbose;         // part of the --verbose line
  std::vector<std::string> extraOptions;
  bool colors256 = false;            // symbol cells in xterm's 256-colour entries
  bool wayland = false;              // runs in a Wayland compositor on the X server
  // An image mode in a terminal of this many cells, smaller than the mode: the picture
  // is compared with the screenshot through the scaler, over blocks of `block` pixels.
  int columns = 0, rows = 0;
  int block = 1;
  // Before each check another window is put over the terminal's and taken away, and the
  // focus goes elsewhere and comes back, as when a person goes to another window and
  // returns: xterm draws again only the last 16 images it was sent.
  bool uncovered = false;
};

// The xterms are 124x40 cells with no border (-b 0): cells from the window's corner.
constexpr int XtermColumns = 124, XtermRows = 40;

// The xterm palette set to the PC's 16 colours, so that symbol cells can be checked
// against the PC's colours.
std::vector<std::string> XtermPcPalette() {
  static const char* colors[16] = {"#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa",
                                   "#00aaaa", "#aaaaaa", "#555555", "#ff5555", "#55ff55", "#ffff55",
                                   "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};
  std::vector<std::string> args;
  for (int i = 0; i < 16; ++i) {
    args.push_back("-xrm");
    args.push_back("XTerm*color" + std::to_string(i) + ": " + colors[i]);
  }
  return args;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Distance(uint32_t a, dos::Rgb b) {
  const int dr = static_cast<int>(a >> 16 & 0xFF) - b.r, dg = static_cast<int>(a >> 8 & 0xFF) - b.g,
            db = static_cast<int>(a & 0xFF) - b.b;
  return std::max({std::abs(dr), std::abs(dg), std::abs(db)});
}

// The best placement of the PC's picture in the capture (scale 1 or 2) and the share of
// its pixels that match there (within 3 per channel: sixel colours are in percent). The
// PC is stopped between two screenshots, `pc` just before and `after` just after: the
// terminal shows a frame between them, so a pixel matches either.
double BestMatch(const RgbImage& shot, const host::record::IndexedImage& pc, const host::record::IndexedImage& after, int& bestX,
                 int& bestY, int& bestScale) {
  double best = 0;
  for (int scale = 1; scale <= 2; ++scale) {
    const int w = pc.width * scale, h = pc.height * scale;
    if (w > shot.width || h > shot.height) continue;
    // The picture is centred in the window give or take a few cells: the offsets
    // around the centre are tried on a grid of sample points that are not black in the
    // PC's picture (black matches the margin anywhere), then every pixel at the best.
    auto matches = [&](int ox, int oy, int x, int y) {
      const size_t at = static_cast<size_t>(y / scale * pc.width + x / scale);
      const uint32_t got = shot.At(ox + x, oy + y);
      return Distance(got, pc.palette[pc.pixels[at]]) <= 3 ||
             (after.pixels.size() == pc.pixels.size() && Distance(got, after.palette[after.pixels[at]]) <= 3);
    };
    auto score = [&](int ox, int oy) {
      int good = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) good += matches(ox, oy, x, y);
      }
      return static_cast<double>(good) / (w * h);
    };
    std::vector<std::pair<int, int>> lit;
    for (int y = 2; y < h; y += 5) {
      for (int x = 2; x < w; x += 5) {
        const dos::Rgb want = pc.palette[pc.pixels[static_cast<size_t>(y / scale * pc.width + x / scale)]];
        if (want.r + want.g + want.b != 0) lit.emplace_back(x, y);
      }
    }
    // An offset is given up at the miss that leaves it no chance to beat the best so
    // far: most are, after a few samples.
    int candidateX = 0, candidateY = 0, candidateGood = -1;
    const int samples = static_cast<int>(lit.size());
    const int centreX = (shot.width - w) / 2, centreY = (shot.height - h) / 2;
    for (int oy = std::max(0, centreY - 64); oy <= std::min(shot.height - h, centreY + 64); ++oy) {
      for (int ox = std::max(0, centreX - 64); ox <= std::min(shot.width - w, centreX + 64); ++ox) {
        const int limit = samples - candidateGood;
        int misses = 0;
        for (size_t i = 0; i < lit.size() && misses < limit; ++i) misses += !matches(ox, oy, lit[i].first, lit[i].second);
        if (misses < limit) {
          candidateGood = samples - misses;
          candidateX = ox;
          candidateY = oy;
        }
      }
    }
    const double full = score(candidateX, candidateY);
    if (full > best) {
      best = full;
      bestX = candidateX;
      bestY = candidateY;
      bestScale = scale;
    }
  }
  return best;
}

// The share of the picture that matches the PC's screenshot through the scaler, where
// PlaceImage puts it in a terminal of `columns` x `rows` cells (the window's size over
// them): the means of each `block` x `block` square of pixels within 3 a channel (kitty)
// or 24 (a VT340's error diffusion) of the scaler's, at the best of the offsets within 2
// pixels of the layout's place (the window's first pixel need not be a cell's). `pc` and
// `after` are the screenshots either side of the moment the terminal shows.
double AveragedMatch(const RgbImage& shot, const host::record::IndexedImage& pc, const host::record::IndexedImage& after,
                     int columns, int rows, int block, int& bestX, int& bestY) {
  const int cellWidth = shot.width / columns, cellHeight = shot.height / rows;
  const host::terminal::ImageLayout layout = host::terminal::PlaceImage(pc.width, columns, rows, cellWidth, cellHeight);
  const int width = layout.pictureWidth, height = layout.pictureHeight;
  auto scaled = [&](const host::record::IndexedImage& image) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    if (image.width == pc.width && image.height == pc.height) {
      host::stage::Scaler scaler(image.width, image.height, width, height);
      scaler.Scale(image.pixels.data(), image.width, image.palette, {0, 0, width, height},
                   host::stage::Scaler::Format::Rgb24, rgb.data(), width * 3);
    }
    return rgb;
  };
  const std::vector<uint8_t> before = scaled(pc), later = scaled(after);
  const int tolerance = block == 1 ? 3 : 24;
  const int x0 = layout.left * cellWidth + layout.pictureX, y0 = layout.top * cellHeight + layout.pictureY;
  double best = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const int ox = x0 + dx, oy = y0 + dy;
      if (ox < 0 || oy < 0 || ox + width > shot.width || oy + height > shot.height) continue;
      int good = 0, blocks = 0;
      for (int by = 0; by + block <= height; by += block) {
        for (int bx = 0; bx + block <= width; bx += block) {
          int got[3] = {0, 0, 0}, wantA[3] = {0, 0, 0}, wantB[3] = {0, 0, 0};
          for (int y = by; y < by + block; ++y) {
            for (int x = bx; x < bx + block; ++x) {
              const uint32_t p = shot.At(ox + x, oy + y);
              const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
              for (int c = 0; c < 3; ++c) {
                got[c] += static_cast<int>(p >> (16 - 8 * c) & 0xFF);
                wantA[c] += before[at + static_cast<size_t>(c)];
                wantB[c] += later[at + static_cast<size_t>(c)];
              }
            }
          }
          auto close = [&](const int* want) {
            for (int c = 0; c < 3; ++c) {
              if (std::abs(got[c] - want[c]) > tolerance * block * block) return false;
            }
            return true;
          };
          good += close(wantA) || close(wantB);
          ++blocks;
        }
      }
      const double share = blocks > 0 ? static_cast<double>(good) / blocks : 0;
      if (share > best) {
        best = share;
        bestX = ox;
        bestY = oy;
      }
    }
  }
  return best;
}

class InRealTerminal : public ::testing::TestWithParam<RealTerminal> {};

TEST_P(InRealTerminal, TheTerminalShowsThePcsScreen) {
  const RealTerminal& t = GetParam();
  windowtest::XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.Start(1100, 820, error)) << error;
  terminal_test::Weston compositor;
  if (t.wayland) {
    ASSERT_TRUE(compositor.Start(server.Name(), 1000, 760, error)) << error;
  }
  // Kept when the test fails: the PC's screenshots and the windows' pictures beside them.
  testsupport::ScratchDir scratch(std::string("kfr-real-") + t.name);
  scratch.KeepIfFailed();
  const std::string dir = scratch.Path();
  const std::string pidFile = dir + "/pid", errFile = dir + "/err", statusFile = dir + "/status";
  std::string inner = "echo \\$\\$ > " + pidFile + "; exec " KALEIDROME_EXE " --display=terminal --verbose --seed=5 --driver-dir= "
                      "--screenshot=" + dir + "/shot.png --keys='" + Keys + "'";
  for (const std::string& option : t.extraOptions) inner += " " + option;
  inner += " 2>" + errFile;
  const std::string script = "sh -c \"" + inner + "\"; echo $? > " + statusFile;

  std::vector<std::string> set = {"DISPLAY=" + server.Name(), "LANG=C.UTF-8"};
  set.insert(set.end(), t.environment.begin(), t.environment.end());
  std::vector<std::string> unset = {"TMUX", "COLORTERM", "KITTY_WINDOW_ID", "TERM_PROGRAM", "WAYLAND_DISPLAY"};
  if (t.wayland) {
    set.push_back("WAYLAND_DISPLAY=" + compositor.Socket());
    set.push_back("XDG_RUNTIME_DIR=" + compositor.RuntimeDir());
  }
  testsupport::ChildOptions options;
  options.environment = testsupport::TestEnvironment(set, unset);
  std::vector<std::string> args = t.command;
  args.insert(args.end(), {"sh", "-c", script});
  // One still running when the test ends is killed.
  testsupport::Child terminal(args, options);
  windowtest::XScreen x;
  ASSERT_TRUE(x.Connect(server.Name(), error)) << error;
  // A Wayland terminal is seen in the compositor's window.
  const unsigned long window = x.FindWindow(t.wayland ? terminal_test::Weston::WindowTitle : Title, 15s);
  if (window == 0) {
    FAIL() << t.name << " did not open its window (is Debian's " << t.command[0] << " installed?); it says: "
           << terminal.ErrSoFar();
  }
  pid_t pc = 0;
  for (int i = 0; i < 200 && pc == 0; ++i) {
    std::this_thread::sleep_for(50ms);
    pc = std::atoi(ReadFile(pidFile).c_str());
  }
  if (pc == 0) {
    FAIL() << "kaleidrome did not start in " << t.name << " (is Debian's " << t.command[0] << " installed?); it says: "
           << terminal.ErrSoFar();
  }

  // The PC's clock goes on while it is stopped: the checks stay at their moments.
  const auto start = std::chrono::steady_clock::now();
  int shots = 0;
  auto screenshot = [&](int n, host::record::IndexedImage& picture) {
    const std::string png = dir + "/shot-" + std::to_string(n) + ".png";
    bool read = false;
    for (int i = 0; i < 200 && !read; ++i) {  // up to 5 s: a loaded machine is slow to write it
      std::this_thread::sleep_for(25ms);
      read = windowtest::ReadIndexedPng(png, picture, error);
    }
    return read;
  };
  for (auto at : Checks) {
    std::this_thread::sleep_until(start + at);
    if (t.uncovered) {
      // While the PC runs: a stop and a continue of its own has it draw the picture whole.
      x.Focus(x.Root());
      x.Cover(window);
      x.Focus(window);
      std::this_thread::sleep_for(700ms);
    }
    host::record::IndexedImage picture, after;
    kill(pc, SIGUSR1);
    ASSERT_TRUE(screenshot(++shots, picture)) << error;
    kill(pc, SIGSTOP);
    // The terminal draws what it was sent: on a loaded machine that can take seconds, so
    // the window is read until two looks 300 ms apart agree.
    RgbImage shot = x.Capture(window);
    for (int look = 0; look < 20; ++look) {
      std::this_thread::sleep_for(300ms);
      RgbImage again = x.Capture(window);
      const bool settled = again.pixels == shot.pixels;
      shot = std::move(again);
      if (settled && look > 0) break;
    }
    kill(pc, SIGUSR1);
    kill(pc, SIGCONT);
    ASSERT_TRUE(screenshot(++shots, after)) << error;
    SCOPED_TRACE("screenshot " + std::to_string(shots));
    {
      // Kept beside the PC's screenshot for a look when the comparison fails.
      std::ofstream ppm(dir + "/window-" + std::to_string(shots) + ".ppm", std::ios::binary);
      ppm << "P6\n" << shot.width << " " << shot.height << "\n255\n";
      for (uint32_t p : shot.pixels) ppm << static_cast<char>(p >> 16) << static_cast<char>(p >> 8) << static_cast<char>(p);
    }
    if (t.pixels && t.columns > 0) {
      int ox = 0, oy = 0;
      const double match = AveragedMatch(shot, picture, after, t.columns, t.rows, t.block, ox, oy);
      EXPECT_GE(match, 0.995) << t.name << ": best at " << ox << "," << oy;
    } else if (t.pixels) {
      int ox = 0, oy = 0, scale = 0;
      const double match = BestMatch(shot, picture, after, ox, oy, scale);
      EXPECT_GE(match, 0.995) << t.name << ": best at " << ox << "," << oy << " scale " << scale;
    } else {
      // Symbols: every pixel of a picture cell is one of the colours that the PC's
      // pixels under that cell have (as the terminal shows them: the xterm palette is
      // set to the PC's 16 colours; 256-colour cells use xterm's nearest entry).
      const int XtermCellWidth = shot.width / XtermColumns, XtermCellHeight = shot.height / XtermRows;
      const int columns = XtermColumns, rows = XtermRows;
      const auto layout = host::terminal::FitPicture(columns, rows, static_cast<double>(XtermCellHeight) / XtermCellWidth);
      auto shown = [&t](dos::Rgb c) {
        if (t.colors256) {
          const int i = host::terminal::Nearest256(c);
          static const int levels[6] = {0, 95, 135, 175, 215, 255};
          if (i >= 232) {
            const uint32_t v = static_cast<uint32_t>(8 + 10 * (i - 232));
            return v << 16 | v << 8 | v;
          }
          const int n = i - 16;
          return static_cast<uint32_t>(levels[n / 36]) << 16 | static_cast<uint32_t>(levels[n / 6 % 6]) << 8 |
                 static_cast<uint32_t>(levels[n % 6]);
        }
        return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
      };
      int wrongCells = 0, litCells = 0, pcLitCells = 0;
      uint32_t example = 0;
      for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
          std::set<uint32_t> allowed;
          const int x0 = std::max(0, column * picture.width / layout.columns - 1);
          const int x1 = std::min(picture.width, (column + 1) * picture.width / layout.columns + 1);
          const int y0 = std::max(0, row * picture.height / layout.rows - 1);
          const int y1 = std::min(picture.height, (row + 1) * picture.height / layout.rows + 1);
          for (const host::record::IndexedImage* image : {&picture, &after}) {
            for (int y = y0; y < y1; ++y) {
              for (int x = x0; x < x1; ++x) {
                allowed.insert(shown(image->palette[image->pixels[static_cast<size_t>(y * image->width + x)]]));
              }
            }
          }
          bool wrong = false, lit = false;
          for (int y = 0; y < XtermCellHeight && !wrong; ++y) {
            for (int x = 0; x < XtermCellWidth && !wrong; ++x) {
              const uint32_t pixel = shot.At((layout.left + column) * XtermCellWidth + x, (layout.top + row) * XtermCellHeight + y);
              lit = lit || pixel != 0;
              if (!allowed.count(pixel)) {
                wrong = true;
                example = pixel;
              }
            }
          }
          wrongCells += wrong;
          litCells += lit;
          pcLitCells += allowed.size() > 1 || (allowed.size() == 1 && *allowed.begin() != 0);
        }
      }
      EXPECT_GE(litCells, pcLitCells / 2) << t.name << ": the PC's figures are hardly there";
      EXPECT_GT(pcLitCells, 0);
      EXPECT_LE(wrongCells, layout.columns * layout.rows / 200)
          << t.name << ": cells with a colour of none of their PC pixels, e.g. " << std::hex << example;
    }
  }
  for (int i = 0; i < 200 && !terminal.Poll(); ++i) std::this_thread::sleep_for(50ms);
  const std::string verbose = ReadFile(errFile);
  EXPECT_NE(verbose.find(t.expectVerbose), std::string::npos) << verbose;
  EXPECT_EQ(ReadFile(statusFile), "0\n") << "kaleidrome's exit status; stderr: " << verbose;
}

std::vector<std::string> Xterm(const std::vector<std::string>& extra, const char* geometry = "124x40+0+0") {
  // UTF-8 (-u8): in the C locale's 8-bit mode xterm would take the symbols' bytes for
  // control characters. The bitmap "fixed" font here has no block elements: DejaVu Sans
  // Mono has them all, drawn without antialiasing so that cells hold their pens only.
  std::vector<std::string> command = {"xterm", "-u8", "-T", Title, "-geometry", geometry, "-b", "0",
                                      "-fa", "DejaVu Sans Mono:antialias=false:hinting=false", "-fs", "8"};
  command.insert(command.end(), extra.begin(), extra.end());
  command.push_back("-e");
  return command;
}

INSTANTIATE_TEST_SUITE_P(
    Emulators, InRealTerminal,
    ::testing::Values(
        RealTerminal{"xterm_vt340_sixel",
                     Xterm({"-ti", "vt340", "-tn", "xterm"}),  // a VT340's 16 colour registers
                     {},
                     true,
                     "terminal output: sixel",
                     {},
                     false,
                     false,
                     0,
                     0,
                     1,
                     true},
        RealTerminal{"xterm_vt340_sixel_80x24",
                     // A VT340's 16 colour registers, which xterm gives it only when told.
                     Xterm({"-ti", "vt340", "-tn", "xterm", "-xrm", "XTerm*numColorRegisters: 16"}, "80x24+0+0"),
                     {},
                     true,
                     "the terminal's device attributes include sixel, 16 colour registers",
                     {},
                     false,
                     false,
                     80,
                     24,
                     6},
        RealTerminal{"xterm_vt340_tmux_passthrough_sixel", [] {
                       // tmux in the xterm, the display in tmux: images past tmux to the xterm.
                       auto c = Xterm({"-ti", "vt340", "-tn", "xterm"});
                       c.insert(c.end(), {"tmux", "-L", "kfr-real-" + std::to_string(getpid()), "-f",
                                          TMUX_PASSTHROUGH_CONF, "new-session"});
                       return c;
                     }(),
                     {},
                     true,
                     "terminal output: sixel, images in the PC's own palette (up to 256 colours), text in 256 colours "
                     "(TERM=tmux-256color): inside tmux, through tmux's passthrough",
                     {}},
        RealTerminal{"mlterm_sixel",
                     {"mlterm", "--title", Title, "--geometry", "100x30+0+0", "-e"},
                     {},
                     true,
                     "terminal output: sixel",
                     {}},
        RealTerminal{"kitty_graphics",
                     {"kitty", "--config", "NONE", "--title", Title, "-o", "initial_window_width=1000",
                      "-o", "initial_window_height=760", "-o", "remember_window_size=no", "-o",
                      "window_padding_width=0"},
                     {"LIBGL_ALWAYS_SOFTWARE=1"},
                     true,
                     "terminal output: kitty",
                     {}},
        RealTerminal{"kitty_graphics_80x24",
                     {"kitty", "--config", "NONE", "--title", Title, "-o", "initial_window_width=80c",
                      "-o", "initial_window_height=24c", "-o", "remember_window_size=no", "-o",
                      "window_padding_width=0"},
                     {"LIBGL_ALWAYS_SOFTWARE=1"},
                     true,
                     "terminal output: kitty",
                     {},
                     false,
                     false,
                     80,
                     24},
        RealTerminal{"xterm_256_symbols", [] {
                       auto c = Xterm(XtermPcPalette());
                       c.insert(c.end() - 1, {"-tn", "xterm-256color"});
                       return c;
                     }(),
                     {}, false, "terminal output: symbols, 256 colours (TERM=xterm-256color)", {}, true},
        // Debian's xterm says TERM=xterm: its 256 colours are known by its name for itself.
        RealTerminal{"xterm_named_symbols", [] {
                       auto c = Xterm(XtermPcPalette());
                       c.insert(c.end() - 1, {"-tn", "xterm"});
                       return c;
                     }(),
                     {}, false, "terminal output: symbols, 256 colours (TERM=xterm; it names itself XTerm(", {}, true},
        RealTerminal{"xterm_16_symbols", [] {
                       auto c = Xterm(XtermPcPalette());
                       c.insert(c.end() - 1, {"-tn", "xterm"});
                       return c;
                     }(),
                     {}, false, "terminal output: symbols, 16 colours (--terminal-colors=16)", {"--terminal-colors=16"}},
        RealTerminal{"foot_sixel",
                     {"foot", "--config=" FOOT_CONFIG, "--title", Title, "--log-level=error"},
                     {},
                     true,
                     "terminal output: sixel",
                     {},
                     false,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
