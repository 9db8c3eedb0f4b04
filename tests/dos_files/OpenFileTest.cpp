// OpenFile, FileLength, ReadBlock, CloseFile and AllocBlock on real files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "Spawn.h"
#include "platform/dos/Files.h"

namespace {

using dos::CloseFile;
using dos::FileLength;
using dos::FileRec;
using dos::OpenFile;
using dos::ReadBlock;
using testsupport::ScratchDir;

std::string ErrorName(int error) { return error == 0 ? "0" : std::strerror(error); }

std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OpenFileTest : public ::testing::Test {
 protected:
  std::string MakeFile(const std::string& name, const std::string& content, mode_t mode) {
    const std::string path = temp / name;
    {
      std::ofstream out(path, std::ios::binary);
      out << content;
    }
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    return path;
  }
  void TearDown() override { CloseFile(file); }

  // Searchable by everyone, so that a check may look into it as another user.
  ScratchDir temp{"kfr-files", 0755};
  FileRec file;
};

TEST_F(OpenFileTest, WriteBitsDecideReadOnlyEvenForRoot) {
  const struct {
    mode_t mode;
    int expected;
  } cases[] = {
      {0644, 0}, {0600, 0}, {0200, 0}, {0444, EACCES}, {0400, EACCES}, {0555, EACCES},
      {0000, EACCES},
  };
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    const std::string path = MakeFile("f" + std::to_string(c.mode), "data", c.mode);
    if (root && c.expected == EACCES) {
      // The kernel itself would let root write this file: the refusal is ours.
      const int fd = ::open(path.c_str(), O_RDWR);
      EXPECT_GE(fd, 0) << path;
      if (fd >= 0) ::close(fd);
    }
    EXPECT_EQ(ErrorName(OpenFile(file, path)), ErrorName(c.expected)) << "mode 0" << std::oct
                                                                    << c.mode;
    EXPECT_EQ(file.IsOpen(), c.expected == 0);
    CloseFile(file);
  }
}

TEST_F(OpenFileTest, ForRootWriteBitsOfGroupOrOthersAreEnough) {
  // Only root can open a file whose owner has no rights at all.
  ASSERT_EQ(::geteuid(), 0u) << "this test needs to run as root";
  for (mode_t mode : {0020, 0002}) {
    const std::string path = MakeFile("g" + std::to_string(mode), "data", mode);
    EXPECT_EQ(ErrorName(OpenFile(file, path)), "0") << "mode 0" << std::oct << mode;
    CloseFile(file);
  }
}

// What OpenFile and a write through the record give to the user nobody, for files owned
// by root: "open read write", each 0 or the error; the read and the write of one byte
// each, made only after an open. In a child process (the tests' spawner) that has
// become nobody; its status is 0 when that is `expected`.
testsupport::SpawnResult OpenAndWriteAsNobody(const std::string& path, const std::string& expected) {
  testsupport::ChildOptions options;
  options.asNobody = true;
  auto openAndWrite = [&] {
    FileRec file;
    const int openError = OpenFile(file, path);
    std::string got = ErrorName(openError);
    if (openError == 0) {
      char byte = 0;
      got += " " + ErrorName(ReadBlock(file, &byte, 1) ? 0 : EIO);
      got += " " + ErrorName(dos::WriteBlock(file, "X", 1));
    }
    if (got == expected) return 0;
    std::fprintf(stderr, "got \"%s\", expected \"%s\"\n", got.c_str(), expected.c_str());
    return 1;
  };
  return testsupport::Child(openAndWrite, options).Wait();
}

// The read-only attribute is the file's own (no write bit at all), the same for every
// user; a file another user owns and only that user may write is an ordinary file,
// opened for reading, and writes through it are refused with access denied.
TEST_F(OpenFileTest, AnotherUsersFileIsOrdinaryButWritesAreDenied) {
  ASSERT_EQ(::geteuid(), 0u) << "this test needs to run as root, to run a part as nobody";
  const std::string denied = std::strerror(EACCES);
  const struct {
    mode_t mode;
    std::string expected;  // open, then read and write when it opened
  } cases[] = {
      {0644, "0 0 " + denied},          // an installed driver: root's, readable by all
      {0604, "0 0 " + denied},
      {0666, "0 0 0"},                  // anyone may write it
      {0444, denied},                   // marked read-only
      {0600, denied},                   // not even readable: the host refuses the open
  };
  for (const auto& c : cases) {
    const std::string path = MakeFile("n" + std::to_string(c.mode), "data", c.mode);
    const testsupport::SpawnResult nobody = OpenAndWriteAsNobody(path, c.expected);
    EXPECT_EQ(nobody.status, 0) << "mode 0" << std::oct << c.mode << ": " << nobody.err;
    EXPECT_EQ(ReadBack(path), c.mode == 0666 ? "dXta" : "data")
        << "mode 0" << std::oct << c.mode;
  }
}

