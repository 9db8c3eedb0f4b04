// Loading a driver file from the driver path, safely: the file is opened without
// blocking, only a regular file is read, and never more than MaxDriverFileBytes + 1
// bytes of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bgi/DriverFormat.h"

namespace bgi {

// The largest driver file that the library loads: one 64 KB segment's worth, less one.
inline constexpr size_t MaxDriverFileBytes = 65535;

struct DriverFileResult {
  int16_t code = 0;  // 0, -3 (no such regular file), -4 (not a driver), -5 (too large), -12 (read error)
  std::optional<DriverInfo> driver;
};

// `directory` joined with `fileName` ("/" between unless the directory is empty or ends
// in "/").
std::string DriverFilePath(std::string_view directory, std::string_view fileName);
// Reads and parses the driver file at `path`.
DriverFileResult LoadDriverFile(const std::string& path);

}  // namespace bgi
