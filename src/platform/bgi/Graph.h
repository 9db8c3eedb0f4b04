// The graphics library's routines as the demo calls them, with the library's own names,
// acting on the current machine's graphics library; and the library's documented
// numbers (drivers, modes, error codes, colours, styles, fonts, justifications) by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bgi/raster/Point.h"

// A point of a polygon, as FillPoly takes it; the raster primitives take the same.
using PointType = bgi::raster::Point;

// A driver image held in memory, for RegisterBGIdriver.
using DriverImage = std::span<const uint8_t>;

// Detection routine of a user driver; the demo passes none.
using DetectRoutine = int16_t (*)();

// ---- the library's numbers, by the library's names ----

// Graphics drivers, for InitGraph (Detect: autodetection).
enum GraphicsDriver : int16_t {
  Detect = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMono = 5, IBM8514 = 6, HercMono = 7,
  ATT400 = 8, VGA = 9, PC3270 = 10,
};

// The standard drivers' modes.
enum GraphicsMode : int16_t {
  CGAC0 = 0, CGAC1 = 1, CGAC2 = 2, CGAC3 = 3, CGAHi = 4,
  MCGAC0 = 0, MCGAC1 = 1, MCGAC2 = 2, MCGAC3 = 3, MCGAMed = 4, MCGAHi = 5,
  EGALo = 0, EGAHi = 1, EGA64Lo = 0, EGA64Hi = 1, EGAMonoHi = 3,
  HercMonoHi = 0,
  ATT400C0 = 0, ATT400C1 = 1, ATT400C2 = 2, ATT400C3 = 3, ATT400Med = 4, ATT400Hi = 5,
  VGALo = 0, VGAMed = 1, VGAHi = 2,
  PC3270Hi = 0,
  IBM8514Lo = 0, IBM8514Hi = 1,
};

// GraphResult's codes: 0 success, negative the library's errors.
enum GraphicsResult : int16_t {
  grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3, grInvalidDriver = -4,
  grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7, grFontNotFound = -8, grNoFontMem = -9,
  grInvalidMode = -10, grError = -11, grIOerror = -12, grInvalidFont = -13, grInvalidFontNum = -14,
  grInvalidVersion = -18,
};

// The 16 colours of the EGA/VGA palette's defaults, for SetColor and SetFillStyle.
inline constexpr uint16_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                          LightGray = 7, DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11,
                          LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;

// SetLineStyle: the styles, and the thicknesses in pixels.
inline constexpr uint16_t SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4;
inline constexpr uint16_t NormWidth = 1, ThickWidth = 3;

// SetFillStyle: the predefined patterns (1 to 11 draw something) and the user's.
inline constexpr uint16_t EmptyFill = 0, SolidFill = 1, LineFill = 2, LtSlashFill = 3, SlashFill = 4,
                          BkSlashFill = 5, LtBkSlashFill = 6, HatchFill = 7, XHatchFill = 8,
                          InterleaveFill = 9, WideDotFill = 10, CloseDotFill = 11, UserFill = 12;

// SetTextStyle: the fonts (0 built in, the others files), the directions.
inline constexpr uint16_t DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3, GothicFont = 4,
                          ScriptFont = 5, SimplexFont = 6, TriplexScrFont = 7, ComplexFont = 8,
                          EuropeanFont = 9, BoldFont = 10;
inline constexpr uint16_t HorizDir = 0, VertDir = 1;

// SetTextJustify: horizontal (left, centre, right of x), vertical (bottom, centre, top at y).
inline constexpr uint16_t LeftText = 0, CenterText = 1, RightText = 2;
inline constexpr uint16_t BottomText = 0, TopText = 2;

// SetWriteMode: drawn pixels replace the screen's, or are exclusive-ored into it.
inline constexpr int16_t CopyPut = 0, XORPut = 1;

// SetViewPort's clip flag.
inline constexpr bool ClipOn = true, ClipOff = false;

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
