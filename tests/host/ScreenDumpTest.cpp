// The screen dump's JSON: every field, CP437 as Unicode, attributes as hex.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/dos/Machine.h"
#include "host/headless/HeadlessPc.h"
#include "host/ScreenDump.h"

namespace {

// Both tests put known content on the screen of a Machine with a headless host, then parse what
// ScreenDumpJson returns, so they check values and not the layout of the JSON text. The exit
// status, end reason, clock and attribute come from the outcome passed in, the rest from the
// machine's Video.
TEST(ScreenDumpTest, TextScreenFieldByField) {
  host::HeadlessHost headless;
  dos::Machine machine{dos::MachineConfig{}, headless.Host()};
  machine.consoleAttr = 0x1E;
  machine.MoveCursor(2, 3);
  // The braces build the string from five characters; a plain literal would end at the NUL.
  machine.WriteText(std::string{'\x03', '\xda', 'A', '"', '\x00'});
  machine.GetVideo().CursorState().hidden = true;
  const auto json = nlohmann::json::parse(
      host::ScreenDumpJson(machine.GetVideo(), {124, dos::EndReason::StopAfter, 41625, 0x1E}));
  EXPECT_EQ(json["exit"], 124);
  EXPECT_EQ(json["ended_by"], "stop-after");
  EXPECT_EQ(json["clock_ms"], 41625);
  EXPECT_EQ(json["screen"], "text");
  EXPECT_TRUE(json["graphics"].is_null());
  const auto& text = json["text"];
  EXPECT_EQ(text["video_mode"], 3);
  ASSERT_EQ(text["rows"].size(), 25u);
  ASSERT_EQ(text["attrs"].size(), 25u);
  const std::string row3 = text["rows"][2];
  // Column 1 was never written, four characters follow, and the NUL shows as a space: 1 + 4 + 75 =
  // 80.
  EXPECT_EQ(row3, " \u2665\u250CA\"" + std::string(75, ' '));
  const std::string attrs3 = text["attrs"][2];
  ASSERT_EQ(attrs3.size(), 160u);
  // Two hex digits per cell: column 1 keeps 07, the five written cells, the NUL's included, have
  // 1E, and column 7 is 07 again.
  EXPECT_EQ(attrs3.substr(0, 12), "071E1E1E1E1E");
  EXPECT_EQ(attrs3.substr(12, 2), "07");
  EXPECT_EQ(text["cursor"]["column"], 7);
  EXPECT_EQ(text["cursor"]["row"], 3);
  EXPECT_EQ(text["cursor"]["visible"], false);
  EXPECT_EQ(text["cursor"]["first_line"], 6);
  EXPECT_EQ(text["cursor"]["last_line"], 7);
  EXPECT_EQ(text["attribute"], "1E");
  for (const auto& row : text["rows"]) {
    const std::string r = row;
    // 80 characters: count UTF-8 lead bytes.
    size_t characters = 0;
    for (unsigned char ch : r) characters += (ch & 0xC0) != 0x80;
    EXPECT_EQ(characters, 80u);
  }
}

TEST(ScreenDumpTest, GraphicsModeKeepsTheTextScreenAsItStood) {
  host::HeadlessHost headless;
  dos::Machine machine{dos::MachineConfig{}, headless.Host()};
  machine.WriteText("before");
  // The text is written before the mode changes, so finding it afterwards shows that the switch
  // left it alone.
  machine.GetVideo().SetGraphicsMode({9, 2, 640, 480, 16, 0x12, {}});
  const auto json = nlohmann::json::parse(
      host::ScreenDumpJson(machine.GetVideo(), {0, dos::EndReason::Exit, 10, 0x07}));
  EXPECT_EQ(json["screen"], "graphics");
  EXPECT_EQ(json["graphics"],
            nlohmann::json({{"driver", 9}, {"mode", 2}, {"width", 640}, {"height", 480}, {"colors", 16}}));
  EXPECT_EQ(std::string(json["text"]["rows"][0]).substr(0, 6), "before");
}

}  // namespace
