// Comparing a rendered frame with a small golden PNG beside the test (exact, as the software
// renderer is deterministic). VOSTREL_UPDATE_GOLDEN=1 rewrites the golden image instead; a
// differing frame is written to the build folder for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/png_file.h"

inline void ExpectGoldenImage(const std::vector<std::uint32_t>& pixels, int width, int height,
                              const std::string& folder, const std::string& name) {
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height);
  const std::string file = std::string(VOSTREL_SOURCE_DIR) + "/" + folder + "/" + name;
  if (const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN"); update && *update == '1') {
    ASSERT_TRUE(platform::WritePngFile(file, width, height, pixels.data()));
    return;
  }
  int w = 0, h = 0;
  std::vector<std::uint32_t> golden;
  ASSERT_TRUE(platform::ReadPngFile(file, &w, &h, &golden)) << file;
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  int differing = 0;
  for (std::size_t i = 0; i < golden.size(); ++i) differing += golden[i] != pixels[i];
  const std::string actual = std::string(VOSTREL_BINARY_DIR) + "/golden-actual-" + name;
  if (differing) platform::WritePngFile(actual, width, height, pixels.data());
  EXPECT_EQ(differing, 0) << name << " differs; this run's picture: " << actual;
}
