// The stream ring user-pointer draws send their vertices through, grown ahead of need between
// frames.
#include <cstdint>
#include <vector>

#include "gpu_test_fixture.h"
#include "platform/gpu/gl_stream_ring.h"

namespace {

using StreamRingGrowth = GpuTest;

// Grown ahead a doubling at a time, up to the size asked and never past its own, the ring then
// takes a put of up to half of that into the same buffer (a frame that needs it makes no new
// one), and the buffer holds what was put.
TEST_F(StreamRingGrowth, GrowsAheadADoublingAtATimeAndThenTakesLargePutsInPlace) {
  platform::gpu::StreamRing ring;
  ASSERT_TRUE(ring.Create(GL_ARRAY_BUFFER, std::size_t{8} << 20));
  if (!ring.Persistent()) {
    ring.Destroy();
    GTEST_SKIP() << "the context maps no buffer persistently";
  }
  EXPECT_EQ(ring.LiveSize(), std::size_t{128} << 10);
  int doublings = 0;
  while (ring.GrowToward(std::size_t{1} << 20)) ++doublings;
  EXPECT_EQ(doublings, 3);
  EXPECT_EQ(ring.LiveSize(), std::size_t{1} << 20);

  const GLuint buffer = ring.Buffer();
  std::vector<std::uint8_t> bytes(std::size_t{400} << 10);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const std::size_t at = ring.Put(bytes.data(), bytes.size(), 28);
  EXPECT_EQ(ring.Buffer(), buffer) << "a put of less than half the ring made a new buffer";
  std::vector<std::uint8_t> held(bytes.size());
  glBindBuffer(GL_ARRAY_BUFFER, ring.Buffer());
  glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(held.size()), held.data());
  EXPECT_EQ(held, bytes);
  ring.Destroy();

  // Asked for more than its size, a ring stops at its size.
  platform::gpu::StreamRing small;
  ASSERT_TRUE(small.Create(GL_ARRAY_BUFFER, std::size_t{256} << 10));
  while (small.GrowToward(std::size_t{1} << 20)) {
  }
  EXPECT_EQ(small.LiveSize(), std::size_t{256} << 10);
  small.Destroy();
}

}  // namespace
