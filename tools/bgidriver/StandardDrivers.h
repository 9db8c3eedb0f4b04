// The drivers that the project ships, as mode tables: the five held in the demo's
// memory, the external 256-colour driver BGI256 and an IBM 8514 driver for tests.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/bgi/DriverFormat.h"

namespace drivergen {

// CGA, EGAVGA, HERC, ATT, PC3270, BGI256 or IBM8514; nothing for another name.
std::optional<bgi::DriverInfo> StandardDriver(std::string_view name);
// The names StandardDriver knows.
std::vector<std::string_view> StandardDriverNames();

}  // namespace drivergen
