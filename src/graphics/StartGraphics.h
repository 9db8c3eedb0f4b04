// Graphics start-up: the driver images, the external 256-colour driver and the choice
// of driver and mode.
#pragma once

#include <string_view>

// Returns only with the screen in graphics mode, GraphicsActive true, PolygonHalfRange
// 16 and GraphDriver, GraphMode in use; a failure is reported on the text screen and
// ends the process with exit code 1.
void StartGraphics();
// Reports a failed registration of the driver image labelled `driverName` and ends the
// process with exit code 1.
[[noreturn]] void FailGraphics(std::string_view driverName);
