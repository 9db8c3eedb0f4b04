// The drawing defaults the displays rely on and the screen metrics they read.
#pragma once

// Text style and centred justification, write mode, the whole-screen viewport, the
// screen metrics (MaxX, MaxY, MaxColor, XAspect, YAspect) and a second seeding of the
// random generator. Runs once, after the first help screen.
void SetUpScreen();
// The whole screen as the viewport, clipped.
void FullViewPort();
