/*
 * Mixes small PCM buffers and compares the output sample by sample, then checks how buffers and
 * device answer calls they must refuse. Make creates a buffer and fills it through a lock, Play
 * starts it, and Render pulls frames from the mixer of a device opened with the manual output
 * kind. The expected values count on positions moving only by the frames a test renders, so the
 * order and size of the Render calls matter. Output is interleaved left and right 16-bit samples,
 * and a 44100 Hz source advances one frame per output frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/sound_mixer.h"
#include "platform/result_codes.h"

namespace {

using platform::SoundBuffer;

class SoundMixerTest : public ::testing::Test {
 protected:
  // A failed Open is fatal here, so gtest skips the test body rather than run it on a device that
  // is not open.
  void SetUp() override {
    device = std::make_unique<platform::SoundDevice>(platform::SoundOutputKind::kManual);
    ASSERT_EQ(device->Open(), DS_OK);
  }

  // Derives the byte rate and frame size from the other arguments: 2 channels at 44100 Hz and 16
  // bits give 4 bytes a frame and 176400 bytes a second. The default flags allow volume, pan and
  // frequency changes; a test of missing controls passes its own.
  std::shared_ptr<SoundBuffer> Make(int channels, int rate, int bits, const std::vector<std::uint8_t>& bytes,
                                    DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY) {
    PCMWAVEFORMAT f{WAVE_FORMAT_PCM, static_cast<WORD>(channels), static_cast<DWORD>(rate),
                    static_cast<DWORD>(rate * channels * bits / 8), static_cast<WORD>(channels * bits / 8),
                    static_cast<WORD>(bits)};
    DSBUFFERDESC d;
    d.dwFlags = flags;
    d.dwBufferBytes = static_cast<DWORD>(bytes.size());
    d.lpwfxFormat = &f;
    std::shared_ptr<SoundBuffer> b;
    EXPECT_EQ(device->CreateSoundBuffer(d, &b), DS_OK);
    if (!b) return nullptr;
    void* p1;
    void* p2;
    DWORD n1, n2;
    // With the entire-buffer flag the zero size is ignored. Starting at offset 0 the ring does not
    // wrap, so the first region holds all the bytes and one memcpy fills the buffer.
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(p1, bytes.data(), n1);
    b->Unlock(p1, n1, p2, n2);
    return b;
  }

  // A frame is two samples, so Render(5) returns ten values.
  std::vector<std::int16_t> Render(int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    device->mixer().Render(out.data(), frames);
    return out;
  }

  // Copies raw bytes in host order and knows nothing of channels, so mono tests use it too: four
  // values are two stereo frames or four mono ones.
  static std::vector<std::uint8_t> Stereo16(std::initializer_list<std::int16_t> samples) {
    std::vector<std::uint8_t> b(samples.size() * 2);
    std::memcpy(b.data(), samples.begin(), b.size());
    return b;
  }

  std::unique_ptr<platform::SoundDevice> device;
};

TEST_F(SoundMixerTest, FullRateStereoAtFullVolumeIsCopiedExactlyAndOneShotStopsAtItsEnd) {
  auto b = Make(2, 44100, 16, Stereo16({100, -100, 2000, -2000, 32767, -32768}));
  b->Play(0, 0, 0);
  auto out = Render(5);
  EXPECT_EQ(out, (std::vector<std::int16_t>{100, -100, 2000, -2000, 32767, -32768, 0, 0, 0, 0}));
  // Nonzero starting values show that the zeros checked below were written by the calls.
  DWORD status = 1, play = 99;
  b->GetStatus(&status);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(play, 0u);  // a finished one-shot buffer starts again from the top
}

TEST_F(SoundMixerTest, LoopingWrapsAndStopKeepsThePosition) {
  auto b = Make(2, 44100, 16, Stereo16({1, 1, 2, 2, 3, 3}));
  b->Play(0, 0, DSBPLAY_LOOPING);
  // Three frames fill the first three outputs, the fourth is frame 0 again, and the position is
  // left at frame 1.
  auto out = Render(4);
  EXPECT_EQ(out, (std::vector<std::int16_t>{1, 1, 2, 2, 3, 3, 1, 1}));
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  b->Stop();
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 4u);  // frame 1 of 3, in bytes
  EXPECT_EQ(Render(1), (std::vector<std::int16_t>{0, 0}));
  // Without the looping flag playback resumes at frame 1, gives the two frames that remain and
  // then silence.
  b->Play(0, 0, 0);
  EXPECT_EQ(Render(3), (std::vector<std::int16_t>{2, 2, 3, 3, 0, 0}));
}

TEST_F(SoundMixerTest, MonoEightBitAndHalfRateSourcesAreConvertedAndInterpolated) {
  // 8-bit: 128 is silence, each step is 256 in 16-bit terms; mono goes to both sides.
  auto b = Make(1, 44100, 8, {128, 129, 127, 255});
  b->Play(0, 0, 0);
  EXPECT_EQ(Render(4), (std::vector<std::int16_t>{0, 0, 256, 256, -256, -256, 32512, 32512}));
  // 22050 Hz: every source frame spans two output frames, the second one halfway.
  auto h = Make(1, 22050, 16, Stereo16({0, 1000}));
  h->Play(0, 0, 0);
  // The position moves by half a frame: 0, 0.5, 1, 1.5. At 1.5 there is no following frame to
  // blend with, so the last sample is held at 1000.
  EXPECT_EQ(Render(4), (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 1000, 1000}));
}

TEST_F(SoundMixerTest, VolumePanAndFrequencyShapeTheMix) {
  auto b = Make(2, 44100, 16, Stereo16({10000, 10000, 10000, 10000}));
  // Volume and pan are in hundredths of a decibel, a gain of 10^(value/2000). In the last row the
  // left side gets -6 dB (0.5012) and the right -12 dB (0.2512), because a negative pan lowers the
  // right side on top of the volume.
  struct Case {
    LONG volume, pan;
    std::int16_t left, right;
  } cases[] = {
      {0, 0, 10000, 10000},
      {-10000, 0, 0, 0},             // the bottom of the scale is silence
      {-2000, 0, 1000, 1000},        // -20 dB = a tenth
      {0, 2000, 1000, 10000},        // panned right: the left side is lowered
      {0, -10000, 10000, 0},         // full left
      {-600, -600, 5012, 2512},      // both add up on the right
  };
  for (const auto& c : cases) {
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    // Stop keeps the position, so each case must rewind to start at frame 0.
    b->SetCurrentPosition(0);
    b->Play(0, 0, 0);
    auto out = Render(1);
    EXPECT_NEAR(out[0], c.left, 1) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], c.right, 1) << c.volume << " " << c.pan;
    b->Stop();
  }
  // Twice the frequency skips every other frame.
  auto f = Make(1, 44100, 16, Stereo16({1, 2, 3, 4}));
  ASSERT_EQ(f->SetFrequency(88200), DS_OK);
  f->Play(0, 0, 0);
  EXPECT_EQ(Render(3), (std::vector<std::int16_t>{1, 1, 3, 3, 0, 0}));
}

TEST_F(SoundMixerTest, VoicesAddUpAndClip) {
  auto a = Make(1, 44100, 16, Stereo16({30000, -30000}));
  auto b = Make(1, 44100, 16, Stereo16({30000, -30000}));
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  // The sum of 60000 is limited to 32767; wrapped to 16 bits it would come out as -5536.
  EXPECT_EQ(Render(2), (std::vector<std::int16_t>{32767, 32767, -32768, -32768}));
}

TEST_F(SoundMixerTest, LockGivesTheRingInTwoRegions) {
  auto b = Make(2, 44100, 16, std::vector<std::uint8_t>(64));
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // From offset 48 only 16 bytes remain before the end of the 64-byte ring, so the other 16 come
  // from its start.
  ASSERT_EQ(b->Lock(48, 32, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 16u);
  EXPECT_EQ(n2, 16u);
  EXPECT_EQ(b->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);  // one lock at a time
  // The lock must be released first, or the next calls would be refused for the held lock and not
  // for their offset and size.
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  EXPECT_EQ(b->Lock(64, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 65, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->Lock(0, 64, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 64u);
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(p2, nullptr);
  b->Unlock(p1, n1, p2, n2);
}

TEST_F(SoundMixerTest, ALockedRegionPlaysSilenceUntilItIsUnlocked) {
  auto b = Make(2, 44100, 16, Stereo16({1, 1, 2, 2, 3, 3, 4, 4}));
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);  // frame 3, then frame 0
  b->Play(0, 0, DSBPLAY_LOOPING);
  // The position moves on through locked frames: frames 0 and 3 are silent, the loop wraps to the
  // silent frame 0, and five frames leave it at frame 1.
  EXPECT_EQ(Render(5), (std::vector<std::int16_t>{0, 0, 2, 2, 3, 3, 0, 0, 0, 0}));
  b->Unlock(p1, n1, p2, n2);
  EXPECT_EQ(Render(4), (std::vector<std::int16_t>{2, 2, 3, 3, 4, 4, 1, 1}));
}

TEST_F(SoundMixerTest, DeviceRefusesFormatsAndSizesItCannotPlay) {
  // Format errors and size errors have different codes. The last two rows have a playable format
  // but a bad size: 2 bytes is less than one 4-byte frame, and the other is one past the maximum.
  struct Case {
    PCMWAVEFORMAT f;
    DWORD bytes;
    HRESULT want;
  } cases[] = {
      {{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16}, 64, DS_OK},
      {{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8}, 4, DS_OK},
      {{WAVE_FORMAT_PCM, 3, 44100, 264600, 6, 16}, 64, DSERR_BADFORMAT},
      {{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 24}, 64, DSERR_BADFORMAT},
      {{WAVE_FORMAT_PCM, 2, 44100, 0, 0, 16}, 64, DSERR_BADFORMAT},
      {{WAVE_FORMAT_PCM, 2, 50, 200, 4, 16}, 64, DSERR_BADFORMAT},
      {{WAVE_FORMAT_MPEGLAYER3, 2, 44100, 16000, 1, 0}, 64, DSERR_BADFORMAT},
      {{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16}, 2, DSERR_INVALIDPARAM},
      {{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16}, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
  };
  for (const auto& c : cases) {
    DSBUFFERDESC d;
    d.dwFlags = DSBCAPS_CTRLVOLUME;
    d.dwBufferBytes = c.bytes;
    d.lpwfxFormat = &c.f;
    std::shared_ptr<SoundBuffer> b;
    EXPECT_EQ(device->CreateSoundBuffer(d, &b), c.want) << c.f.nChannels << "ch " << c.f.wBitsPerSample << "bit";
    // The buffer pointer is filled only when creation succeeds.
    EXPECT_EQ(b != nullptr, c.want == DS_OK);
  }
}

TEST_F(SoundMixerTest, ControlsTheBufferWasNotMadeWithAreRefused) {
  // Only volume control is requested, so the pan and frequency calls fail for the missing control
  // although their values are ordinary. The volume calls fail for their values, one step outside
  // each end of -10000 to 0.
  auto b = Make(2, 44100, 16, std::vector<std::uint8_t>(16), DSBCAPS_CTRLVOLUME);
  EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
}

}  // namespace
