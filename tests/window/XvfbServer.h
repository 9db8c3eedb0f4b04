// A virtual X server for one test process: started on a display number that it picks
// itself (-displayfd), stopped when the object goes. Tests that need a desktop make one;
// when it cannot start, the test fails with the reason.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "Spawn.h"

namespace windowtest {

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts Xvfb with one screen of width x height, 24-bit colour. False, with the reason.
  bool Start(int width, int height, std::string& error);
  void Stop();
  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

 private:
  std::unique_ptr<testsupport::Child> server_;
  std::string name_;
};

// The openbox window manager on a display, for the tests that need a desktop as people
// have it (frames, a work area); stopped when the object goes.
class WindowManager {
 public:
  WindowManager() = default;
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // False, with the reason, when openbox cannot run (is Debian's openbox installed?).
  bool Start(const std::string& display, std::string& error);
  void Stop();

 private:
  std::unique_ptr<testsupport::Child> manager_;
  std::unique_ptr<testsupport::ScratchDir> home_;
};

// Runs a program (looked up on PATH) with the given DISPLAY and waits for it; its exit
// status (127 when it could not be started, as a shell says), or -1 when it was killed.
// Its output goes to `output` when given, its errors to the test's standard error.
int RunTool(const std::string& display, const std::vector<std::string>& args, std::string* output = nullptr);

}  // namespace windowtest
