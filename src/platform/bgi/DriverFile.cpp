// Driver files. O_NONBLOCK makes the open of a FIFO or device return at once; fstat then
// turns away everything but a regular file before a byte is read. A file that grows
// between fstat and read is caught by the bounded read.
#include "platform/bgi/DriverFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/bgi/Graph.h"

namespace bgi {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string DriverFilePath(std::string_view directory, std::string_view fileName) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += fileName;
  return path;
}

DriverFileResult LoadDriverFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return {grFileNotFound, std::nullopt};
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {grFileNotFound, std::nullopt};
  if (info.st_size > static_cast<off_t>(MaxDriverFileBytes)) return {grNoLoadMem, std::nullopt};

  std::vector<uint8_t> bytes(MaxDriverFileBytes + 1);
  size_t length = 0;
  while (length < bytes.size()) {
    const ssize_t got = ::read(file.Get(), bytes.data() + length, bytes.size() - length);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return {grIOerror, std::nullopt};
    }
    length += static_cast<size_t>(got);
  }
  if (length > MaxDriverFileBytes) return {grNoLoadMem, std::nullopt};
  std::optional<DriverInfo> driver = ParseDriverImage(std::span<const uint8_t>(bytes.data(), length));
  if (!driver) return {grInvalidDriver, std::nullopt};
  return {grOk, std::move(driver)};
}

}  // namespace bgi
