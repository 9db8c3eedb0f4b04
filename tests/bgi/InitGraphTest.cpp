// InitGraph's paths: autodetection on every adapter, the standard drivers on hardware
// that can and cannot run them, the external 256-colour driver against the video
// memory, wrong driver and mode numbers, and the driver table (RegisterBGIdriver,
// InstallUserDriver).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestPc.h"
#include "platform/bgi/DriverFormat.h"
#include "platform/bgi/DriverImages.h"

namespace bgitest {
namespace {

using bgi::AdapterKind;

// InitGraph takes a directory and adds the driver's file name itself, hence the parent paths.
const std::string DriverDir = std::filesystem::path(KALEIDROME_BGI256_FILE).parent_path().string();
const std::string TestDriverDir = std::filesystem::path(KALEIDROME_IBM8514_FILE).parent_path().string();

// Returns an empty vector when the file cannot be read; callers that depend on the content have to
// check for that.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DetectCase {
  const char* name;
  AdapterKind adapter;
  // xAspect is measured against a y aspect of 10000 and fits a 4:3 screen: 10000 * 4 * height / (3
  // * width). For 640x350 that is 14000000 / 1920, rounded to 7292.
  int driver, mode, width, height, colors, xAspect, biosMode;
};

class AutodetectTest : public testing::TestWithParam<DetectCase> {};

// Autodetection stays with the standard drivers: even the svga adapter gives driver 9, mode 2 with
// 16 colours, not a 256-colour mode.
TEST_P(AutodetectTest, FindsTheDriverAndItsHighestMode) {
  const DetectCase& c = GetParam();
  TestPc pc({c.adapter, 1024});
  pc.RegisterImages();
  // Drops whatever was traced up to here, so that the later comparison sees the InitGraph call
  // alone.
  pc.TakeTrace();
  int16_t driver = Detect, mode = 0;
  // The empty path does no harm, because the driver images are already registered.
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(driver, c.driver);
  EXPECT_EQ(mode, c.mode);
  // The line holds the driver, mode and path as passed in, then the driver, mode and result that
  // came out. Being the whole trace, it also shows that GraphResult leaves no line.
  EXPECT_EQ(pc.TakeTrace(), std::vector<std::string>{"InitGraph 0 0 \"\" -> " + std::to_string(c.driver) + " " +
                                                      std::to_string(c.mode) + " 0"});
  const dos::Video& video = pc.Video();
  ASSERT_TRUE(video.Graphics());
  EXPECT_EQ(video.Width(), c.width);
  EXPECT_EQ(video.Height(), c.height);
  EXPECT_EQ(video.Mode().colors, c.colors);
  EXPECT_EQ(video.Mode().driver, c.driver);
  EXPECT_EQ(video.Mode().mode, c.mode);
  EXPECT_EQ(video.BiosMode(), c.biosMode);
  EXPECT_EQ(GetMaxX(), c.width - 1);
  EXPECT_EQ(GetMaxY(), c.height - 1);
  EXPECT_EQ(GetMaxColor(), c.colors - 1);
  uint16_t x = 0, y = 0;
  GetAspectRatio(x, y);
  EXPECT_EQ(x, c.xAspect);
  EXPECT_EQ(y, 10000);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, AutodetectTest,
    testing::Values(DetectCase{"Svga", AdapterKind::Svga, 9, 2, 640, 480, 16, 10000, 0x12},
                    DetectCase{"Vga", AdapterKind::Vga, 9, 2, 640, 480, 16, 10000, 0x12},
                    DetectCase{"Ega", AdapterKind::Ega, 3, 1, 640, 350, 16, 7292, 0x10},
                    DetectCase{"Cga", AdapterKind::Cga, 1, 4, 640, 200, 2, 4167, 0x06},
                    DetectCase{"Mcga", AdapterKind::Mcga, 2, 5, 640, 480, 2, 10000, 0x11},
                    DetectCase{"Herc", AdapterKind::Herc, 7, 0, 720, 348, 2, 6444, 0x07},
                    DetectCase{"Att", AdapterKind::Att, 8, 5, 640, 400, 2, 8333, 0x40},
                    DetectCase{"Pc3270", AdapterKind::Pc3270, 10, 0, 720, 350, 2, 6481, 0x03}),
    [](const testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

TEST(AutodetectTest, NoHardwareIsMinusTwoInBothPlaces) {
  TestPc pc({AdapterKind::None, 1024});
  pc.RegisterImages();
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, grNotDetected);
  // The first call returns the code and resets it, so the second one gives grOk. The driver
  // variable keeps the code for GraphErrorMsg.
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_EQ(GraphResult(), grOk) << "GraphResult clears the status";
  EXPECT_EQ(GraphErrorMsg(driver), "Graphics hardware not detected");
  EXPECT_FALSE(pc.Video().Graphics());
}

// RegisterImages does not supply this driver, so detection succeeds but loading depends on the
// path: an empty directory fails, and the directory with the test driver works.
TEST(AutodetectTest, Ibm8514NeedsItsDriverFile) {
  ScratchDir empty;
  TestPc pc({AdapterKind::Ibm8514, 1024});
  pc.RegisterImages();
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, empty.Path());
  EXPECT_EQ(driver, grFileNotFound);
  EXPECT_EQ(GraphResult(), grFileNotFound);
  EXPECT_EQ(GraphErrorMsg(driver), "Device driver file not found (IBM8514.BGI)");
  EXPECT_FALSE(pc.Video().Graphics());

  // The failed call left an error code in the variable, so detection has to be asked for again.
  driver = Detect;
  InitGraph(driver, mode, TestDriverDir);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(driver, IBM8514);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(pc.Video().Width(), 1024);
  EXPECT_EQ(pc.Video().Mode().colors, 256);
}

// Without RegisterImages the detected driver has to come from the path, and the empty directory
// makes sure that no such file is found.
TEST(AutodetectTest, UnregisteredImageIsLookedForAsAFile) {
  ScratchDir empty;
  TestPc pc;
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, empty.Path());
  EXPECT_EQ(driver, grFileNotFound);
  EXPECT_EQ(GraphErrorMsg(GraphResult()), "Device driver file not found (EGAVGA.BGI)");
}

