// The page's clock: the polygon display's 1 ms pauses taken ten at a time, the PC's
// clock counting every millisecond, and no drift. A fake page time stands for the
// browser: a wait that is not granted moves it on to the deadline, as a timer would.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/web/PageClock.h"
#include "platform/dos/Machine.h"

namespace {

using namespace std::chrono_literals;

// A host that waits as the page does: coalesced by the clock, else a browser turn that
// lasts as long as the clock asks (at least 1 ms, or `lateMs` more: a late timer).
class FakePage final : public dos::Host {
 public:
  explicit FakePage(double lateMs = 0) : lateMs_(lateMs), clock([this] { return pageMs; }) {}

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override {
    if (deadline && clock.Grant(*deadline)) return;
    // A timer for as long as the clock says, and no shorter than the 1 ms a browser gives.
    pageMs += std::max(1.0, clock.WaitMs(*deadline)) + lateMs_;
    wakes.push_back(pageMs);
    clock.Woke();
    if (keyAtMs && pageMs >= *keyAtMs) {
      keyboard.TypeChar('x');
      keyAtMs.reset();
    }
  }
  void PollInput(dos::Keyboard&) override {}
  bool HasKeyboard() const override { return true; }

  double lateMs_;
  double pageMs = 0;
  std::optional<double> keyAtMs;
  std::vector<double> wakes;
  web::PageClock clock;
};

TEST(PageClockTest, TwoThousandPausesOfOneMsAreTwoThousandPcMsWithAWakeUpAboutEveryTenMs) {
  for (const double lateMs : {0.0, 0.6}) {
    FakePage page(lateMs);
    dos::MachineConfig config;
    config.virtualClock = false;
    dos::Machine machine(config, &page, &page.clock);
    for (int pass = 1; pass <= 3; ++pass) {
      std::vector<uint64_t> clocks;
      for (int i = 0; i < 2000; ++i) {
        machine.DelayMs(1);
        clocks.push_back(machine.ClockMs());
      }
      // The clock moves by one at every pause, and the 2000 pauses are 2000 PC-ms.
      EXPECT_EQ(clocks.back(), static_cast<uint64_t>(2000 * pass)) << "late " << lateMs;
      for (size_t i = 1; i < clocks.size(); ++i) ASSERT_EQ(clocks[i], clocks[i - 1] + 1) << "pause " << i;
      // The PC is never more than the coalescing span ahead of the page.
      EXPECT_LE(static_cast<double>(clocks.back()) - page.pageMs, 10.0);
    }
    // About one wake-up every 10 ms (11: the deadline just past the span), never faster.
    EXPECT_GE(page.wakes.size(), 6000u / 12) << "late " << lateMs;
    EXPECT_LE(page.wakes.size(), 6000u / 10) << "late " << lateMs;
    for (size_t i = 1; i < page.wakes.size(); ++i) EXPECT_GT(page.wakes[i] - page.wakes[i - 1], 10.0);
  }
}

TEST(PageClockTest, AKeyIsSeenAtTheNextWakeUp) {
  FakePage page;
  dos::MachineConfig config;
  config.virtualClock = false;
  dos::Machine machine(config, &page, &page.clock);
  page.keyAtMs = 503.5;
  int pauses = 0;
  while (!machine.KeyWaiting()) {
    machine.DelayMs(1);
    ++pauses;
    ASSERT_LT(pauses, 2000);
  }
  EXPECT_GE(machine.ClockMs(), 504u);
  EXPECT_LE(machine.ClockMs(), 504u + 11);
}

TEST(PageClockTest, LongWaitsAreNeverGrantedAndTheFirstWaitIsABrowserTurn) {
  double pageMs = 100;
  web::PageClock clock([&] { return pageMs; });
  const auto at = [](double ms) {
    return dos::Host::TimePoint(std::chrono::duration_cast<dos::Host::TimePoint::duration>(
        std::chrono::duration<double, std::milli>(ms)));
  };
  EXPECT_FALSE(clock.Grant(at(101)));  // nothing has run in the browser yet
  clock.Woke();
  EXPECT_TRUE(clock.Grant(at(110)));
  EXPECT_EQ(clock.Now(), at(110));  // ahead of the page's time
  EXPECT_FALSE(clock.Grant(at(110.5)));
  EXPECT_FALSE(clock.Grant(at(225)));  // a figure's pause
  pageMs = 300;  // the clock follows the page once it is past the granted deadline
  EXPECT_EQ(clock.Now(), at(300));
}

}  // namespace
