// Temporary-name-and-rename writing of screenshots and recordings.
#include "platform/host/record/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace record {

// Writes a file through Open, Write and Commit, with Abandon undoing whatever is left uncommitted,
// also from the destructor. The open stream, the temporary name and the first write error are the
// state these steps share. An empty temporary name means there is nothing to remove, which is how
// a target written in place escapes deletion.
std::string CannotWrite(const std::string& path, int errorNumber) {
  return "cannot write '" + path + "': " + std::strerror(errorNumber ? errorNumber : EIO);
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = path;
  writeErrno_ = 0;
  inPlace_ = false;
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      error = CannotWrite(path, EISDIR);
      return false;
    }
    stream_ = std::fopen(path.c_str(), "wb");
    if (!stream_) {
      error = CannotWrite(path, errno);
      return false;
    }
    inPlace_ = true;
    return true;
  }
  const size_t slash = path.rfind('/');
  // The temporary file sits beside the target because rename cannot cross file systems:
  // "out/a.png" gives "out/.a.png.tmp-XXXXXX".
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = directory + "." + name + ".tmp-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = CannotWrite(path, errno);
    return false;
  }
  // mkstemp creates the file 0600; give it the mode an ordinary new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    // close and unlink may overwrite errno.
    const int saved = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    error = CannotWrite(path, saved);
    return false;
  }
  tempPath_ = pattern;
  return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (!stream_ || writeErrno_) return false;
  if (size > 0 && std::fwrite(data, 1, size, stream_) != size) {
    writeErrno_ = errno ? errno : EIO;
    return false;
  }
  return true;
}

bool AtomicFile::Commit(std::string& error) {
  if (!stream_) {
    error = CannotWrite(path_, EBADF);
    return false;
  }
  int failure = writeErrno_;
  if (!failure && (std::fflush(stream_) != 0 || std::ferror(stream_))) failure = errno ? errno : EIO;
  // Synced before the rename, so the final name does not appear ahead of its data. Pipes and
  // terminals do not support fsync, hence the in-place exception.
  if (!failure && !inPlace_ && ::fsync(::fileno(stream_)) != 0) failure = errno;
  // Closed even after a failure, but the earliest error is the one reported.
  if (std::fclose(stream_) != 0 && !failure) failure = errno ? errno : EIO;
  stream_ = nullptr;
  if (!failure && !inPlace_ && ::rename(tempPath_.c_str(), path_.c_str()) != 0) failure = errno;
  if (failure) {
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    error = CannotWrite(path_, failure);
    return false;
  }
  tempPath_.clear();
  return true;
}

void AtomicFile::Abandon() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

}  // namespace record