// The external driver's modes against the svga adapter's video memory: a mode needs
// width * height bytes.
struct MemoryCase {
  int videoMemoryKb;
  // For example, 256 KB is 262144 bytes: mode 1 needs 640 * 400 = 256000 and fits, mode 2 needs
  // 307200 and does not. 512 KB is 524288 bytes, enough for the 480000 of mode 3 but not for the
  // 786432 of mode 4.
  int highestMode;  // the highest of modes 0-4 that fits
};

class Bgi256MemoryTest : public testing::TestWithParam<MemoryCase> {};

TEST_P(Bgi256MemoryTest, ModesFitTheVideoMemory) {
  const MemoryCase& c = GetParam();
  const int widths[5] = {320, 640, 640, 800, 1024};
  const int heights[5] = {200, 400, 480, 600, 768};
  for (int16_t m = 0; m <= 4; ++m) {
    // A new PC for each mode, so that no driver is installed yet and no earlier mode is on the
    // screen.
    TestPc pc({AdapterKind::Svga, c.videoMemoryKb});
    const int16_t installed = InstallUserDriver("BGI256", nullptr);
    ASSERT_EQ(installed, 16);
    int16_t driver = installed, mode = m;
    // Odd modes pass the directory without a trailing slash and even modes with one; both forms
    // have to find the file.
    InitGraph(driver, mode, m % 2 ? DriverDir : DriverDir + "/");
    const int16_t result = GraphResult();
    // A refusal by the driver itself has a positive code and leaves both variables alone, unlike
    // the negative codes, which replace the driver number.
    EXPECT_EQ(driver, 16) << "mode " << m;
    EXPECT_EQ(mode, m);
    if (m <= c.highestMode) {
      EXPECT_EQ(result, grOk) << "mode " << m;
      EXPECT_EQ(pc.Video().Width(), widths[m]);
      EXPECT_EQ(pc.Video().Height(), heights[m]);
      EXPECT_EQ(GetMaxColor(), 255);
      EXPECT_EQ(pc.Video().Mode().driver, 16);
    } else {
      EXPECT_EQ(result, bgi::DriverNoVideoMemory) << "mode " << m;
      // Positive codes have no text of their own, so the message just shows the number.
      EXPECT_EQ(GraphErrorMsg(result), "Graphics error (2)");
      EXPECT_FALSE(pc.Video().Graphics());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(VideoMemory, Bgi256MemoryTest,
                         testing::Values(MemoryCase{256, 1}, MemoryCase{512, 3}, MemoryCase{1024, 4},
                                         MemoryCase{2048, 4}),
                         [](const testing::TestParamInfo<MemoryCase>& info) {
                           return "Kb" + std::to_string(info.param.videoMemoryKb);
                         });

TEST(Bgi256Test, OtherAdaptersRefuseEveryModeAndKeepTheDriverVariable) {
  for (AdapterKind adapter : {AdapterKind::Vga, AdapterKind::Ega, AdapterKind::Cga, AdapterKind::Mcga,
                              AdapterKind::Herc, AdapterKind::Att, AdapterKind::Pc3270, AdapterKind::Ibm8514,
                              AdapterKind::None}) {
    // 2048 KB would hold every mode, so a refusal here can only be about the hardware.
    TestPc pc({adapter, 2048});
    const int16_t installed = InstallUserDriver("BGI256", nullptr);
    for (int16_t m = 4; m >= 0; --m) {
      // Both variables are set again for each attempt, so every mode is tried with the installed
      // number whatever the last call did.
      int16_t driver = installed, mode = m;
      InitGraph(driver, mode, DriverDir);
      EXPECT_EQ(GraphResult(), bgi::DriverNoHardware) << bgi::AdapterName(adapter) << " mode " << m;
      EXPECT_EQ(driver, installed);
      EXPECT_EQ(mode, m);
    }
    EXPECT_FALSE(pc.Video().Graphics());
    EXPECT_FALSE(pc.Library().Initialised());
  }
}

// Explicit standard drivers: which hardware runs which.
struct HardwareCase {
  AdapterKind adapter;
  int16_t driver, mode;
  int16_t result;  // 0, or the positive code of the refusal
  // Left at zero in the refused rows, where no mode is set and the sizes are not compared.
  int width = 0, height = 0, colors = 0;
};

TEST(HardwareTest, AdaptersRunTheModesTheyHaveHardwareFor) {
  // A short name that keeps the refused rows of the table readable.
  const int16_t no = bgi::DriverNoHardware;
  const HardwareCase cases[] = {
      {AdapterKind::Vga, CGA, 0, 0, 320, 200, 4},      {AdapterKind::Vga, MCGA, 5, 0, 640, 480, 2},
      {AdapterKind::Vga, EGA, 0, 0, 640, 200, 16},     {AdapterKind::Vga, EGA64, 1, 0, 640, 350, 4},
      {AdapterKind::Vga, EGAMono, 3, 0, 640, 350, 2},  {AdapterKind::Vga, HercMono, 0, no},
      {AdapterKind::Vga, ATT400, 5, no},               {AdapterKind::Svga, VGA, 1, 0, 640, 350, 16},
      {AdapterKind::Ega, EGA, 0, 0, 640, 200, 16},     {AdapterKind::Ega, CGA, 4, 0, 640, 200, 2},
      {AdapterKind::Ega, VGA, 2, no},                  {AdapterKind::Ega, MCGA, 0, no},
      {AdapterKind::Ega, EGAMono, 3, no},              {AdapterKind::Cga, CGA, 3, 0, 320, 200, 4},
      {AdapterKind::Cga, EGA, 0, no},                  {AdapterKind::Cga, MCGA, 4, no},
      {AdapterKind::Mcga, CGA, 1, 0, 320, 200, 4},     {AdapterKind::Mcga, MCGA, 2, 0, 320, 200, 4},
      {AdapterKind::Mcga, EGA, 1, no},                 {AdapterKind::Herc, CGA, 4, no},
      {AdapterKind::Herc, HercMono, 0, 0, 720, 348, 2}, {AdapterKind::Att, ATT400, 0, 0, 320, 200, 4},
      {AdapterKind::Att, CGA, 4, 0, 640, 200, 2},      {AdapterKind::Att, HercMono, 0, no},
      {AdapterKind::Pc3270, CGA, 0, no},               {AdapterKind::Ibm8514, VGA, 2, 0, 640, 480, 16},
      {AdapterKind::None, VGA, 2, no},
  };
  for (const HardwareCase& c : cases) {
    // Without this a failed check would not tell which row it belongs to, as all rows share one
    // test.
    SCOPED_TRACE(std::string(bgi::AdapterName(c.adapter)) + " driver " + std::to_string(c.driver) + " mode " +
                 std::to_string(c.mode));
    TestPc pc({c.adapter, 1024});
    pc.RegisterImages();
    int16_t driver = c.driver, mode = c.mode;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), c.result);
    // The driver variable is expected unchanged in the refused rows as well, because this refusal
    // is a positive code.
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
    // Graphics mode must be on exactly when the call succeeded.
    EXPECT_EQ(pc.Video().Graphics(), c.result == 0);
    if (c.result == 0) {
      EXPECT_EQ(pc.Video().Width(), c.width);
      EXPECT_EQ(pc.Video().Height(), c.height);
      EXPECT_EQ(pc.Video().Mode().colors, c.colors);
    }
  }
}

TEST(InitGraphTest, WrongModeNumberIsMinusTen) {
  // VGA is tried just above its highest mode, 2, and below zero, and CGA just above its highest,
  // 4. EGAMono refuses 0, so its modes do not start there; the hardware table runs it in mode 3.
  for (auto [drv, mode] : std::vector<std::pair<int16_t, int16_t>>{{VGA, 3}, {VGA, -1}, {CGA, 5}, {EGAMono, 0}}) {
    TestPc pc;
    pc.RegisterImages();
    int16_t driver = drv, m = mode;
    InitGraph(driver, m, "");
    // This code is negative and overwrites the driver number, so the message prints drv, which
    // still has the number tried.
    EXPECT_EQ(driver, grInvalidMode) << drv << "/" << mode;
    EXPECT_EQ(GraphResult(), grInvalidMode);
    EXPECT_EQ(GraphErrorMsg(grInvalidMode), "Invalid graphics mode for selected driver");
    EXPECT_FALSE(pc.Video().Graphics());
  }
}

TEST(InitGraphTest, DriverNumbersOutsideTheTableAreInvalid) {
  // 11 and 15 lie between the standard drivers and the installed ones. 16 and 17 become valid only
  // through InstallUserDriver, which is not called here. The negative numbers stand for a code
  // left by a failed call and passed in again; even -3 comes out as grInvalidDriver.
  for (int16_t number : {int16_t{11}, int16_t{15}, int16_t{16}, int16_t{17}, int16_t{-4}, int16_t{-3}}) {
    TestPc pc;
    pc.RegisterImages();
    int16_t driver = number, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(driver, grInvalidDriver) << number;
    EXPECT_EQ(GraphResult(), grInvalidDriver) << number;
    EXPECT_FALSE(pc.Video().Graphics());
  }
}

TEST(InitGraphTest, ASecondInitGraphStartsAfresh) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // Any colour other than 15 will do: the check after the second InitGraph then shows that the
  // drawing state was reset.
  SetColor(3);
  // This mode is 200 lines high against the 480 of the first, so the height tells which of the two
  // is on the screen.
  ASSERT_EQ(pc.Init(EGA, 0), grOk);
  EXPECT_EQ(pc.Video().Height(), 200);
  EXPECT_EQ(pc.Library().DrawingState().color, 15);
  // A failed one leaves the mode on the screen as it was.
  ASSERT_EQ(pc.Init(VGA, 7), grInvalidMode);
  EXPECT_TRUE(pc.Video().Graphics());
  EXPECT_EQ(pc.Video().Height(), 200);
}

