// ProbeHostPath and FindOnPath against the host's real file system: every kind of
// entry that may carry the file's name, and directories the search may not enter.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "Spawn.h"
#include "platform/dos/Files.h"

namespace {

using dos::FindOnPath;
using dos::PathKind;
using dos::PathRules;
using dos::ProbeHostPath;
using testsupport::ScratchDir;

const char* KindName(PathKind kind) {
  switch (kind) {
    case PathKind::Missing: return "Missing";
    case PathKind::RegularFile: return "RegularFile";
    case PathKind::Other: return "Other";
  }
  return "?";
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

void MakeDir(const std::string& path, mode_t mode = 0755) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;  // past the umask
}

void MakeSymlink(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link << ": " << std::strerror(errno);
}

// A directory per kind of entry, each holding an entry named BGI256.BGI of that kind.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"reg", "dir", "fifo", "link", "dirlink", "dangling", "loop",
                            "socket", "empty", "reg2"}) {
      MakeDir(temp / dir);
    }
    WriteFile(temp / "reg/BGI256.BGI", "driver");
    WriteFile(temp / "reg2/BGI256.BGI", "other driver");
    MakeDir(temp / "dir/BGI256.BGI");
    ASSERT_EQ(::mkfifo((temp / "fifo/BGI256.BGI").c_str(), 0644), 0);
    MakeSymlink(temp / "reg/BGI256.BGI", temp / "link/BGI256.BGI");
    MakeSymlink(temp / "dir/BGI256.BGI", temp / "dirlink/BGI256.BGI");
    MakeSymlink(temp / "nowhere/BGI256.BGI", temp / "dangling/BGI256.BGI");
    MakeSymlink(temp / "loop/B", temp / "loop/BGI256.BGI");
    MakeSymlink(temp / "loop/BGI256.BGI", temp / "loop/B");
    BindSocket(temp / "socket/BGI256.BGI");
  }
  void TearDown() override {
    if (socketFd >= 0) ::close(socketFd);
  }

  void BindSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path)) << path;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0)
        << std::strerror(errno);
  }

  // Searchable by everyone, so that a check may look into it as another user.
  ScratchDir temp{"kfr-files", 0755};
  int socketFd = -1;
};

TEST_F(HostFilesTest, ProbeTellsFilesFromEverythingElse) {
  const struct {
    const char* path;  // under the scratch directory, or absolute
    PathKind expected;
  } cases[] = {
      {"reg/BGI256.BGI", PathKind::RegularFile},
      {"link/BGI256.BGI", PathKind::RegularFile},
      {"dir/BGI256.BGI", PathKind::Other},
      {"dirlink/BGI256.BGI", PathKind::Other},
      {"fifo/BGI256.BGI", PathKind::Other},
      {"socket/BGI256.BGI", PathKind::Other},
      {"/dev/null", PathKind::Other},
      {"dangling/BGI256.BGI", PathKind::Missing},
      {"loop/BGI256.BGI", PathKind::Missing},
      {"empty/BGI256.BGI", PathKind::Missing},
      {"reg/BGI256.BGI/x", PathKind::Missing},  // a file used as a directory
  };
  for (const auto& c : cases) {
    const std::string path = c.path[0] == '/' ? std::string(c.path) : temp / c.path;
    EXPECT_STREQ(KindName(ProbeHostPath(path)), KindName(c.expected)) << path;
  }
}

TEST_F(HostFilesTest, SearchSkipsEveryEntryThatIsNoFile) {
  // The FIFO has no writer: opening it to look would block this test for good.
  const std::string list = temp / "dir" + ":" + temp / "dirlink/" + ":" + temp / "fifo" + ":" +
                           temp / "socket" + ":" + temp / "dangling" + ":" + temp / "loop" +
                           "::" + temp / "empty" + ":" + temp / "link" + ":" + temp / "reg";
  EXPECT_EQ(FindOnPath("BGI256.BGI", list, PathRules::Posix), temp / "link/BGI256.BGI")
      << "a symlink to a file matches, as built, not resolved";
  EXPECT_EQ(FindOnPath("BGI256.BGI", temp / "reg2:" + temp / "reg", PathRules::Posix),
            temp / "reg2/BGI256.BGI");
  EXPECT_EQ(FindOnPath("BGI256.BGI", temp / "dir:" + temp / "empty", PathRules::Posix), "");
}

// Changes into a directory for one test and back again.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) previous = buffer;
    entered = ::chdir(path.c_str()) == 0;
  }
  ~InDirectory() {
    if (!previous.empty() && ::chdir(previous.c_str()) != 0) std::abort();
  }
  bool entered = false;

 private:
  std::string previous;
};

TEST_F(HostFilesTest, PlainNameIsRelativeToTheCurrentDirectory) {
  {
    InDirectory inReg(temp / "reg");
    ASSERT_TRUE(inReg.entered);
    EXPECT_EQ(FindOnPath("BGI256.BGI", temp / "reg2", PathRules::Posix), "BGI256.BGI");
  }
  {
    InDirectory inDir(temp / "dir");  // holds a directory of that name
    ASSERT_TRUE(inDir.entered);
    EXPECT_EQ(FindOnPath("BGI256.BGI", ":" + temp / "reg2", PathRules::Posix),
              temp / "reg2/BGI256.BGI");
  }
}

// The search under the "nobody" user id, for whom a directory without permissions is
// closed even when the tests themselves run as root: then in a child process (the
// tests' spawner) that has become nobody. Its status is 0 when it found `expected`.
testsupport::SpawnResult SearchAsNobody(const std::string& list, const std::string& expected) {
  testsupport::ChildOptions options;
  options.asNobody = ::geteuid() == 0;
  auto search = [&] {
    const std::string found = FindOnPath("BGI256.BGI", list, PathRules::Posix);
    if (found == expected) return 0;
    std::fprintf(stderr, "found \"%s\", expected \"%s\"\n", found.c_str(), expected.c_str());
    return 1;
  };
  return testsupport::Child(search, options).Wait();
}

TEST_F(HostFilesTest, UnsearchableDirectoryIsPassedOver) {
  MakeDir(temp / "closed");
  WriteFile(temp / "closed/BGI256.BGI", "hidden");
  ASSERT_EQ(::chmod((temp / "closed").c_str(), 0), 0);
  const std::string list = temp / "closed:" + temp / "reg";

  const testsupport::SpawnResult nobody = SearchAsNobody(list, temp / "reg/BGI256.BGI");
  EXPECT_EQ(nobody.status, 0) << nobody.err;

  // Root may search any directory, so for root the file behind it is there.
  const std::string expectedHere =
      ::geteuid() == 0 ? temp / "closed/BGI256.BGI" : temp / "reg/BGI256.BGI";
  EXPECT_EQ(FindOnPath("BGI256.BGI", list, PathRules::Posix), expectedHere);
}

}  // namespace
