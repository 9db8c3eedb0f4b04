// Writing the command's output files: what a name leads to, the temporary name and the
// rename, and the ways in place.
#include "host/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

#include <dirent.h>

#include "host/Signals.h"
#include "host/TemporaryFiles.h"

namespace host {

namespace {

// How long a FIFO's reader may take to turn up. A reader started at the same time as
// the command (`cat fifo & kaleidrome --dump-screen=fifo`) is there long before.
constexpr std::chrono::milliseconds FifoReaderWait{2000};

std::string Prefix(std::string_view what) { return what.empty() ? "" : std::string(what) + ": "; }

std::string Reason(std::string_view what, const std::string& path, int error) {
  return Prefix(what) + "cannot write '" + path + "': " + std::strerror(error);
}

std::string Refusal(std::string_view what, const std::string& path, const std::string& why) {
  return Prefix(what) + "cannot write '" + path + "': " + why;
}

enum class TargetKind { Replace, Descriptor, Special };

// Where a name leads.
struct Target {
  TargetKind kind = TargetKind::Replace;
  std::string path;        // the file replaced or opened in place
  int descriptor = -1;     // for TargetKind::Descriptor
  bool exists = false;
  struct stat info{};
  int error = 0;           // an errno when it cannot be written
  std::string refusal;     // or the reason it is not written
};

// The names of the process's own descriptors, which are written through the descriptor.
std::optional<int> DescriptorNumber(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (!path.starts_with(prefix)) continue;
    const std::string digits = path.substr(prefix.size());
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::atoi(digits.c_str());
  }
  return std::nullopt;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* KindName(mode_t mode) {
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISSOCK(mode)) return "socket";
  return "device";
}

Target Resolve(const std::string& path) {
  Target target;
  std::string current = path;
  bool viaLink = false;
  for (int hop = 0; hop < 40; ++hop) {
    if (const std::optional<int> descriptor = DescriptorNumber(current)) {
      target.kind = TargetKind::Descriptor;
      target.descriptor = *descriptor;
      target.path = current;
      return target;
    }
    struct stat info{};
    if (::lstat(current.c_str(), &info) != 0) {
      // A new file (or where a dangling symlink leads); creating it reports a missing
      // directory.
      if (errno != ENOENT) target.error = errno;
      target.path = current;
      return target;
    }
    if (S_ISLNK(info.st_mode)) {
      // The rule of the kernel's protected_symlinks, kept here whatever the machine's
      // setting: a link planted in /tmp by someone else is not followed.
      const std::string directory = DirectoryOf(current);
      struct stat directoryInfo{};
      if (::stat(directory.c_str(), &directoryInfo) == 0 && (directoryInfo.st_mode & S_ISVTX) &&
          (directoryInfo.st_mode & S_IWOTH) && info.st_uid != ::geteuid() && info.st_uid != directoryInfo.st_uid) {
        target.refusal = "it is a symlink owned by another user in the shared directory '" + directory + "'";
        return target;
      }
      std::string link(PATH_MAX, '\0');
      const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
      if (length < 0) {
        target.error = errno;
        return target;
      }
      link.resize(static_cast<size_t>(length));
      current = link.starts_with('/') ? link : directory + "/" + link;
      viaLink = true;
      continue;
    }
    target.path = current;
    target.exists = true;
    target.info = info;
    if (S_ISDIR(info.st_mode)) {
      target.error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      if (viaLink) {
        target.refusal = std::string("it is a symlink to a ") + KindName(info.st_mode) +
                         ", which is written only when named directly";
      } else {
        target.kind = TargetKind::Special;
      }
    } else if ((info.st_mode & 0222) == 0) {
      target.error = EACCES;  // marked read-only, whoever runs the command
    } else if (::faccessat(AT_FDCWD, current.c_str(), W_OK, AT_EACCESS) != 0) {
      target.error = errno;
    }
    return target;
  }
  target.error = ELOOP;
  return target;
}

// Opens a FIFO once a process reads it: without a reader, opening for writing would
// block for ever, so the open is tried without blocking until the wait is over or a
// signal ends the run.
int OpenFifo(const std::string& path, std::string& why) {
  const auto giveUp = std::chrono::steady_clock::now() + FifoReaderWait;
  while (true) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO && errno != EINTR) {
      why = std::strerror(errno);
      return -1;
    }
    if (signals::EndSignal() != 0) {
      why = "a signal came while waiting for a process to read the FIFO";
      return -1;
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      why = "no process reads the FIFO (waited " + std::to_string(FifoReaderWait.count() / 1000) + " s)";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// How old a leftover temporary file must be before a run takes it for a dead run's: no
// run writes one output for a day without touching it (the trace and the recording are
// written as the run goes, the others in a moment at its end).
constexpr time_t StaleAfterSeconds = 24 * 60 * 60;

// Removes "STEM.tmp-XXXXXX" files in `directory` that this user left a day ago or more.
void RemoveStaleTemporaries(const std::string& directory, const std::string& stem) {
  DIR* listing = ::opendir(directory.c_str());
  if (!listing) return;
  const std::string prefix = stem + ".tmp-";
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
    struct stat info{};
    if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || now - info.st_mtime < StaleAfterSeconds) continue;
    ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string_view what, std::string& error) {
  path_ = path;
  what_ = std::string(what);
  const Target target = Resolve(path);
  if (!target.refusal.empty()) {
    error = Refusal(what, path, target.refusal);
    return false;
  }
  if (target.error != 0) {
    error = Reason(what, path, target.error);
    return false;
  }
  if (target.kind != TargetKind::Replace) {
    int fd = -1;
    if (target.kind == TargetKind::Descriptor) {
      fd = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 3);
      if (fd < 0) {
        error = Reason(what, path, errno);
        return false;
      }
    } else if (S_ISFIFO(target.info.st_mode)) {
      std::string why;
      fd = OpenFifo(target.path, why);
      if (fd < 0) {
        error = Refusal(what, path, why);
        return false;
      }
    } else {
      fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        error = Reason(what, path, errno);
        return false;
      }
    }
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
      error = Reason(what, path, errno);
      ::close(fd);
      return false;
    }
    inPlace_ = true;
    return true;
  }

  target_ = target.path;
  const std::string directory = DirectoryOf(target_);
  const std::string prefix = target_.find('/') == std::string::npos ? "" : directory + "/";
  // The temporary name is the file's own with a dot before and a suffix after, cut
  // short where that would pass the longest name the directory takes.
  constexpr std::string_view Suffix = ".tmp-XXXXXX";
  long nameMax = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  std::string stem = "." + NameOf(target_);
  if (stem.size() + Suffix.size() > static_cast<size_t>(nameMax)) stem.resize(static_cast<size_t>(nameMax) - Suffix.size());
  RemoveStaleTemporaries(directory, stem);
  std::string pattern = prefix + stem + std::string(Suffix);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Reason(what, path, errno);
    return false;
  }
  tempPath_ = pattern;
  slot_ = temporaries::Add(tempPath_);
  if (target.exists) {
    // The replacement keeps what was set on the file it replaces.
    ::fchmod(fd, target.info.st_mode & 0777);
    if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, target.info.st_uid, target.info.st_gid);
    }
  } else {
    ::fchmod(fd, 0644 & ~CurrentUmask());
  }
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tempPath_.c_str());
    ForgetTemporary();
    error = Reason(what, path, saved);
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view data) {
  if (!stream_ || failed_) return false;
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), stream_) != data.size()) {
    failed_ = true;
    errno_ = errno;
    return false;
  }
  return true;
}