// ---- the driver table --------------------------------------------------------------

TEST(RegisterTest, AcceptsTheImagesAtTheirSlots) {
  TestPc pc({AdapterKind::Ibm8514, 1024});
  // The slot returned is one less than the driver number: CGA is driver 1 in slot 0, HercMono
  // driver 7 in slot 6. EGAVGA serves several numbers and reports the slot of the lowest, EGA.
  EXPECT_EQ(RegisterBGIdriver(CgaDriverImage()), 0);
  EXPECT_EQ(RegisterBGIdriver(EgaVgaDriverImage()), 2);
  EXPECT_EQ(RegisterBGIdriver(HercDriverImage()), 6);
  EXPECT_EQ(RegisterBGIdriver(AttDriverImage()), 7);
  EXPECT_EQ(RegisterBGIdriver(Pc3270DriverImage()), 9);
  EXPECT_EQ(RegisterBGIdriver(ReadFile(KALEIDROME_IBM8514_FILE)), 5);
  EXPECT_EQ(GraphResult(), grOk);
  // A registered image is used without looking for a file.
  ScratchDir empty;
  int16_t driver = IBM8514, mode = 0;
  // The directory is empty, so success can only come from the registered image. Mode 0 is the
  // 640-wide one; autodetection would pick mode 1 with 1024.
  InitGraph(driver, mode, empty.Path());
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(pc.Video().Width(), 640);
}

