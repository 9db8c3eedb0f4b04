// The exit screen: the summary of driver, resolution and aspect ratio in a box, the
// banner under it, a one-second pause, then the console put back as it was at start.
// When the help screen is up (graphics not active) there is nothing to summarise and
// only the banner is shown, near the top.
#include "app/ShutDown.h"

#include <string>

#include "app/ProgramState.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"
#include "text/Banner.h"
#include "text/TextConsole.h"

namespace {

constexpr int16_t SummaryColor = 11;
constexpr int16_t LabelColor = 15;
constexpr int16_t ValueColor = 14;

const std::string BoxTop = "\xDA" + std::string(29, '\xC4') + "\xBF";
const std::string BoxSide = "\xB3" + std::string(29, ' ') + "\xB3";
const std::string BoxBottom = "\xC0" + std::string(29, '\xC4') + "\xD9";

// One information line: the label in white, then numbers in yellow joined by white
// "x"s, centred as one text the way WriteCentered centres.
void WriteInfoLine(int16_t row, const std::string& label, std::initializer_list<std::string> numbers) {
  ProgramState.ScratchText.clear();
  for (const std::string& number : numbers) {
    if (!ProgramState.ScratchText.empty()) ProgramState.ScratchText += 'x';
    ProgramState.ScratchText += number;
  }
  const auto length = static_cast<int16_t>(label.size() + ProgramState.ScratchText.size());
  MoveCursor(static_cast<int16_t>(40 - length / 2), row);
  WriteInColor(LabelColor, label);
  bool first = true;
  for (const std::string& number : numbers) {
    if (!first) WriteInColor(LabelColor, "x");
    WriteInColor(ValueColor, number);
    first = false;
  }
}

void ShowSummary() {
  WriteCenteredInColor(2, SummaryColor, BoxTop);
  for (int16_t row = 3; row <= 9; ++row) WriteCentered(row, BoxSide);
  WriteCentered(10, BoxBottom);
  const ProgramStateRecord& s = ProgramState;
  WriteInfoLine(4, "Graphic Driver: ", {IntToText(s.GraphDriver)});
  WriteInfoLine(6, "Resolution: ",
                {IntToText(static_cast<int16_t>(s.MaxX + 1)), IntToText(static_cast<int16_t>(s.MaxY + 1)),
                 IntToText(static_cast<uint16_t>(s.MaxColor + 1))});
  WriteInfoLine(8, "Aspect Ratio: ", {IntToText(s.XAspect), IntToText(s.YAspect)});
}

}  // namespace

void ShutDown() {
  ProgramState.BannerRow = 2;
  if (ProgramState.GraphicsActive) {
    CloseGraph();  // back to the start-up text mode, which leaves the screen blank
    HideCursor();
    ConsoleAttr = ProgramState.SavedTextAttr;
    ShowSummary();
    ProgramState.BannerRow = 12;
  } else {
    ClearScreen();  // in the attribute the help screen left
  }
  ShowBanner(ProgramState.BannerRow);
  DelayMs(1000);
  ConsoleAttr = ProgramState.SavedTextAttr;
  SetCursorShape(ProgramState.ExitCursorShape);
  ExitWithCode(0);
}
