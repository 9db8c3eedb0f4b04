// Which OpenGL renderer names are rasterisers on the CPU.
#include <gtest/gtest.h>

#include "platform/host/window/SoftwareRendering.h"

namespace {

TEST(SoftwareRenderingTest, MesasAndWindowsCpuRasterisersAreSoftware) {
  const struct {
    const char* glRenderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SWR (LLVM 12.0.0, 256 bits)", true},
      {"GDI Generic", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Mesa Intel(R) HD Graphics)", false},
      {"SWRX 9000", false},  // "swr" only as a word of its own
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(window::IsSoftwareGlRenderer(c.glRenderer), c.software) << c.glRenderer;
}

}  // namespace
