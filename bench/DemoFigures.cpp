// The random display's choice of painter, as its loop makes it.
#include "DemoFigures.h"

#include <cstdint>

#include "displays/Painters.h"
#include "platform/dos/Dos.h"

namespace bench {

void PaintRandomFigure() {
  switch (Random(9) + 1) {
    case 1: PaintBlock(); break;
    case 2: PaintLine(); break;
    case 3: PaintFloodedCircle(); break;
    case 4: PaintGrowingBar(); break;
    case 5: PaintPieSlice(); break;
    case 6: PaintEllipse(); break;
    case 7: PaintCircle(); break;
    case 8: PaintPolygon(static_cast<int16_t>(Random(4) + 6)); break;
    default: PaintRings(); break;
  }
}

}  // namespace bench
