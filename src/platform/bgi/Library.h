// The graphics library bound to one emulated PC: its driver table, the mode on the
// screen, the drawing settings, the pending status and the trace. Graph.h's routines
// act on the current Library (LibraryScope); each public method here is one of those
// routines and writes its trace line, while the library's own work goes through
// private helpers, so that calls it makes of itself are never traced.
//
//   InitGraph(driver, mode, path)
//     driver 0 -> detection (adapter table)            -> driver, mode
//     driver number -> table name -> registered image  |  NAME.BGI read from path
//     mode record of the driver -> can the adapter set it? -> screen in graphics, defaults
//
// Drawing goes to the raster primitives on the video's framebuffer; colour numbers above
// GetMaxColor are drawn as GetMaxColor.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bgi/Adapter.h"
#include "platform/bgi/DriverFormat.h"
#include "platform/bgi/Graph.h"
#include "platform/bgi/Text.h"
#include "platform/bgi/raster/Canvas.h"
#include "platform/dos/Machine.h"

namespace bgi {

// Positive codes that a driver reports when the hardware cannot set its mode.
inline constexpr int16_t DriverNoHardware = 1;     // the adapter lacks what the mode needs
inline constexpr int16_t DriverNoVideoMemory = 2;  // the mode needs more video memory than there is

// Driver numbers: 1-10 the standard drivers, 16 and on the installed ones.
inline constexpr int FirstUserDriver = 16;
inline constexpr int MaxUserDrivers = 10;

class Library {
 public:
  Library(dos::Machine& machine, AdapterConfig adapter);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Where trace lines go; nullptr: none.
  void SetTrace(std::ostream* out) { trace_ = out; }

  int16_t RegisterBGIdriver(DriverImage image);
  int16_t InstallUserDriver(std::string_view name, DetectRoutine detect);
  void InitGraph(int16_t& driver, int16_t& mode, std::string_view driverPath);
  int16_t GraphResult();
  std::string GraphErrorMsg(int16_t code) const;

  int16_t GetMaxX() const;
  int16_t GetMaxY() const;
  uint16_t GetMaxColor() const;
  void GetAspectRatio(uint16_t& xAspect, uint16_t& yAspect) const;

  void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size);
  void SetTextJustify(uint16_t horizontal, uint16_t vertical);
  void SetWriteMode(int16_t mode);
  void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
  void SetColor(uint16_t color);
  void SetFillStyle(uint16_t pattern, uint16_t color);
  void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);

  void Circle(int16_t x, int16_t y, uint16_t radius);
  void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void LineTo(int16_t x, int16_t y);
  void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius);
  void PieSlice(int16_t x, int16_t y, uint16_t startAngle, uint16_t endAngle, uint16_t radius);
  void FillPoly(uint16_t count, const PointType* points);
  void FloodFill(int16_t x, int16_t y, uint16_t border);
  void OutTextXY(int16_t x, int16_t y, std::string_view text);

  void ClearDevice();
  void RestoreCrtMode();
  void SetGraphMode(int16_t mode);
  void CloseGraph();

  // For tests and the host: the state behind the routines.
  bool Initialised() const { return initialised_; }
  bool InGraphics() const { return initialised_ && graphics_; }
  const raster::DrawState& DrawingState() const { return draw_; }
  const TextSettings& TextState() const { return text_; }
  // The current point, relative to the viewport.
  raster::Point CurrentPoint() const { return {static_cast<int16_t>(cpX_), static_cast<int16_t>(cpY_)}; }
  int CurrentDriver() const { return driverNumber_; }
  int CurrentMode() const { return modeNumber_; }

 private:
  struct TableEntry {
    std::string name;
    std::optional<DriverInfo> image;  // registered with RegisterBGIdriver
    DetectRoutine detect = nullptr;
  };

  // Index into table_ of a driver number; nothing for a number not in the table.
  std::optional<size_t> SlotOf(int driver) const;
  // The lowest driver number whose table name is `name`; 0 when none.
  int DriverNumberOf(std::string_view name) const;
  // The image of driver `driver`: the registered one or NAME.BGI from `path`. 0 or a
  // negative code.
  int16_t FindDriver(int driver, std::string_view path, DriverInfo& out);
  // The positive code the driver reports when the adapter cannot set `mode`; 0 when it can.
  int16_t CheckHardware(const DriverMode& mode) const;
  void EnterMode(int driver, const DriverMode& mode);
  void ResetDefaults();
  // True when drawing may go to the screen; before InitGraph and after CloseGraph it
  // also sets the pending status to grNoInitGraph.
  bool CanDraw();
  // True when the library is initialised; else sets grNoInitGraph.
  bool CheckInitialised();
  raster::Canvas Canvas();
  uint8_t Clamp(uint16_t color) const;
  void Drawn();

  void TraceLine(std::string_view line);
  bool Tracing() const { return trace_ != nullptr; }

  dos::Machine& machine_;
  AdapterConfig adapter_;
  std::ostream* trace_ = nullptr;

  std::vector<TableEntry> table_;  // slots 0-9: drivers 1-10; 15 and on: installed drivers
  std::string lastDriverFile_;
  std::string lastFontFile_;
  int16_t result_ = grOk;

  bool initialised_ = false;
  bool graphics_ = false;
  int driverNumber_ = 0;
  int modeNumber_ = 0;
  DriverInfo driver_;  // the driver in use, for SetGraphMode
  DriverMode mode_;
  raster::DrawState draw_;
  TextSettings text_;
  int cpX_ = 0, cpY_ = 0;
};

Library& CurrentLibrary();
bool HasCurrentLibrary();

// Makes a library current for its lifetime.
class LibraryScope {
 public:
  explicit LibraryScope(Library& library);
  ~LibraryScope();
  LibraryScope(const LibraryScope&) = delete;
  LibraryScope& operator=(const LibraryScope&) = delete;

 private:
  Library* previous_;
};

}  // namespace bgi