// Copies the complete temporary file into the target itself, for a target that cannot
// be renamed over.
bool OutputFile::CopyInPlace(int& error) {
  const int in = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = in < 0 ? -1 : ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = in >= 0 && out >= 0;
  if (!ok) error = errno;
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      error = errno;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t written = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (written > 0) {
        done += written;
      } else if (written < 0 && errno != EINTR) {
        ok = false;
        error = errno;
      }
    }
  }
  if (ok && ::fsync(out) != 0) {
    ok = false;
    error = errno;
  }
  if (out >= 0 && ::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (in >= 0) ::close(in);
  return ok;
}

bool OutputFile::Commit(std::string& error) {
  if (!stream_) {
    error = Reason(what_, path_, EBADF);
    return false;
  }
  bool ok = !failed_ && std::fflush(stream_) == 0 && !std::ferror(stream_);
  int saved = failed_ ? errno_ : errno;
  if (ok && !inPlace_ && ::fsync(::fileno(stream_)) != 0) {
    ok = false;
    saved = errno;
  }
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  stream_ = nullptr;
  if (ok && !inPlace_ && ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    saved = errno;
    int copyError = 0;
    // A mount point (a single file bound into a container) cannot be renamed over:
    // its contents are replaced instead.
    if ((saved == EBUSY || saved == EXDEV) && CopyInPlace(copyError)) {
      ::unlink(tempPath_.c_str());
    } else {
      error = Reason(what_, path_, copyError ? copyError : saved);
      struct stat info{};
      if (::lstat(tempPath_.c_str(), &info) == 0) {
        // The output is complete under its temporary name: kept, and named.
        error += "; the output is kept in '" + tempPath_ + "'";
      } else if (::stat(DirectoryOf(tempPath_).c_str(), &info) != 0) {
        error += "; the output was lost: its directory was removed while the run wrote it";
      } else {
        error += "; the output was lost: its temporary file was removed while the run wrote it";
      }
      ForgetTemporary();
      return false;
    }
  }
  if (!ok) {
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    error = Reason(what_, path_, saved ? saved : EIO);
  }
  ForgetTemporary();
  return ok;
}

