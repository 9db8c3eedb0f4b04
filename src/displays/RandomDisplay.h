// The random display: one random figure every 125 ms.
#pragma once

// Paints until P or Esc is read and leaves it in LastKey, upper-cased. H shows the help
// screen and starts afresh; any other key clears the screen and starts afresh.
void RunRandomDisplay();

// One figure of a kind drawn at random (Random of 9, plus 1), each of the nine as likely;
// for the polygon, its point count is drawn before the painter's own draws.
void PaintRandomFigure();
