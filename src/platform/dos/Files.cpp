// The PC's environment, path and file services on a POSIX host: environment lookup,
// the search along a directory list, lexical path expansion and splitting, and opening
// and reading files of 1-byte records.
//
// Path texts have no length limit, and every routine here works in one pass over its
// input (a 100,000-character PATH is searched in linear time).
#include "platform/dos/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dos {

namespace {

struct Separators {
  char listSeparator;    // between the entries of a directory list
  char pathSeparator;    // between directory and name
  std::string_view ends; // a directory ending in one of these needs no separator added
};

Separators SeparatorsOf(PathRules rules) {
  if (rules == PathRules::Dos) return {';', '\\', ":\\"};
  return {':', '/', "/"};
}

// The candidate for `name` in `directory`, the separator put between them unless the
// directory already ends in one. An empty directory is the current one: the plain name.
std::string JoinCandidate(std::string_view directory, std::string_view name,
                          const Separators& separators) {
  std::string candidate;
  candidate.reserve(directory.size() + 1 + name.size());
  candidate.append(directory);
  if (!directory.empty() && separators.ends.find(directory.back()) == std::string_view::npos) {
    candidate.push_back(separators.pathSeparator);
  }
  candidate.append(name);
  return candidate;
}

// Where the name part of `path` starts: after the last of `splitAt`.
size_t NameStart(std::string_view path, std::string_view splitAt) {
  const size_t last = path.find_last_of(splitAt);
  return last == std::string_view::npos ? 0 : last + 1;
}

// The segments of `path` applied to `segments`: empty ones and "." dropped, ".." taking
// the last one off (at the root it stays at the root). Linear in the path's length.
void ApplySegments(std::string_view path, std::string_view separators,
                   std::vector<std::string_view>& segments) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(separators, start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
}

std::string JoinAbsolute(std::string_view prefix, const std::vector<std::string_view>& segments,
                         char separator, bool trailingSeparator) {
  size_t length = prefix.size() + 1;
  for (std::string_view segment : segments) length += segment.size() + 1;
  std::string result;
  result.reserve(length);
  result.append(prefix);
  for (std::string_view segment : segments) {
    result.push_back(separator);
    result.append(segment);
  }
  if (segments.empty() || trailingSeparator) result.push_back(separator);
  return result;
}

// The process's current directory; empty when it cannot be told (it was removed, or
// its name is out of reach).
std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExpandPosix(std::string_view path, std::string_view cwd) {
  const bool trailing = !path.empty() && path.back() == '/';
  std::vector<std::string_view> segments;
  std::string processDirectory;
  if (path.empty() || path.front() != '/') {
    if (cwd.empty()) {
      processDirectory = CurrentDirectory();
      // With no current directory to build on, the path is left as it is: the host
      // resolves it (and fails) exactly as it would have the unexpanded one.
      if (processDirectory.empty()) return std::string(path);
      cwd = processDirectory;
    } else if (cwd.front() != '/') {
      processDirectory = ExpandPosix(cwd, {});
      cwd = processDirectory;
    }
    ApplySegments(cwd, "/", segments);
  }
  ApplySegments(path, "/", segments);
  return JoinAbsolute("", segments, '/', trailing);
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// DOS expansion. "/" is taken as "\" on the way in, as DOS itself does. A drive named
// without a directory ("D:NAME") on a drive other than the current one is taken from
// that drive's root: only one current directory is known.
std::string ExpandDos(std::string_view path, std::string_view cwd) {
  if (cwd.empty()) cwd = "C:\\";
  const char cwdDrive = HasDrive(cwd) ? UpperAscii(cwd[0]) : 'C';
  const std::string_view cwdDirectory = HasDrive(cwd) ? cwd.substr(2) : cwd;

  char drive = cwdDrive;
  if (HasDrive(path)) {
    drive = UpperAscii(path[0]);
    path.remove_prefix(2);
  }
  const bool rooted = !path.empty() && (path.front() == '\\' || path.front() == '/');
  const bool trailing = !path.empty() && (path.back() == '\\' || path.back() == '/');

  std::vector<std::string_view> segments;
  if (!rooted && drive == cwdDrive) ApplySegments(cwdDirectory, "\\/", segments);
  ApplySegments(path, "\\/", segments);
  const char prefix[] = {drive, ':'};
  std::string result = JoinAbsolute(std::string_view(prefix, 2), segments, '\\', trailing);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

}  // namespace

PathRules HostPathRules() {
#ifdef _WIN32
  return PathRules::Dos;
#else
  return PathRules::Posix;
#endif
}

// stat() follows symlinks, so a link to a file is a file, and a dangling link, a link
// loop or a directory that may not be searched is nothing at all. The candidate is never
// opened: a FIFO or a device would block or act on an open.
PathKind ProbeHostPath(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return PathKind::Missing;
  return S_ISREG(status.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

std::string GetEnvVar(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

std::string FindOnPath(std::string_view name, std::string_view dirList, PathRules rules,
                       PathProbe probe) {
  if (name.empty()) return {};
  const Separators separators = SeparatorsOf(rules);
  const std::string plain(name);
  if (probe(plain) == PathKind::RegularFile) return plain;
  size_t start = 0;
  while (start < dirList.size()) {
    size_t end = dirList.find(separators.listSeparator, start);
    if (end == std::string_view::npos) end = dirList.size();
    const std::string_view directory = dirList.substr(start, end - start);
    // An empty entry is the current directory, whose candidate, the plain name, has
    // already been tried; probing it again for each of a long run of empty entries
    // would only cost time.
    if (!directory.empty()) {
      std::string candidate = JoinCandidate(directory, name, separators);
      if (probe(candidate) == PathKind::RegularFile) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// POSIX expansion is lexical: ".." takes off the segment before it without looking at
// the file system, so "/link/.." is "/" even where "link" is a symlink into another
// tree. Case is kept, repeated "/" are one, and a trailing "/" is kept.
std::string ExpandPath(std::string_view path, PathRules rules, std::string_view cwd) {
  return rules == PathRules::Dos ? ExpandDos(path, cwd) : ExpandPosix(path, cwd);
}

// The extension runs from the last "." of the name, provided a character other than
// "." comes before it: ".profile", "." and ".." have none.
PathParts SplitPath(std::string_view path, PathRules rules) {
  const size_t nameStart = NameStart(path, rules == PathRules::Dos ? "\\:" : "/");
  const std::string_view file = path.substr(nameStart);
  const size_t firstNonDot = file.find_first_not_of('.');
  const size_t dot = file.rfind('.');
  const bool hasExtension =
      dot != std::string_view::npos && firstNonDot != std::string_view::npos && dot > firstNonDot;
  const size_t extensionStart = hasExtension ? dot : file.size();
  return {std::string(path.substr(0, nameStart)), std::string(file.substr(0, extensionStart)),
          std::string(file.substr(extensionStart))};
}

// The file is opened non-blocking so that a FIFO with no writer cannot hold the program
// up; blocking reads are put back once it is open.
//
// Read-only is the DOS attribute, read from the mode bits: a file with no write bit at
// all is marked read-only for everyone, root included (root may write any file, so the
// kernel's answer cannot tell). A file that has a write bit but not for this user (an
// installed driver owned by root) is an ordinary file to the PC: it is opened for
// reading, and a write through it fails as DOS fails a write it may not do.
int OpenFile(FileRec& file, std::string_view path) {
  CloseFile(file);
  const std::string name(path);
  constexpr int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool writable = true;
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDWR | flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    writable = false;
    do {
      fd = ::open(name.c_str(), O_RDONLY | flags);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) return errno;

  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if ((status.st_mode & 0222) == 0) {
    error = EACCES;
  } else {
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    ::close(fd);
    return error;
  }
  file.fd = fd;
  file.path = name;
  file.writable = writable;
  return 0;
}

void CloseFile(FileRec& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.path.clear();
  file.writable = false;
}

int64_t FileLength(const FileRec& file) {
  struct stat status {};
  if (!file.IsOpen() || ::fstat(file.fd, &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

bool ReadBlock(FileRec& file, void* buffer, size_t count) {
  if (!file.IsOpen()) return false;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(file.fd, bytes + done, count - done);
    if (got > 0) {
      done += static_cast<size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

int WriteBlock(FileRec& file, const void* buffer, size_t count) {
  if (!file.IsOpen()) return EBADF;
  if (!file.writable) return EACCES;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(file.fd, bytes + done, count - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
    } else if (put == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

std::vector<uint8_t> AllocBlock(size_t size) { return std::vector<uint8_t>(size, 0); }

}  // namespace dos
