// The keyboard buffer and key reads, the virtual and real clocks with their limits, and
// the random generator.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/dos/Dos.h"
#include "platform/dos/Machine.h"

namespace {

using Kind = dos::ScriptedKey::Kind;
using namespace std::chrono_literals;

dos::MachineConfig WithKeys(std::vector<dos::ScriptedKey> keys) {
  dos::MachineConfig config;
  config.keys = std::move(keys);
  return config;
}

// Runs `body` and returns how the run ended.
template <typename Body>
dos::RunEnded EndOf(Body body) {
  try {
    body();
  } catch (const dos::RunEnded& ended) {
    return ended;
  }
  ADD_FAILURE() << "the run did not end";
  return {dos::EndReason::Exit, -1};
}

TEST(KeyboardTest, ExtendedKeysReadAsZeroThenScanCode) {
  dos::Keyboard keyboard;
  keyboard.TypeChar('a');
  keyboard.TypeExtended(72);
  keyboard.TypeBreak();
  EXPECT_EQ(keyboard.Size(), 4u);
  EXPECT_EQ(keyboard.Read(), 'a');
  EXPECT_EQ(keyboard.Read(), 0);
  EXPECT_TRUE(keyboard.Waiting());  // the held scan code counts as waiting
  EXPECT_EQ(keyboard.Read(), 72);
  EXPECT_EQ(keyboard.Read(), 3);
  EXPECT_FALSE(keyboard.Waiting());
  EXPECT_TRUE(keyboard.TakeBreak());
  EXPECT_FALSE(keyboard.TakeBreak());
}

TEST(KeyboardTest, UpCaseChangesOnlyLowerCaseLetters) {
  for (int ch = 0; ch < 256; ++ch) {
    const uint8_t expected = (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : static_cast<uint8_t>(ch);
    ASSERT_EQ(UpCaseChar(static_cast<uint8_t>(ch)), expected) << ch;
  }
}

TEST(KeyReadTest, ScriptedKeysWaitForTheirTime) {
  dos::Machine machine(WithKeys({{500, Kind::Char, 'p'}, {500, Kind::Extended, 80}, {1000, Kind::Char, 27}}));
  dos::MachineScope scope(machine);
  EXPECT_FALSE(KeyWaiting());
  DelayMs(499);
  EXPECT_FALSE(KeyWaiting());
  DelayMs(1);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 'p');
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(ReadKeyChar(), 80);
  // A blocking read moves the virtual clock on to the next scripted key.
  EXPECT_EQ(ReadKeyChar(), 27);
  EXPECT_EQ(machine.ClockMs(), 1000u);
  // With the script used up and no keyboard, the run ends.
  const dos::RunEnded ended = EndOf([] { ReadKeyChar(); });
  EXPECT_EQ(ended.reason, dos::EndReason::KeysEnded);
  EXPECT_EQ(ended.status, 124);
  EXPECT_EQ(machine.ClockMs(), 1000u);
}

TEST(KeyReadTest, CtrlBreakIsAKeyWithTheCheckOffAndEndsTheProgramWithItOn) {
  {
    dos::Machine machine(WithKeys({{0, Kind::Break, 3}}));
    dos::MachineScope scope(machine);
    BreakCheck = false;
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyChar(), 3);
  }
  {
    dos::Machine machine(WithKeys({{10, Kind::Break, 3}}));
    dos::MachineScope scope(machine);
    const dos::RunEnded ended = EndOf([] { DelayMs(20); });
    EXPECT_EQ(ended.reason, dos::EndReason::Exit);
    EXPECT_EQ(ended.status, 255);
    EXPECT_EQ(machine.GetVideo().Cell(1, 1).ch, '^');
    EXPECT_EQ(machine.GetVideo().Cell(2, 1).ch, 'C');
  }
}

