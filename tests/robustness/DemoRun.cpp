// The demo run of the driver-file and PATH cases.
#include "DemoRun.h"

#include <sstream>

namespace robustness {

// Runs the command once and gathers what it left behind. The trace and the dump are named relative
// to the working directory, so options.directory has to be the path of dir, or the two reads below
// look in the wrong place.
DemoRun RunDemo(const ScratchDirectory& dir, const SpawnOptions& options,
                const std::vector<std::string>& extraArgs) {
  DemoRun run;
  std::vector<std::string> args = {"--display=headless", "--keys=Enter +1000 Esc", "--trace=trace.txt",
                                   "--dump-screen=dump.json"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  run.outcome = RunKaleidrome(args, options);
  const std::string dumpText = ReadFile(dir / "dump.json");
  // With exceptions off, a missing or broken dump becomes a discarded value, and the caller can
  // still check the exit status and error text.
  run.dump = nlohmann::json::parse(dumpText, nullptr, false);
  std::istringstream trace(ReadFile(dir / "trace.txt"));
  for (std::string line; std::getline(trace, line);) {
    // Cuts the leading time field: "0 InitGraph 16 4" becomes "InitGraph 16 4". Without a space,
    // npos + 1 wraps to 0 and the line stays whole.
    const std::string call = line.substr(line.find(' ') + 1);
    if (call.starts_with("InitGraph") || call.starts_with("InstallUserDriver")) run.startCalls.push_back(call);
  }
  return run;
}

// Each row is 80 columns wide: 24 spaces, a box of 31 and 25 spaces. The frame is UTF-8, so size()
// of a framed row is larger than 80.
const std::vector<std::string>& VgaSummaryRows() {
  static const std::vector<std::string> rows = {
      std::string(80, ' '),
      std::string(24, ' ') + "┌─────────────────────────────┐" + std::string(25, ' '),
      std::string(24, ' ') + "│                             │" + std::string(25, ' '),
      std::string(24, ' ') + "│      Graphic Driver: 9      │" + std::string(25, ' '),
      std::string(24, ' ') + "│                             │" + std::string(25, ' '),
      std::string(24, ' ') + "│   Resolution: 640x480x16    │" + std::string(25, ' '),
      std::string(24, ' ') + "│                             │" + std::string(25, ' '),
      std::string(24, ' ') + "│  Aspect Ratio: 10000x10000  │" + std::string(25, ' '),
      std::string(24, ' ') + "│                             │" + std::string(25, ' '),
      std::string(24, ' ') + "└─────────────────────────────┘" + std::string(25, ' '),
      std::string(80, ' '),
  };
  return rows;
}

std::vector<std::string> AutodetectionOnly() { return {"InitGraph 0 0 \"\" -> 9 2 0"}; }

std::vector<std::string> FailedAttemptsThenAutodetection(const std::string& directory, int code) {
  const std::string path = " \"" + directory + "\" -> ";
  std::vector<std::string> calls = {"InstallUserDriver \"BGI256\" -> 16"};
  int driver = 16;
  // Each attempt takes the previous result as its driver. With code -3 the drivers are 16, -3, -4,
  // -4 and the results -3, -4, -4, -4, for modes 4 down to 1.
  for (int mode = 4; mode >= 1; --mode) {
    const int result = driver == 16 ? code : -4;
    calls.push_back("InitGraph " + std::to_string(driver) + " " + std::to_string(mode) + path + std::to_string(result) +
                    " " + std::to_string(mode) + " " + std::to_string(result));
    driver = result;
  }
  // The mode is still 1 from the last attempt, where AutodetectionOnly has 0.
  calls.push_back("InitGraph 0 1 \"\" -> 9 2 0");
  return calls;
}

}  // namespace robustness
