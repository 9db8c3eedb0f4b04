// Output files that are complete or absent: written under a temporary name in the
// target's directory and renamed into place, keeping the mode of the file replaced.
//
// What a name leads to decides how it is written:
// - a regular file, or nothing yet: the temporary name and a rename. When the rename
//   cannot work (the file is a mount point, as containers mount single files) the bytes
//   are copied into the file in place instead.
// - /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N: the bytes go through that
//   descriptor, whatever it is open on (`--dump-screen=/dev/stdout > out.json`).
// - a device or FIFO named directly: written in place. A FIFO is opened only once a
//   process reads it, after a short wait for one, and only when the bytes are there,
//   so that its reader gets them once.
// - a symlink is followed to a regular file, or to a descriptor name; to anything else
//   only when named directly. In a sticky directory that everyone may write (/tmp), a
//   symlink owned by another user (nor the directory's owner) is not followed at all.
// - a file with no write permission bit at all is not replaced (as for the PC's files).
//
// The temporary names are in host/TemporaryFiles.h's table while they exist, for the
// handlers of the signals that dump core. What a run killed outright (SIGKILL, a power
// cut) leaves, ".NAME.tmp-XXXXXX" beside NAME, the next run that writes NAME removes
// once it is a day old and its own user's: by then no run can still be writing it.
#pragma once

#include <cstdio>
#include <optional>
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
  // Flushes, closes and renames into place. On failure the temporary file is removed,
  // unless it holds the complete output that only the rename failed to put in place:
  // then it is kept, and the error names it.
  bool Commit(std::string& error);
  // Removes the temporary file without committing.
  void Abandon();

  // Whether Open would succeed, without opening what a reader could see: a FIFO is
  // only checked for permission, since its reader would take an open and close for
  // the end of the data.
  static bool Check(const std::string& path, std::string_view what, std::string& error);

  // Which file `path` replaces, as a string that two names of the same file share
  // (through symlinks, "..", hard links); nothing for the streams, devices and FIFOs
  // that are written in place, where writing twice is no loss.
  static std::optional<std::string> Identity(const std::string& path);

  // Whether `path` leads to a regular file, or to none yet: a name that numbered names
  // may be made beside (not a device, a FIFO, a descriptor, a planted symlink).
  static bool NamesRegularFile(const std::string& path);

 private:
  bool CopyInPlace(int& error);
  // The temporary name is gone (renamed, removed or kept on purpose).
  void ForgetTemporary();

  std::string path_;      // the name given, for messages
  std::string target_;    // the file replaced, once symlinks are followed
  std::string tempPath_;
  std::string what_;
  std::FILE* stream_ = nullptr;
  int slot_ = -1;  // the temporary name's place in the signal handlers' table
  bool inPlace_ = false;
  bool failed_ = false;
  int errno_ = 0;
};

// `base` with -N before its extension (`extension` when it has none), N the first number
// from `first` on whose name nothing on disk has (a symlink, even a dangling one, counts):
// shot.png -> shot-1.png, shot-2.png, ... `first` is set to the N taken.
std::string FreeNumberedPath(const std::string& base, const std::string& extension, int& first);

// Writes `data` to `path` through an OutputFile.
bool WriteOutputFile(const std::string& path, std::string_view what, std::string_view data,
                     std::string& error);

}  // namespace host
