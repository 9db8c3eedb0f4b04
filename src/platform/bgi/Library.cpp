// The library's state machine: driver table, InitGraph and the mode changes, the drawing
// settings and the calls that draw. Every public method traces itself first thing it
// knows its results, before any synchronisation point, so a run that ends at one still
// has the line.
#include "platform/bgi/Library.h"

#include <algorithm>
#include <stdexcept>

#include "platform/bgi/DriverFile.h"
#include "platform/bgi/ErrorText.h"
#include "platform/bgi/Palettes.h"
#include "platform/bgi/Styles.h"
#include "platform/bgi/Trace.h"

namespace bgi {

namespace {

// Keeps the state of one graphics library and draws into its machine's video memory. Drivers sit
// in a table, the ten standard ones first and user drivers behind them; InitGraph picks one, finds
// its mode record, checks the adapter and enters the mode, which resets all drawing settings.
// Setters change `draw_` and `text_`, and the drawing calls pass these to the raster code. Errors
// are kept in `result_` until GraphResult collects them. `initialised_` says a driver is loaded,
// `graphics_` that its mode is on screen. This pointer names the library that the free functions
// use.
Library* current = nullptr;

// The names of drivers 1 to 10.
constexpr std::string_view StandardDriverNames[10] = {"CGA",     "CGA",  "EGAVGA", "EGAVGA", "EGAVGA",
                                                      "IBM8514", "HERC", "ATT",    "EGAVGA", "PC3270"};

// Borland's stroked font files, fonts 1 to 10; the library has none of them.
constexpr std::string_view FontFileNames[10] = {"TRIP.CHR", "LITT.CHR", "SANS.CHR", "GOTH.CHR", "SCRI.CHR",
                                                "SIMP.CHR", "TSCR.CHR", "LCOM.CHR", "EURO.CHR", "BOLD.CHR"};
constexpr uint16_t MaxTextSize = 10;

// Changes ASCII letters only, independent of locale; other characters stay and are left for
// ValidDriverName to refuse.
std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// x = round(10000 * 4/3 * height / width), y = 10000: a circle of radius r spans r
// pixels across and r * x / y pixels down, which is round on a 4:3 screen.
int AspectX(int width, int height) {
  // Adding half the denominator rounds to nearest. 320x200 gives 8000000 / 960, so 8333; 640x480
  // gives exactly 10000. With sides up to 4096 the numerator fits in 32 bits.
  const long numerator = 40000L * height;
  const long denominator = 3L * width;
  return static_cast<int>((numerator + denominator / 2) / denominator);
}

}  // namespace

// These ten entries must come first and stay in order: slot n is driver n + 1, and SlotOf,
// DriverNumberOf and the user driver count all depend on it.
Library::Library(dos::Machine& machine, AdapterConfig adapter) : machine_(machine), adapter_(adapter) {
  for (std::string_view name : StandardDriverNames) table_.push_back({std::string(name), std::nullopt, nullptr});
}

// ---- driver table ----------------------------------------------------------------

std::optional<size_t> Library::SlotOf(int driver) const {
  // Standard numbers start at 1, slots at 0, so driver 9 is slot 8. User drivers start at slot 10
  // with FirstUserDriver.
  if (driver >= 1 && driver <= 10) return static_cast<size_t>(driver - 1);
  const size_t users = table_.size() - 10;
  if (driver >= FirstUserDriver && static_cast<size_t>(driver - FirstUserDriver) < users) {
    return 10 + static_cast<size_t>(driver - FirstUserDriver);
  }
  return std::nullopt;
}

// Gives the lowest number that carries the name, although several may: "EGAVGA" stands for 3, 4, 5
// and 9 and gives 3. 0 means unknown, which is no driver's number.
int Library::DriverNumberOf(std::string_view name) const {
  for (size_t slot = 0; slot < table_.size(); ++slot) {
    if (table_[slot].name != name) continue;
    return slot < 10 ? static_cast<int>(slot) + 1 : FirstUserDriver + static_cast<int>(slot - 10);
  }
  return 0;
}

// The image is parsed into a DriverInfo of its own, so the table does not refer to the caller's
// bytes. Its name must already be in the table, which for a user driver means InstallUserDriver
// comes first. Success leaves `result_` as it was.
int16_t Library::RegisterBGIdriver(DriverImage image) {
  const std::optional<DriverInfo> info = ParseDriverImage(image);
  const int number = info ? DriverNumberOf(info->name) : 0;
  int16_t answer = grInvalidDriver;
  if (number == 0) {
    result_ = grInvalidDriver;
  } else {
    // All entries of that name get the image, so one EGAVGA image serves all four of its driver
    // numbers.
    for (TableEntry& entry : table_) {
      if (entry.name == info->name) entry.image = *info;
    }
    // The answer is one below the driver number: an EGAVGA image gives 2.
    answer = static_cast<int16_t>(number - 1);
  }
  if (Tracing()) TraceLine(TraceArgs("RegisterBGIdriver").Text(info ? info->name : "").Results().Int(answer).Line());
  return answer;
}

int16_t Library::InstallUserDriver(std::string_view name, DetectRoutine detect) {
  const std::string upper = UpperCase(name);
  int16_t answer = grError;
  if (!ValidDriverName(upper)) {
    result_ = grError;
  } else if (const int known = DriverNumberOf(upper); known != 0) {
    // A name already in the table keeps its entry and number, and the `detect` passed with it is
    // ignored.
    answer = static_cast<int16_t>(known);
  } else if (table_.size() - 10 >= static_cast<size_t>(MaxUserDrivers)) {
    result_ = grError;
  } else {
    table_.push_back({upper, std::nullopt, detect});
    // The new entry is already in the table, so the first user driver makes the size 11 and gets
    // FirstUserDriver itself.
    answer = static_cast<int16_t>(FirstUserDriver + static_cast<int>(table_.size() - 11));
  }
  if (Tracing()) TraceLine(TraceArgs("InstallUserDriver").Text(name).Results().Int(answer).Line());
  return answer;
}

// Returns its code and leaves `result_` to the caller. `out` is written only on grOk. A registered
// image takes precedence over a file, and then the path is not used.
int16_t Library::FindDriver(int driver, std::string_view path, DriverInfo& out) {
  const std::optional<size_t> slot = SlotOf(driver);
  if (!slot) return grInvalidDriver;
  const TableEntry& entry = table_[*slot];
  if (entry.image) {
    out = *entry.image;
    return grOk;
  }
  // Stored before the load, so that GraphErrorMsg can name the file when loading fails.
  lastDriverFile_ = entry.name + ".BGI";
  DriverFileResult loaded = LoadDriverFile(DriverFilePath(path, lastDriverFile_));
  if (loaded.code != grOk) return loaded.code;
  // A file that holds a valid driver under another name is still refused.
  if (loaded.driver->name != entry.name) return grInvalidDriver;
  out = std::move(*loaded.driver);
  return grOk;
}

// ---- modes -----------------------------------------------------------------------

int16_t Library::CheckHardware(const DriverMode& mode) const {
  // The adapter is tested before the memory, so a mode that fails both reports the missing
  // hardware.
  if (!AdapterProvides(adapter_.kind, mode.hardware)) return DriverNoHardware;
  if (mode.memoryBytes > AdapterVideoMemory(adapter_)) return DriverNoVideoMemory;
  return grOk;
}

void Library::InitGraph(int16_t& driver, int16_t& mode, std::string_view driverPath) {
  // Both arguments may be overwritten below, and the trace line needs the values that came in.
  const int16_t driverIn = driver, modeIn = mode;
  bool entered = false;
  int number = driver, modeNumber = mode;
  // An explicit driver number counts as detected; only Detect has to earn it.
  bool detected = true;
  if (driver == Detect) {
    detected = false;
    // Installed drivers with a detection routine are asked first, in their order.
    for (size_t slot = 10; slot < table_.size() && !detected; ++slot) {
      if (table_[slot].detect == nullptr) continue;
      const int16_t found = table_[slot].detect();
      // The routine's answer is a mode number, so 0 is a success; a negative answer passes the
      // turn to the next driver.
      if (found >= 0) {
        number = FirstUserDriver + static_cast<int>(slot - 10);
        modeNumber = found;
        detected = true;
      }
    }
    if (!detected) {
      if (const std::optional<Detection> hardware = DetectAdapter(adapter_.kind)) {
        number = hardware->driver;
        modeNumber = hardware->mode;
        detected = true;
      }
    }
  }
  // Failures from here to the missing mode record put the code in both `result_` and `driver`, and
  // leave `mode` and any driver already in use alone.
  if (!detected) {
    result_ = grNotDetected;
    driver = grNotDetected;
  } else {
    DriverInfo info;
    const int16_t found = FindDriver(number, driverPath, info);
    const DriverMode* record = found == grOk ? info.FindMode(number, modeNumber) : nullptr;
    if (found != grOk) {
      result_ = found;
      driver = found;
    } else if (record == nullptr) {
      result_ = grInvalidMode;
      driver = grInvalidMode;
    } else {
      // From here the caller gets the numbers really used, which after detection differ from those
      // passed in.
      driver = static_cast<int16_t>(number);
      mode = static_cast<int16_t>(modeNumber);
      // A refusal of the driver's own goes to the status only.
      if (const int16_t refused = CheckHardware(*record); refused != grOk) {
        result_ = refused;
      } else {
        // `record` points into `info`, which is moved away on the next line, so the mode is copied
        // first.
        const DriverMode chosen = *record;
        driver_ = std::move(info);
        initialised_ = true;
        EnterMode(number, chosen);
        result_ = grOk;
        entered = true;
      }
    }
  }
  if (Tracing()) {
    TraceLine(TraceArgs("InitGraph")
                  .Int(driverIn)
                  .Int(modeIn)
                  .Text(driverPath)
                  .Results()
                  .Int(driver)
                  .Int(mode)
                  .Int(result_)
                  .Line());
  }
  // Comes last, after the state is complete and the trace line is out.
  if (entered) machine_.Sync();
}

// Both InitGraph and SetGraphMode come through here after CheckHardware has passed. It leaves
// `initialised_` alone, so InitGraph sets that itself.
void Library::EnterMode(int driver, const DriverMode& mode) {
  dos::GraphicsModeInfo info;
  // The number in use, not the record's own, which may be 0.
  info.driver = driver;
  info.mode = mode.mode;
  info.width = mode.width;
  info.height = mode.height;
  info.colors = mode.colors;
  info.biosMode = mode.biosMode;
  info.palette = DefaultPalette(mode.palette, mode.colors);
  machine_.GetVideo().SetGraphicsMode(info);
  graphics_ = true;
  driverNumber_ = driver;
  modeNumber_ = mode.mode;
  mode_ = mode;
  // Must follow the assignment of `mode_`, from which the defaults take their size and colours.
  ResetDefaults();
}

void Library::ResetDefaults() {
  // The largest colour count, 256, gives 255 and still fits in a byte.
  const uint8_t maxColor = static_cast<uint8_t>(mode_.colors - 1);
  draw_ = raster::DrawState{};
  // The corners are inclusive: a width of 320 gives a right edge of 319.
  draw_.view = {0, 0, mode_.width - 1, mode_.height - 1, true};
  draw_.color = maxColor;
  draw_.fillColor = maxColor;
  // Dereferenced without a test, so the solid fill pattern, like the solid line style below, has
  // to exist in its table.
  draw_.fillPattern = *PredefinedFillPattern(static_cast<uint16_t>(FillStyle::Solid));
  draw_.linePattern = *LineStylePattern(static_cast<uint16_t>(LineStyle::Solid), 0);
  draw_.thickness = NormWidth;
  draw_.writeMode = raster::WriteMode::Copy;
  draw_.aspectX = AspectX(mode_.width, mode_.height);
  draw_.aspectY = 10000;
  text_ = TextSettings{};
  cpX_ = cpY_ = 0;
}

// Keeps the driver and `mode_`: GetMaxX and the like go on answering, and SetGraphMode can return
// to graphics. When text mode is already on, nothing happens and no synchronisation takes place.
void Library::RestoreCrtMode() {
  if (Tracing()) TraceLine("RestoreCrtMode");
  if (!CheckInitialised() || !graphics_) return;
  machine_.GetVideo().SetTextMode();
  graphics_ = false;
  machine_.Sync();
}

void Library::SetGraphMode(int16_t mode) {
  if (Tracing()) TraceLine(TraceArgs("SetGraphMode").Int(mode).Line());
  if (!CheckInitialised()) return;
  // Searches the driver already loaded, under the number InitGraph settled on. A refusal leaves
  // the current mode and settings as they are; a success does not clear an earlier error from
  // `result_`.
  const DriverMode* record = driver_.FindMode(driverNumber_, mode);
  if (record == nullptr) {
    result_ = grInvalidMode;
    return;
  }
  if (const int16_t refused = CheckHardware(*record); refused != grOk) {
    result_ = refused;
    return;
  }
  EnterMode(driverNumber_, *record);
  machine_.Sync();
}

// Registered images and installed user drivers stay in the table, so a later InitGraph can use
// them again. After RestoreCrtMode the screen is already in text mode, and only the state is
// cleared.
void Library::CloseGraph() {
  if (Tracing()) TraceLine("CloseGraph");
  if (!CheckInitialised()) return;
  const bool wasGraphics = graphics_;
  initialised_ = false;
  graphics_ = false;
  driver_ = DriverInfo{};
  if (wasGraphics) {
    machine_.GetVideo().SetTextMode();
    machine_.Sync();
  }
}

// ---- status and queries ----------------------------------------------------------

int16_t Library::GraphResult() {
  // Reading clears: after one failure the first call gives its code and the next gives 0. A later
  // error replaces an uncollected one.
  const int16_t code = result_;
  result_ = grOk;
  return code;
}

std::string Library::GraphErrorMsg(int16_t code) const { return ErrorText(code, lastDriverFile_, lastFontFile_); }

// `mode_` keeps its old values after CloseGraph, hence the test.
int16_t Library::GetMaxX() const { return initialised_ ? static_cast<int16_t>(mode_.width - 1) : 0; }

int16_t Library::GetMaxY() const { return initialised_ ? static_cast<int16_t>(mode_.height - 1) : 0; }

uint16_t Library::GetMaxColor() const { return initialised_ ? static_cast<uint16_t>(mode_.colors - 1) : 0; }

void Library::GetAspectRatio(uint16_t& xAspect, uint16_t& yAspect) const {
  xAspect = initialised_ ? static_cast<uint16_t>(draw_.aspectX) : 10000;
  yAspect = 10000;
}

// ---- settings --------------------------------------------------------------------

bool Library::CheckInitialised() {
  if (initialised_) return true;
  result_ = grNoInitGraph;
  return false;
}

// Values too high become the highest colour rather than wrapping: 15 in a 4-colour mode becomes 3.
uint8_t Library::Clamp(uint16_t color) const {
  return static_cast<uint8_t>(std::min<uint16_t>(color, GetMaxColor()));
}

void Library::SetTextStyle(uint16_t font, uint16_t direction, uint16_t size) {
  if (Tracing()) TraceLine(TraceArgs("SetTextStyle").Int(font).Int(direction).Int(size).Line());
  if (!CheckInitialised()) return;
  // Must come before the file name lookup, which would otherwise run past the ten names.
  if (font > BoldFont) {
    result_ = grInvalidFontNum;
    return;
  }
  // A stroked font ends in an error with its file name noted; the text settings in force stay as
  // they were.
  if (font != DefaultFont) {
    lastFontFile_ = FontFileNames[font - 1];
    result_ = grFontNotFound;
    return;
  }
  text_.font = DefaultFont;
  text_.direction = direction == HorizDir ? TextDirection::Horizontal : TextDirection::Vertical;
  // Size 0 becomes 1 and 25 becomes 10, without an error.
  text_.size = std::clamp<int>(size, 1, MaxTextSize);
}

void Library::SetTextJustify(uint16_t horizontal, uint16_t vertical) {
  if (Tracing()) TraceLine(TraceArgs("SetTextJustify").Int(horizontal).Int(vertical).Line());
  if (!CheckInitialised()) return;
  // Both values are checked before either is stored, so a failed call changes nothing and the
  // casts get only 0 to 2.
  if (horizontal > RightText || vertical > TopText) {
    result_ = grError;
    return;
  }
  text_.horizontal = static_cast<HorizontalJustify>(horizontal);
  text_.vertical = static_cast<VerticalJustify>(vertical);
}

void Library::SetWriteMode(int16_t mode) {
  if (Tracing()) TraceLine(TraceArgs("SetWriteMode").Int(mode).Line());
  if (!CheckInitialised()) return;
  if (mode != CopyPut && mode != XORPut) {
    result_ = grError;
    return;
  }
  draw_.writeMode = mode == CopyPut ? raster::WriteMode::Copy : raster::WriteMode::Xor;
}

void Library::SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
  if (Tracing()) TraceLine(TraceArgs("SetViewPort").Int(x1).Int(y1).Int(x2).Int(y2).Int(clip ? 1 : 0).Line());
  if (!CheckInitialised()) return;
  // The corners are absolute screen positions and inclusive: 319 is the last x2 for a width of
  // 320. Equal corners are allowed and give a view one pixel wide or high.
  if (x1 < 0 || y1 < 0 || x2 >= mode_.width || y2 >= mode_.height || x1 > x2 || y1 > y2) {
    result_ = grError;
    return;
  }
  draw_.view = {x1, y1, x2, y2, clip};
  // The current position does not carry over from the old view.
  cpX_ = cpY_ = 0;
}

