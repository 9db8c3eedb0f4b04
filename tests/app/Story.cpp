// Turning a trace into a story.
#include "Story.h"

namespace demotest {

// Condenses a trace into space-separated events, holding back the count of figures until the next
// named event or the end of the trace, so three SetFillStyle lines and then an OutTextXY read as
// fig*2 poly@T.
std::string Story(const std::vector<TraceLine>& trace) {
  std::string story;
  int figures = 0;
  auto add = [&](const std::string& event) {
    if (figures > 0) {
      story += (story.empty() ? "" : " ") + std::string("fig*") + std::to_string(figures);
      figures = 0;
    }
    if (!event.empty()) story += (story.empty() ? "" : " ") + event;
  };
  bool started = false;
  for (const TraceLine& line : trace) {
    const std::string op = line.Op();
    const std::string at = "@" + std::to_string(line.clockMs);
    // Set before the check below, so that the first RestoreCrtMode is itself told as help.
    if (op == "RestoreCrtMode") started = true;
    if (!started) continue;
    if (op == "SetFillStyle") {
      ++figures;  // every figure makes one pick
    } else if (op == "OutTextXY") {
      --figures;  // that pick was the captioned polygon's
      add("poly" + at);
    } else if (op == "ClearDevice") {
      add("clear" + at);
    } else if (op == "RestoreCrtMode") {
      add("help" + at);
    } else if (op == "SetGraphMode") {
      add("back" + at);
    } else if (op == "CloseGraph") {
      add("close" + at);
    }
  }
  // An empty event adds no text of its own but writes out the figures still counted.
  add("");
  return story;
}

}  // namespace demotest
