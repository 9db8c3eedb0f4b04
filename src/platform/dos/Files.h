// Environment, path and file services of the PC: GetEnvVar, FindOnPath, ExpandPath,
// SplitPath, OpenFile and friends. Paths follow the host's rules: on a POSIX host PATH
// entries are separated by ":", the separator is "/" and case is kept; the DOS rules
// (";", "\", a drive's ":", upper case) are available for a DOS-like host and for tests.
// Texts have no length limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum class PathRules { Posix, Dos };
// The rules of the host this program runs on.
PathRules HostPathRules();

// What a path names, for FindOnPath: only a regular file (symlinks followed) matches.
enum class PathKind { Missing, RegularFile, Other };
using PathProbe = PathKind (*)(const std::string& path);
PathKind ProbeHostPath(const std::string& path);

std::string GetEnvVar(std::string_view name);
// The plain name first, then each directory of `dirList` in order, the separator put
// between directory and name unless the directory already ends in one (an empty entry
// is the current directory). The first candidate that is a regular file, as built; ""
// when none is.
std::string FindOnPath(std::string_view name, std::string_view dirList,
                       PathRules rules = HostPathRules(), PathProbe probe = ProbeHostPath);
// The absolute form of `path` with "." and ".." resolved. POSIX: relative to `cwd`
// (the process's current directory when empty), case kept. DOS: drive letter, upper case.
std::string ExpandPath(std::string_view path, PathRules rules = HostPathRules(),
                       std::string_view cwd = {});
struct PathParts {
  std::string directory;  // with its trailing separator
  std::string name;
  std::string extension;  // with its leading "."
};
PathParts SplitPath(std::string_view path, PathRules rules = HostPathRules());

// An open file of 1-byte records.
struct FileRec {
  int fd = -1;
  std::string path;
  bool writable = false;  // false: opened for reading only, as this user may not write it
  bool IsOpen() const { return fd >= 0; }
};
// Opens for reading and writing. 0, or the host's error code (errno). A file with no
// write permission bit at all is marked read-only and fails with EACCES, also for root.
// A file that has a write bit, but that this user may not write, opens for reading;
// writes through it then fail with EACCES.
int OpenFile(FileRec& file, std::string_view path);
void CloseFile(FileRec& file);
// The file's size in bytes; -1 when it cannot be told.
int64_t FileLength(const FileRec& file);
// Reads exactly `count` bytes into `buffer`; false when fewer could be read.
bool ReadBlock(FileRec& file, void* buffer, size_t count);
// Writes all `count` bytes. 0, or the host's error code: EACCES when the file was
// opened for reading only.
int WriteBlock(FileRec& file, const void* buffer, size_t count);
// A block of `size` bytes, zeroed. The caller owns it.
std::vector<uint8_t> AllocBlock(size_t size);

}  // namespace dos