void OutputFile::Abandon() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  ForgetTemporary();
}

void OutputFile::ForgetTemporary() {
  temporaries::Remove(slot_);
  slot_ = -1;
  tempPath_.clear();
}

bool OutputFile::Check(const std::string& path, std::string_view what, std::string& error) {
  const Target target = Resolve(path);
  if (target.refusal.empty() && target.error == 0 && target.kind == TargetKind::Special &&
      S_ISFIFO(target.info.st_mode)) {
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0) return true;
    error = Reason(what, path, errno);
    return false;
  }
  OutputFile probe;
  if (!probe.Open(path, what, error)) return false;
  probe.Abandon();
  return true;
}

std::optional<std::string> OutputFile::Identity(const std::string& path) {
  const Target target = Resolve(path);
  if (!target.refusal.empty() || target.error != 0 || target.kind != TargetKind::Replace) return std::nullopt;
  if (target.exists) {
    return "file " + std::to_string(target.info.st_dev) + ":" + std::to_string(target.info.st_ino);
  }
  char* directory = ::realpath(DirectoryOf(target.path).c_str(), nullptr);
  if (!directory) return "name " + target.path;
  std::string identity = std::string("name ") + directory + "/" + NameOf(target.path);
  std::free(directory);
  return identity;
}

bool OutputFile::NamesRegularFile(const std::string& path) {
  const Target target = Resolve(path);
  return target.refusal.empty() && target.error == 0 && target.kind == TargetKind::Replace;
}

std::string FreeNumberedPath(const std::string& base, const std::string& extension, int& first) {
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? base.substr(0, dot) : base;
  const std::string ending = hasExtension ? base.substr(dot) : extension;
  for (int n = std::max(first, 1);; ++n) {
    const std::string path = stem + "-" + std::to_string(n) + ending;
    struct stat info{};
    // Free, or not to be looked at (a directory that cannot be searched): its write
    // then says why.
    if (::lstat(path.c_str(), &info) != 0) {
      first = n;
      return path;
    }
  }
}

bool WriteOutputFile(const std::string& path, std::string_view what, std::string_view data,
                     std::string& error) {
  OutputFile file;
  if (!file.Open(path, what, error)) return false;
  file.Write(data);
  return file.Commit(error);
}

}  // namespace host
