// A day of the PC's time on the headless display: the random display with a key now and
// then, the polygon display and the help screens in between. The run ends at
// --stop-after without a fault, and its peak memory is that of a run of one minute:
// nothing grows after the first minute. (In the sanitizer build AddressSanitizer's
// quarantine of freed memory would grow by itself; it is turned off for these runs.)
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "SoakScript.h"
#include "Command.h"

namespace robustness {
namespace {

constexpr uint64_t Hours = 24;
// What a long run may take beyond the first minute's peak: the allocator's own
// fluctuation, not a trend.
constexpr long SlackKb = 1024;

struct SoakResult {
  Outcome outcome;
  nlohmann::json dump;
  long lateRssKb = 0;  // the most VmRSS seen in the second half of the run
};

SoakResult Soak(uint64_t stopAfterMs) {
  ScratchDirectory dir;
  SoakResult result;
  Child child({"--display=headless", "--seed=24", "--keys=" + SoakKeys(Hours), "--stop-after=" + std::to_string(stopAfterMs),
               "--dump-screen=dump.json"},
              {.directory = dir.Path(), .path = "/nonexistent", .asanOptions = "quarantine_size_mb=0"});
  // Sample the resident set as the run goes; the run's length is not known beforehand,
  // so every sample is kept with its time and the second half is picked afterwards.
  std::vector<std::pair<std::chrono::steady_clock::time_point, long>> samples;
  const auto start = std::chrono::steady_clock::now();
  for (long rss; (rss = child.StatusKb("VmRSS")) > 0;) {
    samples.emplace_back(std::chrono::steady_clock::now(), rss);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result.outcome = child.Wait();
  const auto middle = start + (std::chrono::steady_clock::now() - start) / 2;
  for (const auto& [when, rss] : samples) {
    if (when >= middle) result.lateRssKb = std::max(result.lateRssKb, rss);
  }
  result.dump = nlohmann::json::parse(ReadFile(dir / "dump.json"), nullptr, false);
  return result;
}

TEST(SoakTest, ADayOfThePcsTimeEndsCleanlyAndHoldsItsMemory) {
  const SoakResult minute = Soak(60'000);
  ASSERT_EQ(minute.outcome.status, 124) << minute.outcome.err;
  const SoakResult day = Soak(Hours * 3'600'000);
  EXPECT_EQ(day.outcome.status, 124) << day.outcome.err;
  EXPECT_EQ(day.outcome.err, "");
  ASSERT_TRUE(day.dump.is_object());
  EXPECT_EQ(day.dump["ended_by"], "stop-after");
  EXPECT_EQ(day.dump["clock_ms"], Hours * 3'600'000);
  EXPECT_EQ(day.dump["screen"], "graphics");
  EXPECT_LE(day.outcome.peakRssKb, minute.outcome.peakRssKb + SlackKb)
      << "peak memory grew from " << minute.outcome.peakRssKb << " kB in a minute to " << day.outcome.peakRssKb
      << " kB in " << Hours << " hours";
  if (day.lateRssKb > 0) {
    EXPECT_LE(day.lateRssKb, minute.outcome.peakRssKb + SlackKb);
  }
  std::printf("soak: %llu hours of PC time in %lld ms, peak %ld kB (a minute: %ld kB), second half at most %ld kB\n",
              static_cast<unsigned long long>(Hours), static_cast<long long>(day.outcome.wall.count()),
              day.outcome.peakRssKb, minute.outcome.peakRssKb, day.lateRssKb);
  RecordProperty("wall_ms", static_cast<int>(day.outcome.wall.count()));
  RecordProperty("peak_kb", static_cast<int>(day.outcome.peakRssKb));
}

}  // namespace
}  // namespace robustness