TEST(RegisterTest, RejectsImagesNotInTheTableOrMalformed) {
  TestPc pc;
  const std::vector<uint8_t> bgi256 = ReadFile(KALEIDROME_BGI256_FILE);
  // An empty image is refused with the same code, so without this check an unreadable file would
  // let the next expectation pass for the wrong reason.
  ASSERT_FALSE(bgi256.empty());
  EXPECT_EQ(RegisterBGIdriver(bgi256), grInvalidDriver) << "BGI256 is not in the table before it is installed";
  EXPECT_EQ(GraphResult(), grInvalidDriver);

  std::vector<uint8_t> truncated = ToVector(EgaVgaDriverImage());
  truncated.pop_back();
  // Well formed in itself, but its name matches no entry of the driver table.
  const bgi::DriverInfo stranger{"NOPE", {{0, 0, 8, 8, 2, bgi::PaletteKind::BlackWhite, bgi::Hardware::Cga, 4, 8}}};
  const std::vector<std::vector<uint8_t>> bad = {
      {}, truncated, {1, 2, 3, 4, 5}, bgi::BuildDriverImage(stranger), std::vector<uint8_t>(300, 0xFF)};
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(RegisterBGIdriver(bad[i]), grInvalidDriver) << "image " << i;
    // Reading the status also clears it, so each image has to set the error anew.
    EXPECT_EQ(GraphResult(), grInvalidDriver) << "image " << i;
  }
  EXPECT_EQ(InstallUserDriver("BGI256", nullptr), 16);
  // The same bytes that were refused above are accepted once the name is installed; slot 15
  // belongs to driver 16.
  EXPECT_EQ(RegisterBGIdriver(bgi256), 15);
  // Registered, BGI256 needs no driver path.
  int16_t driver = 16, mode = 4;
  InitGraph(driver, mode, "/nonexistent");
  EXPECT_EQ(GraphResult(), grOk);
}