void Library::SetColor(uint16_t color) {
  if (Tracing()) TraceLine(TraceArgs("SetColor").Int(color).Line());
  if (!CheckInitialised()) return;
  draw_.color = Clamp(color);
}

void Library::SetFillStyle(uint16_t pattern, uint16_t color) {
  if (Tracing()) TraceLine(TraceArgs("SetFillStyle").Int(pattern).Int(color).Line());
  if (!CheckInitialised()) return;
  // Looked up before anything is stored, so an unknown pattern leaves the old colour in place too.
  const std::optional<raster::FillPattern> bits = PredefinedFillPattern(pattern);
  if (!bits) {
    result_ = grError;
    return;
  }
  draw_.fillPattern = *bits;
  draw_.fillColor = Clamp(color);
}

void Library::SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  if (Tracing()) TraceLine(TraceArgs("SetLineStyle").Int(style).Int(pattern).Int(thickness).Line());
  if (!CheckInitialised()) return;
  const std::optional<uint16_t> bits = LineStylePattern(style, pattern);
  // Only thicknesses 1 and 3 exist; a wrong one also keeps the old line pattern.
  if (!bits || (thickness != NormWidth && thickness != ThickWidth)) {
    result_ = grError;
    return;
  }
  draw_.linePattern = *bits;
  draw_.thickness = thickness;
}

