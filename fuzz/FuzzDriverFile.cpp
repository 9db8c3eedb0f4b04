// Fuzzes the driver format and the driver file as InitGraph reads it from the driver
// path. The first input byte steers the run, the rest is the file:
//   bit 0     mend the checksum, so that mutations get past it to the mode records
//   bit 1     mend the total-length field to the file's size
//   bit 2     ask for one of the modes the file declares (else the mode number below)
//   bits 3-7  the mode number asked for, or which declared mode
// Checked: a parsed image builds back to the very same bytes; InitGraph gives exactly
// the code that the file's size, form and name call for, and the mode it sets is the
// declared one.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bgi/DriverFile.h"
#include "platform/bgi/DriverFormat.h"
#include "platform/bgi/Graph.h"
#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/headless/HeadlessPc.h"

namespace {

std::string Directory;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "driver file fuzzer: %s\n", what);
  std::abort();
}

void RemoveDirectory() {
  ::unlink((Directory + "/BGI256.BGI").c_str());
  ::rmdir(Directory.c_str());
}

void WriteDriverFile(std::span<const uint8_t> bytes) {
  const std::string path = Directory + "/BGI256.BGI";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(fd >= 0, "cannot write the driver file");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    Check(n > 0, "cannot write the driver file");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void CheckModes(const bgi::DriverInfo& info) {
  Check(bgi::ValidDriverName(info.name), "parsed a bad name");
  Check(!info.modes.empty() && info.modes.size() <= bgi::MaxDriverModes, "parsed a bad mode count");
  for (const bgi::DriverMode& mode : info.modes) {
    Check(mode.width >= 1 && mode.width <= bgi::MaxModeSide, "parsed a bad width");
    Check(mode.height >= 1 && mode.height <= bgi::MaxModeSide, "parsed a bad height");
    Check(mode.memoryBytes >= 1 && mode.memoryBytes <= bgi::MaxModeMemory, "parsed a bad memory size");
    Check(info.FindMode(mode.driver == 0 ? 16 : mode.driver, mode.mode) != nullptr, "a parsed mode is not found");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/kfr-fuzz-driverfile-XXXXXX";
  Check(::mkdtemp(pattern) != nullptr, "cannot make a scratch directory");
  Directory = pattern;
  std::atexit(RemoveDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  std::vector<uint8_t> file(data + 1, data + size);
  if ((control & 2) && file.size() >= 16) Put32(file, 12, static_cast<uint32_t>(file.size()));
  if ((control & 1) && file.size() >= 4) {
    const std::span<const uint8_t> covered(file.data(), file.size() - 4);
    Put32(file, file.size() - 4, bgi::DriverChecksum(covered));
  }

  const std::optional<bgi::DriverInfo> parsed = bgi::ParseDriverImage(file);
  if (parsed) {
    CheckModes(*parsed);
    Check(bgi::BuildDriverImage(*parsed) == file, "a parsed image does not build back to its bytes");
  }

  int16_t mode = static_cast<int16_t>(control >> 3);
  const bgi::DriverMode* wanted = nullptr;
  if ((control & 4) && parsed) {
    wanted = &parsed->modes[static_cast<size_t>(mode) % parsed->modes.size()];
    mode = wanted->mode;
  }

  WriteDriverFile(file);
  host::HeadlessHost headless;
  dos::Machine machine(dos::MachineConfig{}, headless.Host());
  dos::MachineScope machineScope(machine);
  bgi::Library graphics(machine, bgi::AdapterConfig{bgi::AdapterKind::Svga, 2048});
  bgi::LibraryScope graphicsScope(graphics);
  const int16_t installed = InstallUserDriver("BGI256", nullptr);
  Check(installed == 16, "InstallUserDriver");
  int16_t driver = installed;
  InitGraph(driver, mode, Directory);
  const int16_t result = GraphResult();

  if (file.size() > bgi::MaxDriverFileBytes) {
    Check(result == grNoLoadMem && driver == grNoLoadMem, "an oversized file is not -5");
    return 0;
  }
  if (!parsed || parsed->name != "BGI256") {
    Check(result == grInvalidDriver && driver == grInvalidDriver, "a file that is no BGI256 driver is not -4");
    return 0;
  }
  const bgi::DriverMode* served = parsed->FindMode(installed, mode);
  if (!served) {
    Check(result == grInvalidMode && driver == grInvalidMode, "a mode the driver lacks is not -10");
    return 0;
  }
  if (wanted) Check(served == wanted || served->mode == wanted->mode, "FindMode found another mode");
  if (result == grOk) {
    Check(driver == installed, "success changed the driver");
    Check(machine.GetVideo().Graphics(), "success without graphics");
    Check(machine.GetVideo().Width() == served->width && machine.GetVideo().Height() == served->height,
          "the mode set is not the one declared");
  } else {
    // The driver refused the mode for want of hardware (1) or video memory (2).
    Check(result == 1 || result == 2, "a refused mode gives neither 1 nor 2");
    Check(driver == installed, "a refused mode changed the driver");
    Check(!machine.GetVideo().Graphics(), "a refused mode left graphics on");
  }
  return 0;
}
