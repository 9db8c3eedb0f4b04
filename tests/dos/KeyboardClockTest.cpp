// The keyboard buffer (the BIOS's 15 keys, the script's large buffer) and key reads, the
// counted clock on the virtual clock and on a fake wall clock (coalesced short waits,
// stalls, stops inside a delay) with its limits, each key's PC time, and the random
// generator.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dos/Dos.h"
#include "platform/dos/Machine.h"
#include "host/headless/HeadlessPc.h"

namespace {

using Kind = dos::PcKey::Kind;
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

// A host that never waits and has a keyboard.
class FakeHostForBuffer final : public dos::Host {
 public:
  TimePoint Now() override { return {}; }
  dos::TimeOfDay LocalTime() override { return {}; }
  void WaitInput(std::optional<TimePoint>, dos::Keyboard&) override {}
  void PollInput(dos::Keyboard&) override {}
  bool HasKeyboard() const override { return true; }
  void Present(const dos::Video&, uint64_t) override {}
  std::optional<dos::StopRequest> TakeStopRequest() override { return std::nullopt; }
};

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

// A person's keyboard has the BIOS's 15 keys: a paste of a page of text keeps its first
// 15 keys and drops the rest, so the keys after it act at once. The key script's keys
// keep the large buffer even then.
TEST(KeyboardTest, TheBiosBufferHoldsFifteenKeysAndDropsTheRest) {
  dos::Keyboard keyboard(dos::Keyboard::BiosCapacity);
  int accepted = 0;
  for (int i = 0; i < 14; ++i) accepted += keyboard.Type({Kind::Char, static_cast<uint8_t>('a' + i)}) ? 1 : 0;
  accepted += keyboard.Type({Kind::Extended, 72}) ? 1 : 0;  // the 15th key: two codes, one key
  EXPECT_EQ(accepted, 15);
  EXPECT_FALSE(keyboard.Type({Kind::Char, 27}));
  EXPECT_EQ(keyboard.Keys(), 15u);
  EXPECT_EQ(keyboard.Size(), 16u);
  EXPECT_EQ(keyboard.Read(), 'a');  // a key read makes room for one more
  EXPECT_TRUE(keyboard.Type({Kind::Char, 27}));
  EXPECT_FALSE(keyboard.Type({Kind::Char, 'z'}));
  EXPECT_TRUE(keyboard.Type({Kind::Char, 's'}, dos::Keyboard::ScriptCapacity));  // a scripted key still fits
  std::string codes;
  while (keyboard.Waiting()) codes += std::to_string(keyboard.Read()) + " ";
  EXPECT_EQ(codes, "98 99 100 101 102 103 104 105 106 107 108 109 110 0 72 27 115 ");
  EXPECT_EQ(keyboard.Keys(), 0u);
}

TEST(KeyboardTest, AKeyScriptKeepsTheLargeBuffer) {
  std::vector<dos::ScriptedKey> paste;
  for (int i = 0; i < 200; ++i) paste.push_back({0, {Kind::Char, 'x'}});
  FakeHostForBuffer host;
  dos::MachineConfig config;
  config.keys = paste;
  config.keyboardCapacity = dos::Keyboard::BiosCapacity;  // a person's keyboard besides
  dos::Machine machine(config, host);
  EXPECT_TRUE(machine.KeyWaiting());
  EXPECT_EQ(machine.GetKeyboard().Keys(), 200u);
  EXPECT_FALSE(machine.GetKeyboard().Type({Kind::Char, 'p'}));  // the person's key: full
}

TEST(KeyboardTest, UpCaseChangesOnlyLowerCaseLetters) {
  for (int ch = 0; ch < 256; ++ch) {
    const uint8_t expected = (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : static_cast<uint8_t>(ch);
    ASSERT_EQ(UpCaseChar(static_cast<uint8_t>(ch)), expected) << ch;
  }
}

TEST(KeyReadTest, ScriptedKeysWaitForTheirTime) {
  host::HeadlessHost headless;
  dos::Machine machine(WithKeys({{500, Kind::Char, 'p'}, {500, Kind::Extended, 80}, {1000, Kind::Char, 27}}),
                       headless.Host());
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
  host::HeadlessHost headless;
  {
    dos::Machine machine(WithKeys({{0, Kind::Break, 3}}), headless.Host());
    dos::MachineScope scope(machine);
    BreakCheck = false;
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyChar(), 3);
  }
  {
    dos::Machine machine(WithKeys({{10, Kind::Break, 3}}), headless.Host());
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
  host::HeadlessHost headless;
  dos::Machine machine(config, headless.Host());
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
  host::HeadlessHost headless;
  dos::Machine machine(config, headless.Host());
  dos::MachineScope scope(machine);
  const dos::RunEnded ended = EndOf([] { ReadKeyChar(); });
  EXPECT_EQ(ended.reason, dos::EndReason::StopAfter);
  EXPECT_EQ(machine.ClockMs(), 5000u);
}

TEST(VirtualClockTest, KeysEndedLimitEndsARunThatNeverWaitsForKeys) {
  // Without a keyboard and a script, the limit is the script's last key (none: 0) plus
  // an hour.
  dos::MachineConfig config;
  host::HeadlessHost headless;
  dos::Machine machine(config, headless.Host());
  dos::MachineScope scope(machine);
  const dos::RunEnded ended = EndOf([] {
    while (true) DelayMs(125);
  });
  EXPECT_EQ(ended.reason, dos::EndReason::KeysEnded);
  EXPECT_EQ(machine.ClockMs(), 3'600'000u);
}

TEST(VirtualClockTest, ASignalEndsTheRunWithItsStatus) {
  volatile std::sig_atomic_t flag = 0;
  host::HeadlessHost headless;
  dos::Machine machine{dos::MachineConfig{}, headless.Host()};
  dos::MachineScope scope(machine);
  headless.Host().SetEndSignal(&flag);
  DelayMs(10);
  flag = SIGTERM;
  const dos::RunEnded ended = EndOf([] { DelayMs(10); });
  EXPECT_EQ(ended.reason, dos::EndReason::Signal);
  EXPECT_EQ(ended.status, 128 + SIGTERM);
  // Acted on inside the next wait: within the delay, after its start.
  EXPECT_GT(machine.ClockMs(), 10u);
  EXPECT_LE(machine.ClockMs(), 20u);
}

// A host whose real time moves only when it waits, each wait overshooting its deadline
// like a real sleep does; presenting a screen may cost time, as a terminal's large
// change or a window's wait for the screen's refresh does.
class FakeHost final : public dos::Host {
 public:
  TimePoint now = TimePoint{} + 1000h;
  std::chrono::microseconds overshoot = 300us;
  std::chrono::milliseconds presentCost{0};
  int waits = 0;
  int frames = 0;
  bool keyboard = false;
  std::optional<dos::StopRequest> stop;
  // Called in a wait before its time moves: types keys, asks to stop, returns early.
  std::function<bool(dos::Keyboard&)> duringWait;
  std::vector<int64_t> wakeMs;  // each wait's end, in ms of fake time since it began
  TimePoint start = now;

  TimePoint Now() override { return now; }
  dos::TimeOfDay LocalTime() override { return {13, 45, 30, 25}; }
  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboardBuffer) override {
    ++waits;
    if (duringWait && duringWait(keyboardBuffer)) {
      wakeMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
      return;  // returned early
    }
    if (deadline && *deadline > now) now = *deadline + overshoot;
    wakeMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
  }
  void PollInput(dos::Keyboard&) override {}
  bool HasKeyboard() const override { return keyboard; }
  void Present(const dos::Video&, uint64_t) override {
    now += presentCost;
    ++frames;
  }
  std::optional<dos::StopRequest> TakeStopRequest() override { return stop; }
};

TEST(RealClockTest, ADeadlineKeepsManyShortDelaysFromAddingUpOvershoot) {
  FakeHost time;
  dos::MachineConfig config;
  dos::Machine machine(config, time);
  dos::MachineScope scope(machine);
  const auto start = time.now;
  for (int i = 0; i < 2000; ++i) DelayMs(1);
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(time.now - start);
  EXPECT_GE(elapsed, 2000ms);
  EXPECT_LE(elapsed, 2000ms + 1ms);  // one overshoot, not 2000 of them
  EXPECT_EQ(machine.ClockMs(), 2000u);
}

TEST(RealClockTest, ADisplaySlowToPresentDoesNotSlowTheFigures) {
  FakeHost time;
  time.presentCost = 60ms;
  FakeHost& display = time;
  dos::MachineConfig config;
  dos::Machine machine(config, time);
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
  FakeHost time;
  dos::MachineConfig config;
  dos::Machine machine(config, time);
  dos::MachineScope scope(machine);
  DelayMs(125);
  time.now += 500ms;  // a slow painting: the next pause still lasts its 125 ms
  const auto before = time.now;
  DelayMs(125);
  EXPECT_GE(time.now - before, 125ms);
}

TEST(RealClockTest, StopAfterEndsAtItsRealTime) {
  FakeHost time;
  time.keyboard = true;  // a person's keyboard: --stop-after is the only limit
  dos::MachineConfig config;
  config.stopAfterMs = 300;
  dos::Machine machine(config, time);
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

// The counted clock on a fake wall clock: what the host is asked to wait for, and the
// PC times that come of it.
struct CountedClockCase {
  const char* name;
  // What the demo does on the PC; the host as it behaves in the case.
  std::function<void(dos::Machine&, FakeHost&)> run;
  std::vector<int64_t> wakeMs;  // the host's wake-ups, in fake ms from the start
  uint64_t clockMs;             // the PC's clock afterwards
  std::optional<dos::EndReason> ended;
};

void PrintTo(const CountedClockCase& c, std::ostream* out) { *out << c.name; }

class CountedClockTest : public testing::TestWithParam<CountedClockCase> {};

TEST_P(CountedClockTest, WakesTheHostAndCountsThePcTime) {
  const CountedClockCase& c = GetParam();
  FakeHost fake;
  fake.keyboard = true;
  fake.overshoot = 0us;
  dos::Machine machine(dos::MachineConfig{}, fake);
  dos::MachineScope scope(machine);
  std::optional<dos::EndReason> ended;
  try {
    c.run(machine, fake);
  } catch (const dos::RunEnded& end) {
    ended = end.reason;
  }
  EXPECT_EQ(fake.wakeMs, c.wakeMs);
  EXPECT_EQ(machine.ClockMs(), c.clockMs);
  EXPECT_EQ(ended, c.ended);
}

std::vector<int64_t> EveryTen(int64_t until) {
  std::vector<int64_t> wakes;
  for (int64_t t = 10; t <= until; t += 10) wakes.push_back(t);
  return wakes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountedClockTest,
    testing::Values(
        // The polygon display's loop: a 1 ms pause and a look at the keyboard, again and
        // again. The host is woken every 10 ms; the PC still counts each millisecond.
        CountedClockCase{"ShortDelaysAreCoalesced",
                         [](dos::Machine& m, FakeHost&) {
                           for (int i = 0; i < 2000; ++i) {
                             m.DelayMs(1);
                             m.KeyWaiting();
                           }
                         },
                         EveryTen(2000), 2000, std::nullopt},
        CountedClockCase{"LongDelaysWakeAtTheirEnd",
                         [](dos::Machine& m, FakeHost&) {
                           for (int i = 0; i < 3; ++i) m.DelayMs(125);
                         },
                         {125, 250, 375}, 375, std::nullopt},
        // Painting that took 60 ms is caught up on by the next delay...
        CountedClockCase{"ALateDelayWithinTheSlackCatchesUp",
                         [](dos::Machine& m, FakeHost& h) {
                           m.DelayMs(125);
                           h.now += 60ms;
                           m.DelayMs(125);
                         },
                         {125, 250}, 250, std::nullopt},
        // ...a host held up for 500 ms (suspended) moves the origin: the PC's clock
        // does not jump, and the next delay still lasts its 125 ms.
        CountedClockCase{"AStallMovesTheOriginNotTheClock",
                         [](dos::Machine& m, FakeHost& h) {
                           m.DelayMs(125);
                           h.now += 500ms;
                           m.DelayMs(125);
                           m.DelayMs(125);
                         },
                         {125, 750, 875}, 375, std::nullopt},
        // A signal 40 ms into a 100 ms delay ends the run there.
        CountedClockCase{"AStopInsideADelayEndsItThere",
                         [](dos::Machine& m, FakeHost& h) {
                           m.DelayMs(100);
                           h.duringWait = [&h](dos::Keyboard&) {
                             h.now += 40ms;
                             h.stop = dos::StopRequest{dos::EndReason::Signal, 143};
                             return true;
                           };
                           m.DelayMs(100);
                         },
                         {100, 140}, 140, dos::EndReason::Signal},
        // In a coalesced wait the stop still lands within the 1 ms delay it came in.
        CountedClockCase{"AStopInACoalescedWaitStaysInItsDelay",
                         [](dos::Machine& m, FakeHost& h) {
                           h.duringWait = [&h](dos::Keyboard&) {
                             h.now += 7ms;
                             h.stop = dos::StopRequest{dos::EndReason::Exit, 0};
                             return true;
                           };
                           m.DelayMs(1);
                         },
                         {7}, 1, dos::EndReason::Exit},
        // A key typed 3 ms into a coalesced wait: the wait ends at the delay's end, and
        // the key is waiting when the demo next looks.
        CountedClockCase{"AKeyCutsACoalescedWaitShort",
                         [](dos::Machine& m, FakeHost& h) {
                           h.duringWait = [&h](dos::Keyboard& keyboard) {
                             if (h.now - h.start != 0ms) return false;
                             h.now += 3ms;
                             keyboard.TypeChar('k');
                             return true;
                           };
                           int delays = 0;
                           while (!m.KeyWaiting()) {
                             m.DelayMs(1);
                             ++delays;
                           }
                           EXPECT_EQ(delays, 1);
                         },
                         {3}, 1, std::nullopt},
        // A blocking read counts the real time it waited.
        CountedClockCase{"ABlockingReadCountsItsWait",
                         [](dos::Machine& m, FakeHost& h) {
                           m.DelayMs(125);
                           h.duringWait = [&h](dos::Keyboard& keyboard) {
                             h.now += 750ms;
                             keyboard.TypeChar('a');
                             return true;
                           };
                           EXPECT_EQ(m.ReadKeyChar(), 'a');
                         },
                         {125, 875}, 875, std::nullopt}),
    [](const testing::TestParamInfo<CountedClockCase>& info) { return std::string(info.param.name); });

// Every key that reaches the buffer is seen with the PC time at which it got there: a
// delay's end, the time a blocking read returns at, or the time of a poll.
TEST(KeyObserverTest, EachKeyComesWithItsPcTime) {
  FakeHost fake;
  fake.keyboard = true;
  fake.overshoot = 0us;
  dos::Machine machine(WithKeys({{300, Kind::Char, 's'}}), fake);
  std::vector<std::pair<uint8_t, uint64_t>> seen;
  machine.SetKeyObserver([&](dos::PcKey key, uint64_t ms) { seen.emplace_back(key.code, ms); });
  fake.duringWait = [&fake](dos::Keyboard& keyboard) {
    if (fake.now - fake.start == 40ms) keyboard.TypeChar('d');  // inside the second delay
    return false;
  };
  machine.DelayMs(40);
  machine.DelayMs(100);  // 'd' typed at 40 ms: reaches the PC at the delay's end, 140
  fake.duringWait = [&fake](dos::Keyboard& keyboard) {
    fake.now += 60ms;
    keyboard.TypeChar('r');
    return true;
  };
  EXPECT_EQ(machine.ReadKeyChar(), 'd');
  EXPECT_EQ(machine.ReadKeyChar(), 'r');  // typed 60 ms into the read
  fake.duringWait = nullptr;
  machine.GetKeyboard().TypeChar('p');    // typed at a poll
  EXPECT_TRUE(machine.KeyWaiting());
  EXPECT_EQ(machine.ReadKeyChar(), 'p');
  machine.DelayMs(200);                  // the scripted key, due at 300, gets in at 400
  EXPECT_EQ(seen, (std::vector<std::pair<uint8_t, uint64_t>>{{'d', 140}, {'r', 200}, {'p', 200}, {'s', 400}}));
}

TEST(RandomTest, FollowsTheGeneratorFormula) {
  dos::MachineConfig config;
  config.seed = 1;
  host::HeadlessHost headless;
  dos::Machine machine(config, headless.Host());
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
  FakeHost time;
  dos::Machine machine(dos::MachineConfig{}, time);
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
  FakeHost time;
  dos::MachineConfig config;
  config.seed = 1;
  config.seedSequence = {77, 4294967295u};
  dos::Machine machine(config, time);
  dos::MachineScope scope(machine);
  for (uint32_t expected : {77u, 4294967295u, 4294967295u}) {
    SeedRandom();
    EXPECT_EQ(machine.RandomState(), expected);
  }
  EXPECT_EQ(machine.SeedsUsed(), (std::vector<uint32_t>{77, 4294967295u, 4294967295u}));
}

}  // namespace
