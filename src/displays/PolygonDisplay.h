// The polygon display: one captioned random polygon about every two seconds.
#pragma once

// Runs until a key other than H is read and leaves it in LastKey, upper-cased; H shows
// the help screen and carries on. Returns with solid thin lines and colour 14.
void RunPolygonDisplay();
