// The help screen that explains the keys.
#pragma once

// Leaves graphics, shows the help screen (the start form of its prompt, or the
// continue form when `continuing`) and reads one key into LastKey as read. Esc ends
// the program through ShutDown; any other key returns to graphics in GraphMode, with
// the graphics library's default drawing settings.
void ShowHelp(bool continuing);
