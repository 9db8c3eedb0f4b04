// Output files that are complete or absent: written under a temporary name in the
// target's directory and renamed into place. A target that exists and is not a regular
// file (a FIFO, /dev/stdout, a device) is written in place instead, since renaming over
// it would replace the node rather than write to it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace host {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file (or opens the special target). `what` names the option
  // in error messages, e.g. "--trace"; when it is empty the messages start at
  // "cannot write", for a caller that adds its own prefix.
  bool Open(const std::string& path, std::string_view what, std::string& error);
  std::FILE* Stream() { return stream_; }
  bool Write(std::string_view data);
  // Flushes, closes and renames into place. On failure the temporary file is removed.
  bool Commit(std::string& error);
  // Removes the temporary file without committing.
  void Abandon();

 private:
  std::string path_;
  std::string tempPath_;
  std::string what_;
  std::FILE* stream_ = nullptr;
  bool inPlace_ = false;
  bool failed_ = false;
  int errno_ = 0;
};

// Writes `data` to `path` through an OutputFile.
bool WriteOutputFile(const std::string& path, std::string_view what, std::string_view data,
                     std::string& error);

}  // namespace host