TEST_F(OpenFileTest, WritesGoThroughAWritableRecordOnly) {
  const std::string path = MakeFile("w", "data", 0644);
  ASSERT_EQ(OpenFile(file, path), 0);
  EXPECT_TRUE(file.writable);
  EXPECT_EQ(ErrorName(dos::WriteBlock(file, "AB", 2)), "0");
  CloseFile(file);
  EXPECT_EQ(ReadBack(path), "ABta");
  EXPECT_EQ(ErrorName(dos::WriteBlock(file, "AB", 2)), ErrorName(EBADF)) << "a closed record";
}

TEST_F(OpenFileTest, FailuresLeaveTheRecordClosed) {
  ASSERT_EQ(::mkdir((temp / "dir").c_str(), 0755), 0);
  const struct {
    std::string path;
    int expected;
  } cases[] = {
      {temp / "missing", ENOENT},
      {temp / "dir", EISDIR},
      {temp / "missing/inside", ENOENT},
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    file.path = "stale";
    EXPECT_EQ(ErrorName(OpenFile(file, c.path)), ErrorName(c.expected)) << c.path;
    EXPECT_FALSE(file.IsOpen()) << c.path;
    EXPECT_EQ(FileLength(file), -1);
    char byte;
    EXPECT_FALSE(ReadBlock(file, &byte, 1));
  }
}

TEST_F(OpenFileTest, ReadsWholeBlocksAndNoMore) {
  std::string content(70000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 1);
  const std::string path = MakeFile("BGI256.BGI", content, 0644);
  ASSERT_EQ(OpenFile(file, path), 0);
  EXPECT_EQ(file.path, path);
  EXPECT_EQ(FileLength(file), 70000);

  std::vector<uint8_t> block = dos::AllocBlock(65535);
  ASSERT_TRUE(ReadBlock(file, block.data(), block.size()));
  EXPECT_EQ(std::memcmp(block.data(), content.data(), block.size()), 0);
  EXPECT_TRUE(ReadBlock(file, block.data(), 0));
  // 4,465 bytes are left: a read of more fails.
  EXPECT_FALSE(ReadBlock(file, block.data(), 4466));
  EXPECT_EQ(FileLength(file), 70000) << "reading changes nothing";
}

TEST_F(OpenFileTest, EmptyFileOpensAndHasNothingToRead) {
  ASSERT_EQ(OpenFile(file, MakeFile("empty", "", 0644)), 0);
  EXPECT_EQ(FileLength(file), 0);
  uint8_t byte = 0;
  EXPECT_FALSE(ReadBlock(file, &byte, 1));
}

TEST_F(OpenFileTest, FifoOpensWithoutBlockingAndReadsBlock) {
  const std::string path = temp / "fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  // With no other party on the FIFO, a blocking open would never return.
  ASSERT_EQ(OpenFile(file, path), 0);
  EXPECT_EQ(::fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0) << "reads are blocking again";
  ASSERT_EQ(::write(file.fd, "abc", 3), 3);
  char got[3] = {};
  ASSERT_TRUE(ReadBlock(file, got, 3));
  EXPECT_EQ(std::string(got, 3), "abc");
}

size_t OpenDescriptorCount() {
  std::error_code error;
  const auto entries = std::filesystem::directory_iterator("/proc/self/fd", error);
  EXPECT_FALSE(error) << "/proc/self/fd: " << error.message();
  return static_cast<size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

TEST_F(OpenFileTest, CloseIsIdempotentAndReopenClosesFirst) {
  const std::string first = MakeFile("a", "A", 0644);
  const std::string second = MakeFile("b", "BB", 0644);
  const size_t before = OpenDescriptorCount();
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(OpenFile(file, i % 2 == 0 ? first : second), 0);
  }
  EXPECT_EQ(FileLength(file), 2) << "the record holds the last file opened";
  EXPECT_EQ(file.path, second);
  EXPECT_EQ(OpenDescriptorCount(), before + 1) << "reopening leaks no descriptors";
  CloseFile(file);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.path.empty());
  EXPECT_EQ(OpenDescriptorCount(), before);
  CloseFile(file);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(AllocBlockTest, ZeroedOfTheAskedSize) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}}) {
    const std::vector<uint8_t> block = dos::AllocBlock(size);
    EXPECT_EQ(block.size(), size);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), static_cast<long>(size));
  }
}

}  // namespace