TEST(VirtualClockTest, DelaysAdvanceAtOnceAndStopAfterEndsExactlyThere) {
  dos::MachineConfig config;
  config.stopAfterMs = 1000;
  dos::Machine machine(config);
  dos::MachineScope scope(machine);
  for (int i = 0; i < 7; ++i) DelayMs(125);
  EXPECT_EQ(machine.ClockMs(), 875u);
  const dos::RunEnded ended = EndOf([] { DelayMs(125); });
  EXPECT_EQ(ended.reason, dos::EndReason::StopAfter);
  EXPECT_EQ(ended.status, 124);
  EXPECT_EQ(machine.ClockMs(), 1000u);
}

TEST(VirtualClockTest, ABlockingReadWithoutKeysRunsIntoStopAfter) {
  dos::MachineConfig config;
  config.stopAfterMs = 5000;
  dos::Machine machine(config);
  dos::MachineScope scope(machine);
  const dos::RunEnded ended = EndOf([] { ReadKeyChar(); });
  EXPECT_EQ(ended.reason, dos::EndReason::StopAfter);
  EXPECT_EQ(machine.ClockMs(), 5000u);
}

TEST(VirtualClockTest, KeysEndedLimitEndsARunThatNeverWaitsForKeys) {
  dos::MachineConfig config;
  config.keysEndedAfterMs = 3'600'000;
  dos::Machine machine(config);
  dos::MachineScope scope(machine);
  const dos::RunEnded ended = EndOf([] {
    while (true) DelayMs(125);
  });
  EXPECT_EQ(ended.reason, dos::EndReason::KeysEnded);
  EXPECT_EQ(machine.ClockMs(), 3'600'000u);
}

TEST(VirtualClockTest, ASignalEndsTheRunWithItsStatus) {
  volatile std::sig_atomic_t flag = 0;
  dos::Machine machine{dos::MachineConfig{}};
  dos::MachineScope scope(machine);
  machine.SetSignalFlag(&flag);
  DelayMs(10);
  flag = SIGTERM;
  const dos::RunEnded ended = EndOf([] { DelayMs(10); });
  EXPECT_EQ(ended.reason, dos::EndReason::Signal);
  EXPECT_EQ(ended.status, 128 + SIGTERM);
  EXPECT_EQ(machine.ClockMs(), 10u);
}

// Real time that only moves when the host waits, each wait overshooting its deadline
// like a real sleep does.
class FakeTime final : public dos::TimeSource, public dos::Host {
 public:
  TimePoint now = TimePoint{} + 1000h;
  std::chrono::microseconds overshoot = 300us;
  int waits = 0;
  TimePoint Now() override { return now; }
  dos::TimeOfDay LocalTime() override { return {13, 45, 30, 25}; }
  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard&) override {
    ++waits;
    if (deadline && *deadline > now) now = *deadline + overshoot;
  }
  void PollInput(dos::Keyboard&) override {}
  bool HasKeyboard() const override { return false; }
};

TEST(RealClockTest, ADeadlineKeepsManyShortDelaysFromAddingUpOvershoot) {
  FakeTime time;
  dos::MachineConfig config;
  config.virtualClock = false;
  dos::Machine machine(config, &time, &time);
  dos::MachineScope scope(machine);
  const auto start = time.now;
  for (int i = 0; i < 2000; ++i) DelayMs(1);
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(time.now - start);
  EXPECT_GE(elapsed, 2000ms);
  EXPECT_LE(elapsed, 2000ms + 1ms);  // one overshoot, not 2000 of them
  EXPECT_EQ(machine.ClockMs(), 2000u);
}

// A display that takes `cost` of real time to present each changed screen, as a
// terminal does with a large change or a window that waits for the screen's refresh.
class SlowDisplay final : public dos::ScreenSink {
 public:
  SlowDisplay(FakeTime& time, std::chrono::milliseconds cost) : time_(time), cost_(cost) {}
  void ShowScreen(const dos::Video&, uint64_t) override {
    time_.now += cost_;
    ++frames;
  }
  int frames = 0;

 private:
  FakeTime& time_;
  std::chrono::milliseconds cost_;
};

