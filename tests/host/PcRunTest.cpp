// The builder of a run: the options become the machine's config and clock, a person's
// keyboard gets the BIOS's buffer, the run ends through the machine whichever way it
// ends, and the display is closed with the final screen.
#include <gtest/gtest.h>

#include "platform/dos/Keyboard.h"
#include "host/KeyScript.h"
#include "host/PcRun.h"
#include "host/headless/HeadlessPc.h"

namespace {

// A display with a person's keyboard that records its life cycle.
class LiveDisplay final : public host::Frontend {
 public:
  bool Open(std::string&) override { return true; }
  void Close(const dos::Video& finalScreen, const host::RunOutcome& outcome) override {
    closedWith = outcome;
    finalCell = finalScreen.Cell(1, 1).ch;
    ++closes;
  }
  void Present(const dos::Video&, uint64_t) override { ++presents; }
  void PollInput(dos::Keyboard&) override {}
  void WaitInput(std::optional<TimePoint>, dos::Keyboard& keyboard) override {
    // A paste of 100 keys arrives at once, then Esc.
    for (int i = 0; i < 100; ++i) keyboard.TypeChar('v');
    keyboard.TypeChar(27);
  }
  bool HasKeyboard() const override { return true; }
  std::optional<host::RunOutcome> closedWith;
  uint8_t finalCell = 0;
  int closes = 0;
  int presents = 0;
};

TEST(PcRunTest, OptionsBecomeTheMachinesConfigAndClock) {
  host::Options options;
  options.adapter = "herc";
  options.seed = 42;
  options.stopAfterMs = 900;
  options.keys = host::ParseKeyScript("+10 x").keys;
  host::PcSetup setup;
  std::string error;
  ASSERT_TRUE(host::SetupFor(options, true, setup, error)) << error;
  EXPECT_TRUE(setup.machine.monoText) << "the Hercules card has the monochrome text display";
  EXPECT_EQ(setup.machine.seed, 42u);
  EXPECT_EQ(setup.machine.stopAfterMs, 900u);
  EXPECT_EQ(setup.machine.keys.size(), 1u);
  EXPECT_EQ(setup.adapter.kind, bgi::AdapterKind::Herc);
  EXPECT_TRUE(setup.virtualClock);
  ASSERT_TRUE(host::SetupFor(options, false, setup, error));
  EXPECT_FALSE(setup.virtualClock);
  options.clock = host::ClockChoice::Virtual;
  ASSERT_TRUE(host::SetupFor(options, false, setup, error));
  EXPECT_TRUE(setup.virtualClock);
  options.adapter = "tv";
  EXPECT_FALSE(host::SetupFor(options, true, setup, error));
  EXPECT_EQ(error, "--adapter: unknown adapter 'tv'");
}

TEST(PcRunTest, APersonsKeyboardHasTheBiosBufferAndTheScriptTheLargeOne) {
  LiveDisplay live;
  host::PcSetup setup;
  {
    host::PcRun run(setup, live);
    EXPECT_EQ(run.Machine().GetKeyboard().Capacity(), dos::Keyboard::BiosCapacity);
    std::string internalError;
    std::string read;
    const host::RunOutcome outcome = run.Run(
        [&] {
          // The paste: 15 keys in the buffer, the rest and the Esc after them dropped,
          // as the BIOS drops them, so nothing is left once they are read.
          while (true) {
            const uint8_t key = run.Machine().ReadKeyChar();
            read += static_cast<char>(key);
            if (key == 27) run.Machine().ExitWithCode(1);
            if (!run.Machine().KeyWaiting()) run.Machine().ExitWithCode(7);
          }
        },
        internalError);
    EXPECT_EQ(internalError, "");
    EXPECT_EQ(read, std::string(15, 'v'));
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(live.closes, 1);
    ASSERT_TRUE(live.closedWith);
    EXPECT_EQ(live.closedWith->status, 7);
  }
  host::HeadlessPc headless;
  EXPECT_EQ(headless.Machine().GetKeyboard().Capacity(), dos::Keyboard::ScriptCapacity);
}

TEST(PcRunTest, AFaultOfTheHostsOwnIsStatusThreeAndTheDisplayStillCloses) {
  LiveDisplay live;
  host::PcRun run(host::PcSetup{}, live);
  std::string internalError;
  const host::RunOutcome outcome = run.Run([] { throw std::runtime_error("no more memory"); }, internalError);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(internalError, "no more memory");
  EXPECT_EQ(live.closes, 1);
}

}  // namespace
