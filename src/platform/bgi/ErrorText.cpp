// Status texts.
#include "platform/bgi/ErrorText.h"

#include "platform/bgi/Graph.h"

namespace bgi {

// Maps a status code to its English text, adding the file name in parentheses for the four codes
// that concern a driver or font file. It keeps no state: the caller supplies the names, and an
// empty one leaves empty parentheses.
std::string ErrorText(int16_t code, std::string_view driverFile, std::string_view fontFile) {
  // Builds a new string, so the result does not depend on the views staying alive.
  const auto withFile = [](std::string_view text, std::string_view file) {
    return std::string(text) + " (" + std::string(file) + ")";
  };
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "(BGI) graphics not installed";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return withFile("Device driver file not found", driverFile);
    case grInvalidDriver: return withFile("Invalid device driver file", driverFile);
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return withFile("Font file not found", fontFile);
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return withFile("Invalid font file", fontFile);
    case grInvalidFontNum: return "Invalid font number";
    case grInvalidVersion: return "Invalid version number";
    // Codes without a case still show their number: -15 gives "Graphics error (-15)".
    default: return "Graphics error (" + std::to_string(code) + ")";
  }
}

}  // namespace bgi