TEST(InstallTest, NumbersFromSixteenOnePerName) {
  TestPc pc;
  EXPECT_EQ(InstallUserDriver("BGI256", nullptr), 16);
  EXPECT_EQ(InstallUserDriver("SVGA", nullptr), 17);
  EXPECT_EQ(InstallUserDriver("BGI256", nullptr), 16);
  EXPECT_EQ(InstallUserDriver("bgi256", nullptr), 16) << "names are upper-cased";
  // The standard names are in the table from the start, so this neither uses up a number nor gives
  // one from 16 on.
  EXPECT_EQ(InstallUserDriver("EGAVGA", nullptr), EGA) << "a standard name gives its lowest number";
  // Refused are an empty name, one of eleven characters, and names with a dot or a space. None of
  // them takes a place in the table, as the numbers below show.
  for (const char* name : {"", "TOOLONGNAME", "A.B", "A B"}) {
    EXPECT_EQ(InstallUserDriver(name, nullptr), grError) << name;
    EXPECT_EQ(GraphResult(), grError);
  }
  // Starts at 2 because BGI256 and SVGA hold the first two places: USER2 gets 18, and the last
  // one, USER9, gets 25.
  for (int i = 2; i < bgi::MaxUserDrivers; ++i) {
    EXPECT_EQ(InstallUserDriver("USER" + std::to_string(i), nullptr), 16 + i);
  }
  EXPECT_EQ(InstallUserDriver("ONEMORE", nullptr), grError) << "the table holds ten installed drivers";
  EXPECT_EQ(GraphResult(), grError);
}

// A detection routine returns the mode to start in, or grError when its hardware is not there.
int16_t DetectsModeTwo() { return 2; }
int16_t DetectsNothing() { return grError; }

TEST(InstallTest, DetectionRoutinesAreAskedFirst) {
  {
    // Each block has its own PC, so the drivers installed in the first are gone in the second.
    TestPc pc;
    pc.RegisterImages();
    InstallUserDriver("NOTHERE", DetectsNothing);
    // NOTHERE already has 16, so this driver gets 17.
    ASSERT_EQ(InstallUserDriver("BGI256", DetectsModeTwo), 17);
    int16_t driver = Detect, mode = 0;
    // NOTHERE is asked and declines, so its file is never needed; BGI256 then answers with mode 2
    // and wins over the standard driver that would otherwise be detected.
    InitGraph(driver, mode, DriverDir);
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(driver, 17);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(pc.Video().Mode().colors, 256);
  }
  {
    TestPc pc;
    pc.RegisterImages();
    InstallUserDriver("NOTHERE", DetectsNothing);
    // The only installed driver declines here, so detection falls back to the standard drivers.
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, DriverDir);
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(driver, VGA);
  }
}

}  // namespace
}  // namespace bgitest
