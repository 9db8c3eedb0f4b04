// The spawner's ways of wiring a child, each as the tests that start servers, terminals
// and tools rely on: where standard output and error go, a program found on PATH, a
// pty that is the child's controlling terminal, a pipe from a further descriptor, the
// test's environment with changes, and a server's end with the process that started it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "ScratchDir.h"
#include "Spawn.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Child;
using testsupport::ChildOptions;
using testsupport::SpawnResult;

// Everything readable from `fd` until the child ends and the stream is drained.
std::string ReadUntilEnd(Child& child, int fd) {
  std::string text;
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  bool ended = false;
  while (std::chrono::steady_clock::now() < giveUp) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buffer[256];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
        continue;
      }
      break;  // the other side is closed
    }
    if (ended) break;
    ended = child.Poll().has_value();
  }
  return text;
}

TEST(SpawnTest, StandardOutputAndErrorGoWhereTheyAreSent) {
  const testsupport::ScratchDir dir;
  const struct {
    const char* name;
    std::function<void(ChildOptions&)> wire;
    std::string out, err, errFile;
  } cases[] = {
      {"captured apart", [](ChildOptions&) {}, "a\nc\n", "b\n", ""},
      {"errors in the output, in order", [](ChildOptions& o) { o.errorsToOutput = true; }, "a\nb\nc\n", "", ""},
      {"errors to a file", [&dir](ChildOptions& o) { o.stderrPath = dir / "err"; }, "a\nc\n", "", "b\n"},
      {"both to one file", [&dir](ChildOptions& o) {
         o.stdoutPath = dir / "err";
         o.errorsToOutput = true;
       }, "", "", "a\nb\nc\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    c.wire(options);
    const SpawnResult result = Child({"/bin/sh", "-c", "echo a; echo b >&2; echo c"}, options).Wait();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(testsupport::ReadWholeFile(dir / "err"), c.errFile);
    std::remove((dir / "err").c_str());
  }
}

TEST(SpawnTest, ABareNameIsLookedUpOnThePath) {
  EXPECT_EQ(Child({"sh", "-c", "exit 3"}, ChildOptions{}).Wait().status, 3);
  EXPECT_EQ(Child({"kfr-no-such-program"}, ChildOptions{}).Wait().status, 127);
}

TEST(SpawnTest, APtyIsTheChildsControllingTerminalOfItsSize) {
  ChildOptions options;
  options.pty = testsupport::PtyOptions{.rows = 25, .columns = 80, .modes = {}, .nameMarker = {}};
  options.environment = {"PATH=/usr/bin:/bin"};
  // The shell leads a session of its own, and /dev/tty is the pty.
  Child child({"/bin/sh", "-c",
               "stty size; test -t 0 && test -t 1 && echo terminal; "
               "test \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ && echo leader; echo tty > /dev/tty"},
              options);
  std::string shown = ReadUntilEnd(child, child.Pty());
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_EQ(shown, "25 80\nterminal\nleader\ntty\n");
  EXPECT_EQ(child.Wait().status, 0);
}

TEST(SpawnTest, AFurtherDescriptorIsAPipeToTheTest) {
  ChildOptions options;
  options.pipesFrom = {3};
  Child child({"/bin/sh", "-c", "echo ready >&3"}, options);
  EXPECT_EQ(ReadUntilEnd(child, child.PipeFrom(3)), "ready\n");
  EXPECT_EQ(child.PipeFrom(4), -1);
  EXPECT_EQ(child.Wait().status, 0);
}

TEST(SpawnTest, TheTestsEnvironmentWithChanges) {
  ::setenv("KFR_SPAWN_KEPT", "1", 1);
  ::setenv("KFR_SPAWN_CHANGED", "old", 1);
  ::setenv("KFR_SPAWN_GONE", "1", 1);
  ChildOptions options;
  options.environment = testsupport::TestEnvironment({"KFR_SPAWN_CHANGED=new", "KFR_SPAWN_ADDED=2"}, {"KFR_SPAWN_GONE"});
  const SpawnResult result = Child({"/usr/bin/env"}, options).Wait();
  for (const char* name : {"KFR_SPAWN_KEPT", "KFR_SPAWN_CHANGED", "KFR_SPAWN_GONE"}) ::unsetenv(name);
  std::string kfr;
  for (size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = result.out.substr(start, end - start);
    if (line.starts_with("KFR_SPAWN_")) kfr += line + ";";
  }
  EXPECT_EQ(kfr, "KFR_SPAWN_KEPT=1;KFR_SPAWN_CHANGED=new;KFR_SPAWN_ADDED=2;");
  EXPECT_NE(result.out.find("\nPATH="), std::string::npos) << result.out;
}

TEST(SpawnTest, AServerEndsWithTheProcessThatStartedIt) {
  // A copy of the test starts the server and ends at once, without its destructors,
  // as a crashed test would; what the server's Child keeps goes into `leftovers`.
  const testsupport::ScratchDir leftovers;
  Child starter(
      [&leftovers] {
        ::setenv("TMPDIR", leftovers.Path().c_str(), 1);
        ChildOptions server;
        server.endsWithTest = true;
        Child sleeper({"sleep", "30"}, server);
        std::printf("%d\n", static_cast<int>(sleeper.Pid()));
        std::fflush(stdout);
        ::_exit(0);
        return 0;
      },
      ChildOptions{});
  const SpawnResult started = starter.Wait();
  ASSERT_EQ(started.status, 0) << started.err;
  const pid_t server = std::stoi(started.out);
  ASSERT_GT(server, 0);
  // Gone, or a zombie for whoever adopted it to reap.
  auto running = [server] {
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string pid, name, state;
    return stat >> pid >> name >> state && state != "Z";
  };
  for (int i = 0; i < 200 && running(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(running()) << "the server " << server << " outlived the process that started it";
  if (running()) ::kill(server, SIGKILL);
}

}  // namespace
