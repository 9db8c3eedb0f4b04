// ExpandPath and SplitPath under both rule sets: pure text work, apart from the
// process's current directory as the default base.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/Files.h"

namespace {

using dos::ExpandPath;
using dos::PathRules;
using dos::SplitPath;

struct ExpandCase {
  PathRules rules;
  const char* path;
  const char* cwd;
  const char* expected;
};

// Climbing stops at the root, so "../../../../x" in "/a/b" gives "/x". A trailing separator in the
// path survives ("./" in "/w" gives "/w/"), while one in the base does not. DOS rows come out in
// upper case and take a slash as a separator too. There "c:x" continues from a base on drive C,
// but "d:x" starts at the root of D because the base is on another drive.
const ExpandCase ExpandCases[] = {
    {PathRules::Posix, "BGI256.BGI", "/home/Ann", "/home/Ann/BGI256.BGI"},
    {PathRules::Posix, "Drivers/Bgi256.Bgi", "/w", "/w/Drivers/Bgi256.Bgi"},
    {PathRules::Posix, "/x/./y/../z", "/w", "/x/z"},
    {PathRules::Posix, "a//b///c", "/w", "/w/a/b/c"},
    {PathRules::Posix, "../../../../x", "/a/b", "/x"},
    {PathRules::Posix, "..", "/", "/"},
    {PathRules::Posix, "a/..", "/w", "/w"},
    {PathRules::Posix, "", "/w", "/w"},
    {PathRules::Posix, ".", "/w/v", "/w/v"},
    {PathRules::Posix, "./", "/w", "/w/"},
    {PathRules::Posix, "sub/", "/w", "/w/sub/"},
    {PathRules::Posix, "//a/b", "/w", "/a/b"},
    {PathRules::Posix, "x", "/w/", "/w/x"},
    {PathRules::Posix, "x", "/w/../v/./", "/v/x"},
    {PathRules::Posix, "..x/.y", "/w", "/w/..x/.y"},
    {PathRules::Posix, "a\\b", "/w", "/w/a\\b"},
    {PathRules::Dos, "bgi256.bgi", "C:\\WORK", "C:\\WORK\\BGI256.BGI"},
    {PathRules::Dos, "\\drivers\\bgi256.bgi", "C:\\WORK", "C:\\DRIVERS\\BGI256.BGI"},
    {PathRules::Dos, "d:\\x\\..\\y", "C:\\WORK", "D:\\Y"},
    {PathRules::Dos, "c:x", "c:\\work", "C:\\WORK\\X"},
    {PathRules::Dos, "d:x", "C:\\WORK", "D:\\X"},
    {PathRules::Dos, "..\\..\\..", "C:\\A\\B", "C:\\"},
    {PathRules::Dos, "", "C:\\WORK", "C:\\WORK"},
    {PathRules::Dos, "c:", "C:\\WORK", "C:\\WORK"},
    {PathRules::Dos, "a/b", "C:\\WORK", "C:\\WORK\\A\\B"},
    {PathRules::Dos, "sub\\", "C:\\WORK", "C:\\WORK\\SUB\\"},
    {PathRules::Dos, ".\\a\\.\\b", "C:\\", "C:\\A\\B"},
    {PathRules::Dos, "x", "", "C:\\X"},
};

TEST(ExpandPathTest, AbsoluteFormUnderBothRuleSets) {
  for (const ExpandCase& c : ExpandCases) {
    EXPECT_EQ(ExpandPath(c.path, c.rules, c.cwd), c.expected)
        << "path \"" << c.path << "\" in \"" << c.cwd << "\"";
  }
}

TEST(ExpandPathTest, DefaultsToTheProcessDirectory) {
  char buffer[4096];
  // The expected values below are built from this buffer, so the test stops here if it was not
  // filled.
  ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
  const std::string cwd = buffer;
  // In the root directory, appending "/File.x" to "/" would expect a doubled slash; an empty base
  // gives "/File.x".
  const std::string base = cwd == "/" ? "" : cwd;
  EXPECT_EQ(ExpandPath("Some/../File.x", PathRules::Posix), base + "/File.x");
  // Compared with cwd and not base, since an empty path expanded in the root is "/" and not an
  // empty string.
  EXPECT_EQ(ExpandPath("", PathRules::Posix), cwd);
  // A relative base is itself taken from the process directory.
  EXPECT_EQ(ExpandPath("f", PathRules::Posix, "d/./e"), base + "/d/e/f");
}

TEST(ExpandPathTest, LongPathsInOnePass) {
  std::string longPath = "/";
  for (int i = 0; i < 25000; ++i) longPath += "ab/";
  // The "." changes nothing and the ".." takes away one directory. With the 24,998 steps of the
  // next loop that makes 24,999 of the 25,000 removed, so a single "ab" remains.
  longPath += "./..";
  for (int i = 0; i < 24998; ++i) longPath += "/..";  // back up to /ab
  longPath += "/End";
  EXPECT_EQ(ExpandPath(longPath, PathRules::Posix, "/w"), "/ab/End");

  // A single component this long checks that names are not cut to a fixed size; under DOS rules
  // each of its characters must also be turned to upper case.
  const std::string longName(100000, 'n');
  EXPECT_EQ(ExpandPath(longName, PathRules::Posix, "/w"), "/w/" + longName);
  EXPECT_EQ(ExpandPath(longName, PathRules::Dos, "C:\\W"),
            "C:\\W\\" + std::string(100000, 'N'));
}

// In each row directory, name and extension joined together give the path back unchanged: the
// directory keeps its final separator and the extension its dot.
struct SplitCase {
  PathRules rules;
  const char* path;
  const char* directory;
  const char* name;
  const char* extension;
};

// The extension starts at the last dot of the name, but leading dots do not start one: ".profile"
// and "..x" have none, while ".x.tar.gz" has ".gz". A colon ends the directory under DOS rules
// only, so "C:x.y" has the name "C:x" under POSIX rules. Unlike in ExpandPath, a slash does not
// separate under DOS rules, and "a/b.c" has the name "a/b".
const SplitCase SplitCases[] = {
    {PathRules::Posix, "/usr/lib/BGI256.BGI", "/usr/lib/", "BGI256", ".BGI"},
    {PathRules::Posix, "name", "", "name", ""},
    {PathRules::Posix, "dir/", "dir/", "", ""},
    {PathRules::Posix, "/", "/", "", ""},
    {PathRules::Posix, "/a.b/c", "/a.b/", "c", ""},
    {PathRules::Posix, "~/.profile", "~/", ".profile", ""},
    {PathRules::Posix, "a/.x.tar.gz", "a/", ".x.tar", ".gz"},
    {PathRules::Posix, "file.", "", "file", "."},
    {PathRules::Posix, "..", "", "..", ""},
    {PathRules::Posix, "..x", "", "..x", ""},
    {PathRules::Posix, "a\\b.c", "", "a\\b", ".c"},
    {PathRules::Posix, "C:x.y", "", "C:x", ".y"},
    {PathRules::Dos, "C:\\DRIVERS\\BGI256.BGI", "C:\\DRIVERS\\", "BGI256", ".BGI"},
    {PathRules::Dos, "C:BGI256.BGI", "C:", "BGI256", ".BGI"},
    {PathRules::Dos, "A.B\\C", "A.B\\", "C", ""},
    {PathRules::Dos, "X", "", "X", ""},
    {PathRules::Dos, "C:\\", "C:\\", "", ""},
    {PathRules::Dos, "C:\\A\\..", "C:\\A\\", "..", ""},
    {PathRules::Dos, "a/b.c", "", "a/b", ".c"},
};

TEST(SplitPathTest, PartsUnderBothRuleSets) {
  for (const SplitCase& c : SplitCases) {
    const dos::PathParts parts = SplitPath(c.path, c.rules);
    // The parts are checked one by one, so a failure tells which of them is wrong and for which
    // path.
    EXPECT_EQ(parts.directory, c.directory) << "directory of \"" << c.path << "\"";
    EXPECT_EQ(parts.name, c.name) << "name of \"" << c.path << "\"";
    EXPECT_EQ(parts.extension, c.extension) << "extension of \"" << c.path << "\"";
  }
}

// Runs the two functions in sequence, as needed to get an absolute directory from a relative path.
// SplitPath resolves nothing itself, so "lib/.." has to be gone before the split:
// "/opt/drv/BGI256.BGI" then yields "/opt/drv/". In the DOS half the base "C:\" already ends in a
// backslash, and the join must not double it.
TEST(SplitPathTest, ExpandedDriverPathGivesItsDirectory) {
  const std::string full = ExpandPath("drivers\\bgi256.bgi", PathRules::Dos, "C:\\");
  EXPECT_EQ(SplitPath(full, PathRules::Dos).directory, "C:\\DRIVERS\\");
  const std::string posix = ExpandPath("lib/../drv/BGI256.BGI", PathRules::Posix, "/opt");
  EXPECT_EQ(SplitPath(posix, PathRules::Posix).directory, "/opt/drv/");
}

}  // namespace
