// FindOnPath over a made-up file system: the order of the candidates, how they are
// built under both rule sets, and which kinds of entry match.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/dos/Files.h"

namespace {

using dos::FindOnPath;
using dos::PathKind;
using dos::PathRules;

// The probe is a plain function pointer, so the made-up file system lives here.
std::map<std::string, PathKind> FakeEntries;
// Holds the paths asked for in call order, hits as well as misses. SetUp empties it once per test,
// so a test that counts probes over more than one search has to clear it in between.
std::vector<std::string> ProbedPaths;

// Compares the whole text, so "/a//X.BGI" would not find an entry stored as "/a/X.BGI". That
// exactness is what lets the tests see how a candidate was joined. A path that is not listed
// counts as Missing, and find is used so that asking does not add an entry.
PathKind FakeProbe(const std::string& path) {
  ProbedPaths.push_back(path);
  const auto found = FakeEntries.find(path);
  return found == FakeEntries.end() ? PathKind::Missing : found->second;
}

class FindOnPathTest : public ::testing::Test {
 protected:
  // Both containers are globals that outlive the fixture object, so what one test left behind
  // would otherwise show up in the next.
  void SetUp() override {
    FakeEntries.clear();
    ProbedPaths.clear();
  }
};

constexpr PathKind File = PathKind::RegularFile;
// PathKind::Other covers whatever exists but is no regular file; here it plays the directory that
// must not match.
constexpr PathKind Dir = PathKind::Other;

struct SearchCase {
  const char* what;
  PathRules rules;
  const char* dirList;
  std::map<std::string, PathKind> entries;
  // An empty string means that nothing matched, which is how FindOnPath reports failure.
  const char* expected;
};

// Many rows hold a decoy that a wrong split or join would hit. For "C:\A" under POSIX rules the
// colon splits the list into "C" and "\A", so "\A/BGI256.BGI" matches and the decoy
// "C\A\BGI256.BGI" is not built. For "::" both "/BGI256.BGI" and "./BGI256.BGI" exist, yet the
// result is empty, because an empty entry gives no candidate.
const SearchCase SearchCases[] = {
    // POSIX rules.
    {"plain name before the list", PathRules::Posix, "/a:/b",
     {{"BGI256.BGI", File}, {"/a/BGI256.BGI", File}}, "BGI256.BGI"},
    {"earlier entry wins", PathRules::Posix, "/a:/b",
     {{"/a/BGI256.BGI", File}, {"/b/BGI256.BGI", File}}, "/a/BGI256.BGI"},
    {"later entry when the earlier lacks it", PathRules::Posix, "/a:/b",
     {{"/b/BGI256.BGI", File}}, "/b/BGI256.BGI"},
    {"trailing slash adds none", PathRules::Posix, "/a/", {{"/a/BGI256.BGI", File}},
     "/a/BGI256.BGI"},
    {"no trailing slash adds one", PathRules::Posix, "rel/dir",
     {{"rel/dir/BGI256.BGI", File}}, "rel/dir/BGI256.BGI"},
    {"directory named like the file", PathRules::Posix, "/a:/b",
     {{"/a/BGI256.BGI", Dir}, {"/b/BGI256.BGI", File}}, "/b/BGI256.BGI"},
    {"plain name a directory", PathRules::Posix, "/b",
     {{"BGI256.BGI", Dir}, {"/b/BGI256.BGI", File}}, "/b/BGI256.BGI"},
    {"empty entries are the current directory, not the root", PathRules::Posix, "::",
     {{"/BGI256.BGI", File}, {"./BGI256.BGI", File}}, ""},
    {"empty entries around real ones", PathRules::Posix, ":/a::/b:",
     {{"/b/BGI256.BGI", File}}, "/b/BGI256.BGI"},
    {"backslash is an ordinary character", PathRules::Posix, "C:\\A",
     {{"C\\A\\BGI256.BGI", File}, {"\\A/BGI256.BGI", File}}, "\\A/BGI256.BGI"},
    {"nothing anywhere", PathRules::Posix, "/a:/b", {{"/c/BGI256.BGI", File}}, ""},
    {"empty list: only the plain name", PathRules::Posix, "", {{"/BGI256.BGI", File}}, ""},
    // DOS rules.
    {"DOS: plain name first", PathRules::Dos, "C:\\A", {{"BGI256.BGI", File},
     {"C:\\A\\BGI256.BGI", File}}, "BGI256.BGI"},
    {"DOS: earlier entry wins", PathRules::Dos, "C:\\A;D:\\B",
     {{"C:\\A\\BGI256.BGI", File}, {"D:\\B\\BGI256.BGI", File}}, "C:\\A\\BGI256.BGI"},
    {"DOS: colon is no separator", PathRules::Dos, "C:\\A;D:\\B",
     {{"D:\\B\\BGI256.BGI", File}}, "D:\\B\\BGI256.BGI"},
    {"DOS: trailing backslash adds none", PathRules::Dos, "C:\\A\\",
     {{"C:\\A\\BGI256.BGI", File}}, "C:\\A\\BGI256.BGI"},
    {"DOS: bare drive adds none", PathRules::Dos, "D:", {{"D:BGI256.BGI", File}},
     "D:BGI256.BGI"},
    {"DOS: slash is not a separator ending", PathRules::Dos, "C:\\A/",
     {{"C:\\A/\\BGI256.BGI", File}}, "C:\\A/\\BGI256.BGI"},
    {"DOS: directory named like the file", PathRules::Dos, "C:\\A;C:\\B",
     {{"C:\\A\\BGI256.BGI", Dir}, {"C:\\B\\BGI256.BGI", File}}, "C:\\B\\BGI256.BGI"},
    {"DOS: empty entries", PathRules::Dos, ";;C:\\B;",
     {{"\\BGI256.BGI", File}, {"C:\\B\\BGI256.BGI", File}}, "C:\\B\\BGI256.BGI"},
    {"DOS: nothing anywhere", PathRules::Dos, ";C:\\A", {{"C:\\A", File}}, ""},
};

TEST_F(FindOnPathTest, CandidatesUnderBothRuleSets) {
  for (const SearchCase& c : SearchCases) {
    SCOPED_TRACE(c.what);
    // The assignment replaces the whole map, so no row sees the files of the row before it.
    FakeEntries = c.entries;
    EXPECT_EQ(FindOnPath("BGI256.BGI", c.dirList, c.rules, FakeProbe), c.expected);
  }
}

TEST_F(FindOnPathTest, ProbesPlainNameThenEachEntryInOrderOnce) {
  // The list has three real entries and one empty one, so with the plain name four probes are
  // expected. "/b/" keeps its single slash and the relative "c" gains one.
  EXPECT_EQ(FindOnPath("X.BGI", "/a::/b/:c", PathRules::Posix, FakeProbe), "");
  EXPECT_EQ(ProbedPaths, (std::vector<std::string>{"X.BGI", "/a/X.BGI", "/b/X.BGI", "c/X.BGI"}));

  // Without this the four probes of the first search would be counted with the second.
  ProbedPaths.clear();
  FakeEntries = {{"/b/X.BGI", File}};
  EXPECT_EQ(FindOnPath("X.BGI", "/a:/b:/c", PathRules::Posix, FakeProbe), "/b/X.BGI");
  EXPECT_EQ(ProbedPaths, (std::vector<std::string>{"X.BGI", "/a/X.BGI", "/b/X.BGI"}))
      << "the search goes on after a match";
}

TEST_F(FindOnPathTest, EmptyNameMatchesNothing) {
  // These are the two candidates an empty name would build, "" alone and "/a/" from the list. Both
  // exist as files, so the empty result can only come from refusing the name itself.
  FakeEntries = {{"", File}, {"/a/", File}};
  EXPECT_EQ(FindOnPath("", "/a", PathRules::Posix, FakeProbe), "");
}

TEST_F(FindOnPathTest, LongListsAndEntries) {
  // 20,000 entries in a 100,000-character list; the file is in the last one.
  std::string manyEntries;
  // The names repeat after "/d999", so the list also holds each directory twenty times.
  for (int i = 0; i < 20000; ++i) manyEntries += "/d" + std::to_string(i % 1000) + ":";
  manyEntries += "/hit";
  ASSERT_GE(manyEntries.size(), 100000u);
  FakeEntries = {{"/hit/BGI256.BGI", File}};
  EXPECT_EQ(FindOnPath("BGI256.BGI", manyEntries, PathRules::Posix, FakeProbe),
            "/hit/BGI256.BGI");
  // One probe for the plain name, 20,000 for the generated entries and one for "/hit"; repeated
  // directories are probed again, not merged.
  EXPECT_EQ(ProbedPaths.size(), 20002u);

  // One entry of 100,000 characters, and a run of 100,000 empty entries.
  const std::string longDirectory = "/" + std::string(100000, 'x');
  FakeEntries = {{longDirectory + "/BGI256.BGI", File}};
  EXPECT_EQ(FindOnPath("BGI256.BGI", ":" + longDirectory, PathRules::Posix, FakeProbe),
            longDirectory + "/BGI256.BGI");
  ProbedPaths.clear();
  EXPECT_EQ(FindOnPath("BGI256.BGI", std::string(100000, ';'), PathRules::Dos, FakeProbe), "");
  // The separators yield no candidates at all, which leaves the plain name as the single probe.
  EXPECT_EQ(ProbedPaths.size(), 1u);
}

}  // namespace