// ---- drawing ---------------------------------------------------------------------

bool Library::CanDraw() {
  if (!CheckInitialised()) return false;
  return graphics_ && machine_.GetVideo().Graphics();
}

// Taken afresh for each drawing call, with the size from the video rather than `mode_`, so no
// canvas is carried over a mode change.
raster::Canvas Library::Canvas() {
  dos::Video& video = machine_.GetVideo();
  return {video.Pixels(), video.Width(), video.Height()};
}

// Tells the video that its pixels changed; each drawing call ends with it, after the last write.
void Library::Drawn() { machine_.GetVideo().Changed(); }

void Library::Circle(int16_t x, int16_t y, uint16_t radius) {
  if (Tracing()) TraceLine(TraceArgs("Circle").Int(x).Int(y).Int(radius).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  raster::DrawCircle(canvas, draw_, x, y, radius);
  // The centre becomes the current position, so a LineTo after a Circle starts there.
  cpX_ = x;
  cpY_ = y;
  Drawn();
}

// Leaves the current position alone, unlike LineTo.
void Library::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (Tracing()) TraceLine(TraceArgs("Line").Int(x1).Int(y1).Int(x2).Int(y2).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  raster::DrawLine(canvas, draw_, x1, y1, x2, y2);
  Drawn();
}

void Library::LineTo(int16_t x, int16_t y) {
  if (Tracing()) TraceLine(TraceArgs("LineTo").Int(x).Int(y).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  // Starts at the current position and then moves it: after SetViewPort, LineTo(10, 5) runs from
  // (0, 0), and the next LineTo starts at (10, 5).
  raster::DrawLine(canvas, draw_, cpX_, cpY_, x, y);
  cpX_ = x;
  cpY_ = y;
  Drawn();
}

void Library::Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (Tracing()) TraceLine(TraceArgs("Bar").Int(x1).Int(y1).Int(x2).Int(y2).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  raster::FillBar(canvas, draw_, x1, y1, x2, y2);
  Drawn();
}

void Library::FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius) {
  if (Tracing()) TraceLine(TraceArgs("FillEllipse").Int(x).Int(y).Int(xRadius).Int(yRadius).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  raster::FillEllipseShape(canvas, draw_, x, y, xRadius, yRadius);
  Drawn();
}

void Library::PieSlice(int16_t x, int16_t y, uint16_t startAngle, uint16_t endAngle, uint16_t radius) {
  if (Tracing()) TraceLine(TraceArgs("PieSlice").Int(x).Int(y).Int(startAngle).Int(endAngle).Int(radius).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  raster::DrawPieSlice(canvas, draw_, x, y, startAngle, endAngle, radius);
  Drawn();
}

void Library::FillPoly(uint16_t count, const PointType* points) {
  if (Tracing()) {
    TraceArgs args("FillPoly");
    args.Int(count);
    // Tracing runs before the arguments are tested, so it needs its own null check; `count` is
    // traced either way.
    if (points != nullptr) {
      for (uint16_t i = 0; i < count; ++i) args.Int(points[i].x).Int(points[i].y);
    }
    TraceLine(args.Line());
  }
  // CanDraw comes first, so a missing driver is recorded even when there are no points. Null or
  // empty input is ignored without an error.
  if (!CanDraw() || points == nullptr || count == 0) return;
  raster::Canvas canvas = Canvas();
  raster::FillPolygon(canvas, draw_, std::span<const raster::Point>(points, count));
  Drawn();
}

void Library::FloodFill(int16_t x, int16_t y, uint16_t border) {
  if (Tracing()) TraceLine(TraceArgs("FloodFill").Int(x).Int(y).Int(border).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  // The border is limited as SetColor limits its colour, so an outline drawn with colour 15 in a
  // 4-colour mode and a border of 15 both mean 3.
  raster::FloodFillArea(canvas, draw_, x, y, Clamp(border));
  Drawn();
}

void Library::OutTextXY(int16_t x, int16_t y, std::string_view text) {
  if (Tracing()) TraceLine(TraceArgs("OutTextXY").Int(x).Int(y).Text(text).Line());
  if (!CanDraw()) return;
  raster::Canvas canvas = Canvas();
  // DrawText gets screen positions, so the view's origin is added here: x = 5 in a view starting
  // at 100 gives 105.
  DrawText(canvas, draw_.view, draw_.view.left + x, draw_.view.top + y, text, text_, draw_.color);
  Drawn();
}

void Library::ClearDevice() {
  if (Tracing()) TraceLine("ClearDevice");
  if (!CanDraw()) return;
  dos::Video& video = machine_.GetVideo();
  // Clears the whole screen, not just the view, which itself stays in force.
  std::fill_n(video.Pixels(), static_cast<size_t>(video.Width()) * static_cast<size_t>(video.Height()), uint8_t{0});
  cpX_ = cpY_ = 0;
  Drawn();
}

// ---- trace and the current library -----------------------------------------------

void Library::TraceLine(std::string_view line) {
  *trace_ << machine_.ClockMs() << ' ' << line << '\n';
}

// Throws when none is current; callers that can do without one ask HasCurrentLibrary first.
Library& CurrentLibrary() {
  if (current == nullptr) throw std::logic_error("no graphics library is current");
  return *current;
}

bool HasCurrentLibrary() { return current != nullptr; }

// Saves the outer library before replacing it, so scopes can nest. The library must outlive its
// scope.
LibraryScope::LibraryScope(Library& library) : previous_(current) { current = &library; }

// Scopes have to end in the reverse order of their creation, or an outer one would be restored too
// early.
LibraryScope::~LibraryScope() { current = previous_; }

}  // namespace bgi
