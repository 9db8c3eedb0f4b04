// Graphics start-up.
//
//   register CGA, EGA/VGA, Herc, AT&T, PC 3270 images (a failure: FailGraphics)
//   BGI256.BGI in the current directory, else along PATH?
//     found and opens -> InstallUserDriver "BGI256" -> InitGraph modes 4, 3, 2, 1
//   none of that worked -> InitGraph with autodetection -> else "Graphics init error"
//
// The driver file is opened only to see that it can be: a file the program may not
// open for writing (read-only) counts as missing. It is closed again at once and not
// read; InitGraph loads the driver from its directory by itself.
#include "graphics/StartGraphics.h"

#include <array>
#include <optional>
#include <string>

#include "app/ProgramState.h"
#include "platform/bgi/DriverImages.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"
#include "text/TextConsole.h"

namespace {

struct DriverEntry {
  DriverImage (*image)();
  std::string_view label;
};

const std::array<DriverEntry, 5> DriverImages = {{
    {CgaDriverImage, "CGA"},
    {EgaVgaDriverImage, "EGA/VGA"},
    {HercDriverImage, "Herc"},
    {AttDriverImage, "AT&T"},
    {Pc3270DriverImage, "PC 3270"},
}};

constexpr std::string_view Bgi256FileName = "BGI256.BGI";
constexpr std::array<int16_t, 4> Bgi256Modes = {4, 3, 2, 1};
constexpr int16_t PolygonHalfRangeInUse = 16;

void RegisterDriverImages() {
  for (const DriverEntry& entry : DriverImages) {
    if (RegisterBGIdriver(entry.image()) < 0) FailGraphics(entry.label);
  }
}

// The directory (with its trailing separator) to load BGI256.BGI from; none when
// there is no such file or it cannot be opened.
std::optional<std::string> FindBgi256Directory() {
  ProgramState.Bgi256Path.clear();
  const std::string searchPath = GetEnvVar("PATH");
  ProgramState.Bgi256Path = FindOnPath(Bgi256FileName, searchPath);
  if (ProgramState.Bgi256Path.empty()) return std::nullopt;
  ProgramState.Bgi256Path = ExpandPath(ProgramState.Bgi256Path);
  const std::string directory = SplitPath(ProgramState.Bgi256Path).directory;
  FileRec driverFile;
  if (OpenFile(driverFile, ProgramState.Bgi256Path) != 0) return std::nullopt;
  CloseFile(driverFile);
  return directory;
}

// True once one of the external driver's modes is on the screen. GraphDriver is not
// reset between the attempts: an error code left in it makes the later ones fail too.
bool TryBgi256Modes(const std::string& driverDirectory) {
  ProgramState.GraphDriver = InstallUserDriver("BGI256", nullptr);
  for (int16_t mode : Bgi256Modes) {
    ProgramState.GraphMode = mode;
    InitGraph(ProgramState.GraphDriver, ProgramState.GraphMode, driverDirectory);
    if (GraphResult() == grOk) return true;
  }
  return false;
}

[[noreturn]] void FailInitGraph() {
  // Written at the cursor, without clearing, in the attribute in force. The text is
  // the library's for what GraphDriver holds: an error code, or the detected driver's
  // number when the driver itself refused.
  WriteText("Graphics init error: ");
  WriteText(GraphErrorMsg(ProgramState.GraphDriver));
  EndLine();
  SetCursorShape(ProgramState.ExitCursorShape);
  ConsoleAttr = ProgramState.SavedTextAttr;
  ExitWithCode(1);
}

void AutodetectGraphics() {
  ProgramState.GraphDriver = Detect;
  InitGraph(ProgramState.GraphDriver, ProgramState.GraphMode, "");
  if (GraphResult() != grOk) FailInitGraph();
}

}  // namespace

void StartGraphics() {
  RegisterDriverImages();
  const std::optional<std::string> driverDirectory = FindBgi256Directory();
  if (!driverDirectory || !TryBgi256Modes(*driverDirectory)) AutodetectGraphics();
  ProgramState.PolygonHalfRange = PolygonHalfRangeInUse;
  ProgramState.GraphicsActive = true;
}

void FailGraphics(std::string_view driverName) {
  ConsoleAttr = ProgramState.SavedTextAttr;
  ClearScreen();
  WriteText(driverName);
  WriteText(": ");
  WriteText(GraphErrorMsg(GraphResult()));
  EndLine();
  SetCursorShape(ProgramState.ExitCursorShape);
  ExitWithCode(1);
}
