// The random display's figures without its loop: one figure of a kind drawn at random,
// each of the nine as likely, through the demo's own painters, with the draws in the
// display's order (the point count of a polygon before the painter's own draws).
#pragma once

namespace bench {

// Expects the screen set up as SetUpScreen leaves it.
void PaintRandomFigure();

}  // namespace bench
