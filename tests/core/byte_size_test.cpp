/*
 * Checks the text made from a byte count: plain bytes below 1024, whole kilobytes below a
 * megabyte, then two decimals, with fractions cut off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/byte_size.h"

namespace {

TEST(ByteSize, CountsBelowAKilobyteThenWholeKilobytesThenTwoDecimals) {
  // 64-bit constants, since 5 * G would overflow a 32-bit int.
  constexpr std::int64_t K = 1024, G = K * K * K;
  // INT64_MAX is one byte short of 8 EB, so cutting gives 7.99 where rounding would give 8.00.
  struct Case {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0byte"},
      {-5, "-5byte"},
      {1023, "1023byte"},
      {1024, "1KB"},
      {1536, "1KB"},           // one division: whole kilobytes, truncated
      {K * K - 1, "1023KB"},
      {K * K, "1.00MB"},
      {1610612736, "1.50GB"},  // 1.5 GB
      {5 * G + 1, "5.00GB"},
      {5 * G + 1023 * K * K, "5.99GB"},  // hundredths truncated, not rounded
      {INT64_MAX, "7.99EB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(ByteSize, TwoSizesInOneLineKeepTheirOwnTexts) {
  const std::string line = FormatByteSize(2048) + "(free: " + FormatByteSize(1024LL * 1024 * 3) + ")";
  EXPECT_EQ(line, "2KB(free: 3.00MB)");
}

}  // namespace
