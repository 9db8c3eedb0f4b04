// Temporary-name-and-rename writing of the command's output files.
#include "host/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

std::string Reason(std::string_view what, const std::string& path, int error) {
  const std::string prefix = what.empty() ? "" : std::string(what) + ": ";
  return prefix + "cannot write '" + path + "': " + std::strerror(error);
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string_view what, std::string& error) {
  path_ = path;
  what_ = std::string(what);
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      error = Reason(what, path, EISDIR);
      return false;
    }
    stream_ = std::fopen(path.c_str(), "wb");
    if (!stream_) {
      error = Reason(what, path, errno);
      return false;
    }
    inPlace_ = true;
    return true;
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = directory + "." + name + ".tmp-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = Reason(what, path, errno);
    return false;
  }
  ::fchmod(fd, 0644 & ~[] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }());
  tempPath_ = pattern;
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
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
  if (ok && !inPlace_ && ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    error = Reason(what_, path_, saved ? saved : EIO);
  }
  tempPath_.clear();
  return ok;
}

void OutputFile::Abandon() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

bool WriteOutputFile(const std::string& path, std::string_view what, std::string_view data,
                     std::string& error) {
  OutputFile file;
  if (!file.Open(path, what, error)) return false;
  file.Write(data);
  return file.Commit(error);
}

}  // namespace host
