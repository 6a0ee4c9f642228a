// The music window on a sound device whose mixer the test renders: the streaming thread polls
// every millisecond, and the test waits for its passes and listens to what it streamed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "core/audio/audio_test_support.h"
#include "core/audio/music.h"
#include "core/audio/music_state.h"

namespace audio_test {

class MusicFixture : public SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    Music().poll_ms = 1;
    PrepareMusicWindow();
    ASSERT_TRUE(CreateMusicWindow());
  }
  void TearDown() override {
    DestroyMusicWindow();
    Music().poll_ms = 100;
    MusicVolumeCap = 10000;
    SoundDeviceTest::TearDown();
  }

  // What the window's kind needs before it is made (its settings).
  virtual void PrepareMusicWindow() {}

  // Waits until the streaming thread has made `n` more passes (or has ended).
  void WaitPasses(int n) {
    auto until = Music().passes.load() + static_cast<std::uint64_t>(n);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Music().passes < until && Music().thread.joinable()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "streaming thread stalled";
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  // Renders like the audio thread, giving the streaming thread a full pass after each 32 KiB.
  std::vector<std::int16_t> Listen(int frames) {
    std::vector<std::int16_t> all;
    while (frames > 0) {
      int n = std::min(frames, 8192);
      auto chunk = Render(n);
      all.insert(all.end(), chunk.begin(), chunk.end());
      frames -= n;
      WaitPasses(2);
    }
    return all;
  }

  // Index of the first frame that differs from `expect`, or -1.
  static int FirstMismatch(const std::vector<std::int16_t>& out, int from, int count,
                           const std::function<std::int16_t(int)>& expect) {
    for (int k = 0; k < count; ++k) {
      std::int16_t want = expect(k);
      if (out[2 * (from + k)] != want || out[2 * (from + k) + 1] != static_cast<std::int16_t>(-want)) return from + k;
    }
    return -1;
  }
};

}  // namespace audio_test