TEST(RealClockTest, ADisplaySlowToPresentDoesNotSlowTheFigures) {
  FakeTime time;
  dos::MachineConfig config;
  config.virtualClock = false;
  dos::Machine machine(config, &time, &time);
  SlowDisplay display(time, 60ms);
  machine.AddScreenSink(&display);
  dos::MachineScope scope(machine);
  const auto start = time.now;
  for (int figure = 0; figure < 300; ++figure) {
    machine.GetVideo().Changed();  // a figure painted
    DelayMs(125);
  }
  EXPECT_EQ(display.frames, 300);
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(time.now - start);
  EXPECT_GE(elapsed, 37500ms);
  EXPECT_LE(elapsed, 37500ms + 1ms);  // not 300 x (125 + 60) ms
  EXPECT_EQ(machine.ClockMs(), 37500u);
}

TEST(RealClockTest, AHostHeldUpPastTheSlackStartsAfreshFromNow) {
  FakeTime time;
  dos::MachineConfig config;
  config.virtualClock = false;
  dos::Machine machine(config, &time, &time);
  dos::MachineScope scope(machine);
  DelayMs(125);
  time.now += 500ms;  // a slow painting: the next pause still lasts its 125 ms
  const auto before = time.now;
  DelayMs(125);
  EXPECT_GE(time.now - before, 125ms);
}

TEST(RealClockTest, StopAfterEndsAtItsRealTime) {
  FakeTime time;
  dos::MachineConfig config;
  config.virtualClock = false;
  config.stopAfterMs = 300;
  dos::Machine machine(config, &time, &time);
  dos::MachineScope scope(machine);
  const auto start = time.now;
  const dos::RunEnded ended = EndOf([] {
    while (true) DelayMs(125);
  });
  EXPECT_EQ(ended.reason, dos::EndReason::StopAfter);
  EXPECT_EQ(machine.ClockMs(), 300u);
  EXPECT_GE(time.now - start, 300ms);
  EXPECT_LT(time.now - start, 301ms);
}

TEST(RandomTest, FollowsTheGeneratorFormula) {
  dos::MachineConfig config;
  config.seed = 1;
  dos::Machine machine(config);
  dos::MachineScope scope(machine);
  SeedRandom();
  EXPECT_EQ(Random(100), 3);
  EXPECT_EQ(machine.RandomState(), 134775814u);
  EXPECT_EQ(Random(100), 86);
  EXPECT_EQ(Random(9), 1);
  EXPECT_EQ(Random(65535), 17885);
  EXPECT_EQ(Random(1), 0);
  EXPECT_EQ(machine.RandomState(), 2884733762u);
  EXPECT_EQ(Random(0), 0);
  SeedRandom();  // every seeding with --seed starts over
  EXPECT_EQ(Random(100), 3);
}

TEST(RandomTest, SeedsFromTheTimeOfDayWithoutASeed) {
  FakeTime time;
  dos::Machine machine(dos::MachineConfig{}, nullptr, &time);
  dos::MachineScope scope(machine);
  SeedRandom();
  EXPECT_EQ(machine.RandomState(), 4953025u);  // 13:45:30.25
  time.now += 1h;
  SeedRandom();
  EXPECT_EQ(machine.SeedsUsed(), (std::vector<uint32_t>{4953025u, 4953025u}));
}

// A replayed run seeds as the saved one did: each seeding its own value, the last one
// for any seeding beyond them, whatever the time of day or --seed says.
TEST(RandomTest, ASeedSequenceGivesEachSeedingItsValue) {
  FakeTime time;
  dos::MachineConfig config;
  config.seed = 1;
  config.seedSequence = {77, 4294967295u};
  dos::Machine machine(config, nullptr, &time);
  dos::MachineScope scope(machine);
  for (uint32_t expected : {77u, 4294967295u, 4294967295u}) {
    SeedRandom();
    EXPECT_EQ(machine.RandomState(), expected);
  }
  EXPECT_EQ(machine.SeedsUsed(), (std::vector<uint32_t>{77, 4294967295u, 4294967295u}));
}

}  // namespace
