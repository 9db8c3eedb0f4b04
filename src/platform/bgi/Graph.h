// The graphics library's routines as the demo calls them, with the library's own names,
// acting on the current machine's graphics library.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A point of a polygon, as FillPoly takes it.
struct PointType {
  int16_t x = 0;
  int16_t y = 0;
};

// A driver image held in memory, for RegisterBGIdriver.
using DriverImage = std::span<const uint8_t>;

// Detection routine of a user driver; the demo passes none.
using DetectRoutine = int16_t (*)();

// Driver and mode numbers, error codes.
enum GraphicsDriver : int16_t {
  Detect = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMono = 5, IBM8514 = 6, HercMono = 7,
  ATT400 = 8, VGA = 9, PC3270 = 10,
};
enum GraphicsResult : int16_t {
  grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3, grInvalidDriver = -4,
  grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7, grFontNotFound = -8, grNoFontMem = -9,
  grInvalidMode = -10, grError = -11, grIOerror = -12, grInvalidFont = -13, grInvalidFontNum = -14,
  grInvalidVersion = -18,
};

int16_t RegisterBGIdriver(DriverImage image);
int16_t InstallUserDriver(std::string_view name, DetectRoutine detect);
void InitGraph(int16_t& driver, int16_t& mode, std::string_view driverPath);
int16_t GraphResult();
std::string GraphErrorMsg(int16_t code);

int16_t GetMaxX();
int16_t GetMaxY();
uint16_t GetMaxColor();
void GetAspectRatio(uint16_t& xAspect, uint16_t& yAspect);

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
