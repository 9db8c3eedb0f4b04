// The attribute picker: a fresh colour and fill pattern for every figure, each unlike
// the figure's before. The history (PreviousColor, PreviousFillPattern) starts at 0,
// which is never a pick, and lasts the whole run.
#include "displays/Attributes.h"

#include "app/ProgramState.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"

namespace {
constexpr uint16_t PatternCount = CloseDotFill;  // the predefined patterns SolidFill (1) to CloseDotFill (11)
}

void PickColorAndFill() {
  ProgramStateRecord& s = ProgramState;
  // With a single drawing colour the rule of differing cannot be met: that colour is
  // taken at once instead of waiting for one that never comes.
  do {
    s.CurrentColor = static_cast<int16_t>(Random(s.MaxColor) + 1);
  } while (s.CurrentColor == s.PreviousColor && s.MaxColor > 1);
  SetColor(static_cast<uint16_t>(s.CurrentColor));
  s.PreviousColor = s.CurrentColor;

  int16_t pattern;
  do {
    pattern = static_cast<int16_t>(Random(PatternCount) + 1);
  } while (pattern == s.PreviousFillPattern);
  SetFillStyle(static_cast<uint16_t>(pattern), static_cast<uint16_t>(s.CurrentColor));
  s.PreviousFillPattern = pattern;
}
