// The colour and fill pattern of each figure.
#pragma once

// A colour 1 to MaxColor and a fill pattern 1 to 11, each different from the previous
// pick's; sets both in the graphics library (the fill in the drawing colour).
void PickColorAndFill();
