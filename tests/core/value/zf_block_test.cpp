#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/value/zf_block.h"
#include "core/value/zstream.h"
#include "platform/local_memory.h"

namespace {

std::string Compress(const std::string& data, int level) {
  DWORD size = 0;
  void* block = CompressBlock(data.data(), level, static_cast<DWORD>(data.size()), &size);
  if (!block) return "<null>";
  std::string out(static_cast<const char*>(block), size);
  LocalFree(block);
  return out;
}

// The unpacked bytes, or "<null>" with the size output checked to be 0.
std::string Uncompress(const std::string& block) {
  DWORD size = 1234;
  void* data = UncompressBlock(block.data(), &size, static_cast<DWORD>(block.size()));
  if (!data) {
    EXPECT_EQ(size, 0u);
    return "<null>";
  }
  std::string out(static_cast<const char*>(data), size);
  LocalFree(data);
  return out;
}

std::uint32_t Field(const std::string& block, int offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, block.data() + offset, 4);
  return v;
}

std::string Sample(std::size_t n, unsigned seed, bool noisy) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = noisy ? static_cast<char>(rng()) : static_cast<char>('a' + (i * 7 % 13));
  return s;
}

TEST(ZfBlock, RoundTripsAtEveryLevelAndSize) {
  for (const std::string& data : {std::string(), std::string("x"), Sample(1000, 1, false), Sample(100000, 2, true),
                                  std::string(1 << 20, '\0'), Sample(70000, 3, false)}) {
    for (int level : {-1, 0, 1, 6, 9}) {
      const std::string block = Compress(data, level);
      ASSERT_NE(block, "<null>");
      EXPECT_EQ(block.substr(0, 4), std::string("ZF\x01\x00", 4));
      EXPECT_EQ(Field(block, 4), data.size());
      EXPECT_EQ(Field(block, 8) + kZfHeaderSize, block.size());
      EXPECT_EQ(Uncompress(block), data) << "size " << data.size() << " level " << level;
    }
  }
  // Nothing packs to an empty final block of a couple of bytes.
  EXPECT_LE(Compress("", -1).size(), kZfHeaderSize + 2);
}

TEST(ZfBlock, DamagedBlocksFailWithoutReadingOrAllocatingPastTheirData) {
  const std::string good = Compress(Sample(5000, 4, false), 6);
  auto withField = [&](int offset, std::uint32_t value) {
    std::string b = good;
    std::memcpy(b.data() + offset, &value, 4);
    return b;
  };
  std::string garbage = good;
  std::memset(garbage.data() + kZfHeaderSize, 0xFF, 8);
  const std::string cases[] = {
      good.substr(0, 11),                             // shorter than the header
      good.substr(0, good.size() - 1),                // packed size past the data
      withField(8, 0xFFFFFFF0u),                      // absurd packed size
      withField(4, 0xFFFFFFF0u),                      // unpacked size beyond what the data can hold
      withField(4, Field(good, 4) + 1),               // stream ends before the stated size
      withField(4, Field(good, 4) - 1),               // stream longer than the stated size
      withField(8, Field(good, 8) / 2),               // stream cut short
      garbage,                                        // not a deflate stream
  };
  for (const std::string& block : cases) EXPECT_EQ(Uncompress(block), "<null>");
  EXPECT_EQ(UncompressBlock(nullptr, nullptr, 100), nullptr);
  // The magic and version are not checked when reading: stored blocks never relied on them.
  std::string relabelled = good;
  relabelled[0] = 'Q';
  EXPECT_EQ(Uncompress(relabelled), Sample(5000, 4, false));
}

TEST(ZStream, WriteOrReadBeforeBeginFails) {
  ZStream z;
  char buf[4];
  EXPECT_EQ(z.Write("ab", 2), -1);
  EXPECT_STREQ(z.message(), "Call deflate/inflate first.");
  EXPECT_EQ(z.Read(buf, sizeof buf), -1);
  EXPECT_EQ(z.Run(Z_FINISH), Z_FINISH);
}

TEST(ZStream, KeepsInputUntilOutputIsDrained) {
  // 100 KiB of text deflated, then fed whole into an inflater with 64 KiB of output room.
  const std::string original = Sample(300000, 5, false);
  const std::string packed = Compress(original, 9).substr(kZfHeaderSize);
  ZStream z(65536);
  ASSERT_EQ(z.BeginInflate(), Z_OK);
  std::string out;
  std::vector<char> buf(10000);
  const std::size_t piece = 40000;
  for (std::size_t pos = 0; pos < packed.size(); pos += piece) {
    const auto n = static_cast<std::uint32_t>(std::min(piece, packed.size() - pos));
    int result = z.Write(packed.data() + pos, n);
    EXPECT_TRUE(result == Z_OK || result == Z_BUF_ERROR || result == Z_STREAM_END) << result;
    for (int got; (got = z.Read(buf.data(), static_cast<std::uint32_t>(buf.size()))) > 0;) out.append(buf.data(), got);
  }
  z.Run(Z_FINISH);
  for (int got; (got = z.Read(buf.data(), static_cast<std::uint32_t>(buf.size()))) > 0;) out.append(buf.data(), got);
  EXPECT_TRUE(z.finished());
  EXPECT_EQ(out, original);
}

TEST(ZStream, FullOutputBufferReportsBufErrorAndLosesNoInput) {
  const std::string original = Sample(200000, 6, false);
  const std::string packed = Compress(original, 1).substr(kZfHeaderSize);
  ZStream z(1024);
  ASSERT_EQ(z.BeginInflate(), Z_OK);
  EXPECT_EQ(z.Write(packed.data(), static_cast<std::uint32_t>(packed.size())), Z_BUF_ERROR);
  // A second write before draining queues behind what is kept.
  EXPECT_EQ(z.Write("", 0), Z_BUF_ERROR);
  std::string out;
  char buf[777];
  for (int got; (got = z.Read(buf, sizeof buf)) > 0;) out.append(buf, got);
  EXPECT_EQ(out, original);
  EXPECT_TRUE(z.finished());
}

}  // namespace
