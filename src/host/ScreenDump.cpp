// Building the screen dump's JSON with nlohmann::json, which escapes the texts.
#include "host/ScreenDump.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/dos/Cp437.h"

namespace host {

namespace {

// Builds an indented JSON text from the state of the PC's screen and the facts in DumpInfo.
// ScreenDumpJson walks the cells, whose rows and columns count from 1, and gathers two strings for
// each row: the characters as UTF-8 and the attributes through Hex2. Two digits for each attribute
// keep the columns aligned, so column 3's attribute is at offsets 4 and 5 of its string.
std::string Hex2(uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace

std::string ScreenDumpJson(const dos::Video& video, const DumpInfo& info) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  nlohmann::ordered_json attrs = nlohmann::ordered_json::array();
  for (int row = 1; row <= dos::TextRows; ++row) {
    std::string chars;
    std::string hex;
    for (int column = 1; column <= dos::TextColumns; ++column) {
      const dos::TextCell& cell = video.Cell(column, row);
      dos::AppendCp437AsUtf8(chars, cell.ch);
      hex += Hex2(cell.attr);
    }
    rows.push_back(chars);
    attrs.push_back(hex);
  }
  const dos::Cursor& cursor = video.CursorState();
  // An ordered_json keeps its keys in the order they are added, so the assignments below set the
  // layout of the output.
  nlohmann::ordered_json dump;
  dump["exit"] = info.exitStatus;
  dump["ended_by"] = dos::EndReasonName(info.reason);
  dump["clock_ms"] = info.clockMs;
  dump["screen"] = video.Graphics() ? "graphics" : "text";
  dump["text"] = {
      {"video_mode", video.TextMode()},
      {"rows", rows},
      {"attrs", attrs},
      {"cursor",
       {{"column", cursor.column},
        {"row", cursor.row},
        {"visible", !cursor.hidden},
        {"first_line", cursor.firstLine},
        {"last_line", cursor.lastLine}}},
      {"attribute", Hex2(info.consoleAttr)},
  };
  if (video.Graphics()) {
    const dos::GraphicsModeInfo& mode = video.Mode();
    dump["graphics"] = {{"driver", mode.driver},
                        {"mode", mode.mode},
                        {"width", mode.width},
                        {"height", mode.height},
                        {"colors", mode.colors}};
  } else {
    // The key is present in text mode too, so a reader can test it for null.
    dump["graphics"] = nullptr;
  }
  return dump.dump(2) + "\n";
}

}  // namespace host
