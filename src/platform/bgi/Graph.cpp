// Graph.h's routines: each hands its call to the current Library. Without one (a
// program that runs before its PC is set up) nothing happens; the routines that answer
// give the "graphics not installed" code or zeros.
#include "platform/bgi/Graph.h"

#include "platform/bgi/ErrorText.h"
#include "platform/bgi/Library.h"

namespace {

// Forwards free functions to whichever Library is current at the moment of the call. Current turns
// the throwing CurrentLibrary into a pointer that may be null, and each routine tests it before
// use. Nothing is cached between calls, so when a LibraryScope begins or ends, the next call
// already goes to the other library. Argument checks, status codes and tracing are left to the
// Library methods of the same names.
bgi::Library* Current() { return bgi::HasCurrentLibrary() ? &bgi::CurrentLibrary() : nullptr; }

}  // namespace

// The cast gives both arms of the conditional the type int16_t; the bare enumerator would turn the
// expression into an int.
int16_t RegisterBGIdriver(DriverImage image) {
  bgi::Library* library = Current();
  return library ? library->RegisterBGIdriver(image) : static_cast<int16_t>(grNoInitGraph);
}

int16_t InstallUserDriver(std::string_view name, DetectRoutine detect) {
  bgi::Library* library = Current();
  return library ? library->InstallUserDriver(name, detect) : static_cast<int16_t>(grNoInitGraph);
}

// `driver` and `mode` are both input and output. Without a library only `driver` is written, with
// -1, and `mode` keeps the caller's value.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view driverPath) {
  if (bgi::Library* library = Current()) {
    library->InitGraph(driver, mode, driverPath);
  } else {
    driver = grNoInitGraph;
  }
}

// With a library, reading the status also clears it. Without one there is nothing to clear, so
// repeated calls keep giving -1.
int16_t GraphResult() {
  bgi::Library* library = Current();
  return library ? library->GraphResult() : static_cast<int16_t>(grNoInitGraph);
}

// Works without a library too, but no file name is known then: code -3 gives "Device driver file
// not found ()".
std::string GraphErrorMsg(int16_t code) {
  bgi::Library* library = Current();
  return library ? library->GraphErrorMsg(code) : bgi::ErrorText(code, "", "");
}

// 0 is also the answer of a library that has not been initialised, so callers cannot tell the two
// cases apart by this value.
int16_t GetMaxX() {
  bgi::Library* library = Current();
  return library ? library->GetMaxX() : 0;
}

int16_t GetMaxY() {
  bgi::Library* library = Current();
  return library ? library->GetMaxY() : 0;
}

uint16_t GetMaxColor() {
  bgi::Library* library = Current();
  return library ? library->GetMaxColor() : 0;
}

void GetAspectRatio(uint16_t& xAspect, uint16_t& yAspect) {
  if (bgi::Library* library = Current()) {
    library->GetAspectRatio(xAspect, yAspect);
  } else {
    // Equal values mean square pixels, and they are not zero, so a caller may divide by either
    // one.
    xAspect = yAspect = 10000;
  }
}

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size) {
  if (bgi::Library* library = Current()) library->SetTextStyle(font, direction, size);
}

void SetTextJustify(uint16_t horizontal, uint16_t vertical) {
  if (bgi::Library* library = Current()) library->SetTextJustify(horizontal, vertical);
}

void SetWriteMode(int16_t mode) {
  if (bgi::Library* library = Current()) library->SetWriteMode(mode);
}

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
  if (bgi::Library* library = Current()) library->SetViewPort(x1, y1, x2, y2, clip);
}

void SetColor(uint16_t color) {
  if (bgi::Library* library = Current()) library->SetColor(color);
}

void SetFillStyle(uint16_t pattern, uint16_t color) {
  if (bgi::Library* library = Current()) library->SetFillStyle(pattern, color);
}

void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  if (bgi::Library* library = Current()) library->SetLineStyle(style, pattern, thickness);
}

void Circle(int16_t x, int16_t y, uint16_t radius) {
  if (bgi::Library* library = Current()) library->Circle(x, y, radius);
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (bgi::Library* library = Current()) library->Line(x1, y1, x2, y2);
}

void LineTo(int16_t x, int16_t y) {
  if (bgi::Library* library = Current()) library->LineTo(x, y);
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (bgi::Library* library = Current()) library->Bar(x1, y1, x2, y2);
}

void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius) {
  if (bgi::Library* library = Current()) library->FillEllipse(x, y, xRadius, yRadius);
}

void PieSlice(int16_t x, int16_t y, uint16_t startAngle, uint16_t endAngle, uint16_t radius) {
  if (bgi::Library* library = Current()) library->PieSlice(x, y, startAngle, endAngle, radius);
}

// `points` must lead to at least `count` points. The pointer is passed on unchecked; a null one is
// dealt with in Library::FillPoly.
void FillPoly(uint16_t count, const PointType* points) {
  if (bgi::Library* library = Current()) library->FillPoly(count, points);
}

void FloodFill(int16_t x, int16_t y, uint16_t border) {
  if (bgi::Library* library = Current()) library->FloodFill(x, y, border);
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  if (bgi::Library* library = Current()) library->OutTextXY(x, y, text);
}

void ClearDevice() {
  if (bgi::Library* library = Current()) library->ClearDevice();
}

// Leaves the driver loaded, so SetGraphMode can follow; after CloseGraph a new InitGraph is
// needed.
void RestoreCrtMode() {
  if (bgi::Library* library = Current()) library->RestoreCrtMode();
}

void SetGraphMode(int16_t mode) {
  if (bgi::Library* library = Current()) library->SetGraphMode(mode);
}

void CloseGraph() {
  if (bgi::Library* library = Current()) library->CloseGraph();
}
