// Output files are complete or absent: renamed into place, never left half-written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ScratchDir.h"
#include "host/OutputFile.h"

namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const { return scratch_.Names(); }
  testsupport::ScratchDir scratch_{"kfr-output"};
  const std::string dir = scratch_.Path();
};

TEST_F(OutputFileTest, WritesThroughATemporaryNameAndRenames) {
  host::OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(dir + "/out.txt", "--trace", error)) << error;
  file.Write("hello ");
  // The one entry is the temporary file: it sits in the target's own directory, and a rename works
  // only within one file system.
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_NE(Entries()[0], "out.txt");  // not there under its name until committed
  file.Write("world\n");
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
  std::ifstream in(dir + "/out.txt");
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "hello world\n");
  struct stat info{};
  stat((dir + "/out.txt").c_str(), &info);
  EXPECT_NE(info.st_mode & S_IRGRP, 0u);  // not left at mkstemp's 0600
}

TEST_F(OutputFileTest, AbandonedFilesLeaveNothing) {
  {
    // The inner scope ends the file's life without a Commit, so its destructor has run before the
    // directory is listed.
    host::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(dir + "/out.txt", "--trace", error));
    file.Write("partial");
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(OutputFileTest, FailuresAreOneLineReasonsAndLeaveNoFile) {
  std::string error;
  EXPECT_FALSE(host::WriteOutputFile(dir + "/missing/out.json", "--dump-screen", "{}", error));
  EXPECT_NE(error.find("--dump-screen"), std::string::npos);
  EXPECT_NE(error.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_FALSE(host::WriteOutputFile(dir, "--dump-screen", "{}", error));  // a directory
  // Linux lets /dev/full be opened but fails writes to it with ENOSPC, which gives a full disk on
  // demand.
  EXPECT_FALSE(host::WriteOutputFile("/dev/full", "--trace", std::string(100000, 'x'), error));
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  struct stat info{};
  ASSERT_EQ(stat("/dev/full", &info), 0);
  // A rename onto the path would have left a regular file where the character device was.
  EXPECT_TRUE(S_ISCHR(info.st_mode));  // written in place, never replaced
  EXPECT_TRUE(Entries().empty());
}

// When the finished output cannot be put in place (here the name became a directory
// in the meantime), it is not thrown away: the temporary file stays, named in the line.
TEST_F(OutputFileTest, AnOutputThatCannotBePutInPlaceIsKeptAndNamed) {
  host::OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(dir + "/out.txt", "--trace", error)) << error;
  file.Write("the whole run\n");
  ASSERT_EQ(mkdir((dir + "/out.txt").c_str(), 0755), 0);
  // The inner directory makes out.txt non-empty, so it can be neither renamed over nor removed
  // with a plain rmdir. Entries lists the top level only, so it still counts two names.
  ASSERT_EQ(mkdir((dir + "/out.txt/inside").c_str(), 0755), 0);
  EXPECT_FALSE(file.Commit(error));
  std::vector<std::string> names = Entries();
  ASSERT_EQ(names.size(), 2u);
  const std::string kept = names[0] == "out.txt" ? names[1] : names[0];
  EXPECT_TRUE(kept.starts_with(".out.txt.tmp-")) << kept;
  EXPECT_NE(error.find("; the output is kept in '" + dir + "/" + kept + "'"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  std::ifstream in(dir + "/" + kept);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "the whole run\n");
}

}  // namespace
