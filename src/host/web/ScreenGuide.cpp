// The demo's screens told apart by their text and their waits (ScreenGuide.h).
#include "host/web/ScreenGuide.h"

#include <string>

namespace host::web {

namespace {

// Row `row` of the text screen as characters.
std::string TextRow(const dos::Video& video, int row) {
  std::string text;
  for (int column = 1; column <= dos::TextColumns; ++column) text += static_cast<char>(video.Cell(column, row).ch);
  return text;
}

// The help screen's title row and its last line (HelpScreen.cpp).
constexpr int HelpTitleRow = 3;
constexpr int HelpPromptRow = 18;

}  // namespace

std::string_view DemoScreenName(DemoScreen screen) {
  switch (screen) {
    case DemoScreen::StartHelp: return "start-help";
    case DemoScreen::RandomDisplay: return "random";
    case DemoScreen::PolygonDisplay: return "polygon";
    case DemoScreen::ReturnHelp: return "help";
    case DemoScreen::ExitScreen: return "exit";
  }
  return "exit";
}

void ScreenGuide::Waits(const dos::Video& video, std::optional<double> spanMs, bool resumed) {
  if (current_ == DemoScreen::ExitScreen) return;  // nothing follows the exit screen
  if (!video.Graphics()) {
    const bool help = TextRow(video, HelpTitleRow).find(": Help") != std::string::npos;
    if (!help) {
      current_ = DemoScreen::ExitScreen;
    } else if (TextRow(video, HelpPromptRow).find("Continue") != std::string::npos) {
      current_ = DemoScreen::ReturnHelp;
    } else {
      current_ = DemoScreen::StartHelp;
    }
    return;
  }
  // A wait resumed after a key is the rest of one already judged.
  if (resumed) return;
  const bool shortWait = spanMs && *spanMs <= PolygonWaitMs;
  current_ = shortWait ? DemoScreen::PolygonDisplay : DemoScreen::RandomDisplay;
}

}  // namespace host::web
