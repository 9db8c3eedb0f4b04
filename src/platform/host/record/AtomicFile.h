// An output file that is complete or absent: written under a temporary name in the
// target's directory and renamed into place on Commit. A target that exists and is not a
// regular file (a FIFO, /dev/stdout, /dev/full) is written in place instead, since
// renaming over it would replace the node rather than write to it. Errors read
// "cannot write 'PATH': REASON", for the caller to prefix with the option's name.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace record {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return stream_ != nullptr; }
  // False once any write has failed; the failure is reported by Commit.
  bool Write(const void* data, size_t size);
  // The errno of the first failed write, 0 if none failed.
  int WriteError() const { return writeErrno_; }
  // Flushes, syncs, closes and renames into place. On failure the temporary file is
  // removed and `error` says why.
  bool Commit(std::string& error);
  // Closes and removes the temporary file.
  void Abandon();

 private:
  std::string path_;
  std::string tempPath_;
  std::FILE* stream_ = nullptr;
  bool inPlace_ = false;
  int writeErrno_ = 0;
};

std::string CannotWrite(const std::string& path, int errorNumber);

}  // namespace record
