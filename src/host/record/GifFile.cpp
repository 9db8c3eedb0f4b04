// Recordings into files: the bytes go through a host::OutputFile, so that a recording is
// put in place complete or not at all.
#include "host/OutputFile.h"
#include "host/record/GifRecorder.h"

namespace host::record {

namespace {

class FileOutput final : public RecordingOutput {
 public:
  bool Open(const std::string& path, std::string& error) { return file_.Open(path, "", error); }
  bool Write(std::string_view bytes) override { return file_.Write(bytes); }
  bool Commit(std::string& error) override { return file_.Commit(error); }
  void Abandon() override { file_.Abandon(); }

 private:
  host::OutputFile file_;
};

}  // namespace

bool GifRecorder::Open(const std::string& path, std::string& error) {
  if (open_) {
    error = "cannot write '" + path + "': a recording is already open";
    return false;
  }
  auto output = std::make_unique<FileOutput>();
  if (!output->Open(path, error)) return false;
  OpenOutput(std::move(output), path);
  return true;
}

}  // namespace host::record
