/*
 * Drives the sound device and its sounds on an output that plays only when the test asks for it.
 * Time has two halves here: Render consumes sample frames and so moves a playing buffer towards
 * its end, while Advance moves the message clock and runs the timers behind clean-ups and fades. A
 * test that expects a one-shot sound to vanish needs both, first the frames and then the timer.
 * Outcomes are read from the device's list of sounds, the reference counts, the volume held by the
 * buffer itself and the log text.
 */
#include <gtest/gtest.h>

#include "core/audio/direct_sound.h"
#include "core/audio/ds_sound.h"
#include "core/audio/sound_driver_info.h"
#include "platform/result_codes.h"
#include "core/audio/audio_test_support.h"

namespace {

using audio_test::SoundDeviceTest;

// Two 16-bit channels make 4 bytes a frame, and 44100 frames a second make 176400 bytes, so a
// sound of 44100 frames lasts exactly one second.
const PCMWAVEFORMAT kStereo{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16};

class DirectSoundTest : public SoundDeviceTest {
 protected:
  // A sound of `frames` stereo frames of a constant sample.
  DSSound* Make(int frames, std::int16_t level = 1000, DWORD flags = DSBCAPS_CTRLVOLUME) {
    auto bytes = audio_test::StereoFrames(frames, [&](int) { return level; });
    DSSound* s = nullptr;
    EXPECT_EQ(g_directSound->CreateBuffer(&s, flags, &kStereo, bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
    return s;
  }
  // Asks the buffer, not the sound's own volume field, so a test can tell a requested volume from
  // the one applied. The start value 1 lies outside DirectSound's range of -10000 to 0, so a read
  // that fails cannot pass for a real volume.
  static LONG BufferVolume(DSSound* s) {
    LONG v = 1;
    s->buffer->GetVolume(&v);
    return v;
  }
  static std::size_t SoundCount() { return g_directSound->sounds.size(); }
};

TEST_F(DirectSoundTest, DeviceRecordsItsDriverAndSoundsJoinTheListWithRisingIndices) {
  ASSERT_EQ(SoundDriverList.size(), 1u);
  EXPECT_EQ(SoundDriverList[0].name, "Manual Mixer Output");
  DSSound* a = Make(4);
  DSSound* b = Make(4);
  EXPECT_EQ(a->references, 1);
  EXPECT_EQ(a->index, 0);
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(b->CleanupTimerId(), 9001u);
  EXPECT_EQ(SoundCount(), 2u);
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(SoundCount(), 1u);
  // Destroy takes the sound off the list but leaves the object to its holder, hence the separate
  // delete; the last Release above needs none.
  a->Destroy();
  delete a;
  EXPECT_EQ(SoundCount(), 0u);
  EXPECT_EQ(Make(4)->index, 2);  // indices are never reused
}

TEST_F(DirectSoundTest, FindSoundMatchesNamesExactlyAndReturnsTheOlder) {
  DSSound* a = Make(4);
  DSSound* b = Make(4);
  Make(4);  // no name: never matches
  a->SetName("se001");
  b->SetName("se001");
  EXPECT_EQ(g_directSound->FindSound("se001"), a);
  EXPECT_EQ(g_directSound->FindSound("SE001"), nullptr);
  a->SetName(nullptr);
  EXPECT_EQ(g_directSound->FindSound("se001"), b);
  EXPECT_EQ(g_directSound->FindSound(nullptr), nullptr);
}

TEST_F(DirectSoundTest, VolumeIsTheLeastOfSoundAppliedMasterAndDeviceMaster) {
  DSSound* s = Make(4);
  EXPECT_EQ(s->SetVolume(-300), S_OK);
  EXPECT_EQ(BufferVolume(s), -300);
  s->buffer->SetVolume(-5);  // a write the sound does not know of
  EXPECT_EQ(s->SetVolume(-300), 0);
  EXPECT_EQ(BufferVolume(s), -5);  // the same volume again leaves the buffer alone

  // The lowest value wins: -10000 is below the sound's own -300. The sound keeps its -300, which
  // comes back once the master is 0 again.
  g_directSound->SetMasterVolume(-10000);
  EXPECT_EQ(BufferVolume(s), -10000);
  DSSound* late = Make(4);  // made while the master is down: starts at the master
  EXPECT_EQ(BufferVolume(late), -10000);
  late->SetVolume(-100);
  EXPECT_EQ(BufferVolume(late), -10000);
  g_directSound->SetMasterVolume(-1000);
  EXPECT_EQ(BufferVolume(s), -1000);
  EXPECT_EQ(BufferVolume(late), -1000);
  g_directSound->SetMasterVolume(0);
  EXPECT_EQ(BufferVolume(s), -300);
  EXPECT_EQ(BufferVolume(late), -100);

  // The master already applied to every sound: nothing is written, but it is stored.
  s->buffer->SetVolume(-7);
  g_directSound->SetMasterVolume(0);
  EXPECT_EQ(BufferVolume(s), -7);
  // Changes only the stored master; the sounds still have 0 applied. The next call therefore finds
  // no buffer to write, yet must bring the field back from -50 to 0.
  g_directSound->master = -50;
  g_directSound->SetMasterVolume(0);
  EXPECT_EQ(g_directSound->master, 0);
}

TEST_F(DirectSoundTest, OneShotSoundsFreeThemselvesOnTheirTimerOnceStopped) {
  DSSound* deleted = Make(44100);
  DSSound* released = Make(44100);
  released->AddRef();  // someone else still holds it
  deleted->PlayAndDelete();
  released->PlayAndRelease();
  // The clean-up timers fall due here, but no frame has been rendered, so both buffers still count
  // as playing and the timers must wait for a later round.
  Advance(1000);
  EXPECT_EQ(SoundCount(), 2u);  // still playing
  Render(44100);
  Advance(1000);
  ASSERT_EQ(SoundCount(), 1u);
  EXPECT_EQ(g_directSound->sounds.front(), released);
  EXPECT_EQ(released->references, 1);
  Advance(1000);
  EXPECT_EQ(released->references, 1);  // the timer released its reference once and ended
  released->Release();
  EXPECT_EQ(SoundCount(), 0u);
}

TEST_F(DirectSoundTest, AOneShotSoundThatCannotStartIsFreedAtOnce) {
  DSSound* s = Make(4);
  s->buffer.reset();  // a sound whose buffer is gone cannot start
  s->PlayAndDelete();
  EXPECT_EQ(SoundCount(), 0u);
  EXPECT_NE(LogText().find("DSSound::PlayAndDelete: DSERR_INVALIDCALL\r\n"), std::string::npos) << LogText();
  DSSound* r = Make(4);
  r->AddRef();
  // With two references and no buffer, the failed start drops one and leaves the other to the
  // test.
  r->buffer.reset();
  r->PlayAndRelease();
  EXPECT_EQ(r->references, 1);  // one reference dropped, no timer set
  Advance(1000);
  EXPECT_EQ(r->references, 1);
  r->Release();
  EXPECT_EQ(SoundCount(), 0u);
}

TEST_F(DirectSoundTest, FadeMovesInHundredStepsAndAFadedOneShotIsStillFreed) {
  DSSound* s = Make(100000);
  s->SetVolume(-1000);
  // The step is (-3050 + 1000) / 100 = -20.5, cut to -20, and the period is 1000 / 100 = 10 ms.
  // After 99 steps the volume is -2980; a plain hundredth step would give -3000, so the last one
  // has to set the target itself.
  s->FadeVolume(-3050, 1000);
  EXPECT_EQ(s->fade_step, -20);
  s->PlayAndDelete();
  for (int i = 0; i < 50; ++i) Advance(10);
  EXPECT_EQ(s->volume, -1000 - 20 * 50);
  EXPECT_EQ(BufferVolume(s), -2000);
  for (int i = 0; i < 49; ++i) Advance(10);
  EXPECT_EQ(s->volume, -1000 - 20 * 99);
  Advance(10);
  EXPECT_EQ(s->volume, -3050);  // the last step lands on the target
  EXPECT_EQ(BufferVolume(s), -3050);
  Render(100000);
  Advance(1000);
  EXPECT_EQ(SoundCount(), 0u);  // the one-shot clean-up outlived the fade
}

TEST_F(DirectSoundTest, AFadeSmallerThanItsStepsJumpsAtTheEnd) {
  DSSound* s = Make(4);
  s->FadeVolume(-50, 50);  // step 0, period 0
  // Each call moves the clock by 1 ms and yields one tick even though the period is 0, so the
  // hundredth call makes the jump.
  for (int i = 0; i < 99; ++i) Advance(1);
  EXPECT_EQ(s->volume, 0);
  Advance(1);
  EXPECT_EQ(s->volume, -50);
  EXPECT_EQ(BufferVolume(s), -50);
  Advance(1);
  EXPECT_EQ(s->volume, -50);  // the fade timer has ended
}

TEST_F(DirectSoundTest, LengthAndRemainingTime) {
  DSSound* s = Make(44100);  // one second
  double t = -1;
  EXPECT_EQ(s->GetLength(&t), S_OK);
  EXPECT_DOUBLE_EQ(t, 1.0);
  EXPECT_EQ(s->GetRemainingTime(&t), S_OK);
  EXPECT_DOUBLE_EQ(t, 1.0);  // stopped: the whole length
  s->buffer->Play(0, 0, 0);
  // A quarter of the 44100 frames is played, which leaves 0.75 seconds.
  Render(11025);
  EXPECT_EQ(s->GetRemainingTime(&t), S_OK);
  EXPECT_DOUBLE_EQ(t, 0.75);
  s->buffer->Play(0, 0, DSBPLAY_LOOPING);
  // A looping sound has no remaining time. Starting from -1 shows that the failing call still
  // writes 0.
  t = -1;
  EXPECT_EQ(s->GetRemainingTime(&t), MakeHResult(0x80000000u));
  EXPECT_EQ(t, 0.0);
  DWORD play = 7;
  s->GetCurrentPosition(&play);
  EXPECT_EQ(play, 11025u * 4);
  s->Destroy();
  EXPECT_EQ(s->GetLength(&t), DSERR_INVALIDCALL);
  EXPECT_EQ(t, 0.0);
  delete s;
}

TEST_F(DirectSoundTest, PlayedSoundsAreMixedAtTheirVolume) {
  DSSound* s = Make(8, 10000);
  // -2000 hundredths of a decibel is -20 dB, a tenth of the amplitude: 10000 becomes 1000, give or
  // take one for rounding.
  s->SetVolume(-2000);
  s->buffer->Play(0, 0, 0);
  auto out = Render(2);
  EXPECT_NEAR(out[0], 1000, 1);
  EXPECT_NEAR(out[1], -1000, 1);
}

TEST_F(DirectSoundTest, DestroyAllSoundsEmptiesTheListWhateverTheCounts) {
  DSSound* a = Make(4);
  a->AddRef();
  a->AddRef();
  Make(4)->PlayAndDelete();
  g_directSound->DestroyAllSounds();
  EXPECT_EQ(SoundCount(), 0u);
  Advance(1000);  // the clean-up timer went with its sound
}

TEST_F(DirectSoundTest, CreateBufferRejectsAnUnplayableFormat) {
  PCMWAVEFORMAT bad{WAVE_FORMAT_PCM, 6, 44100, 0, 12, 16};
  // A non-null start value proves that the failed call clears the pointer.
  DSSound* s = reinterpret_cast<DSSound*>(1);
  EXPECT_EQ(g_directSound->CreateBuffer(&s, DSBCAPS_CTRLVOLUME, &bad, nullptr, 64), DSERR_BADFORMAT);
  EXPECT_NE(LogText().find("DirectSound::CreateBuffer: DSERR_BADFORMAT\r\n"), std::string::npos) << LogText();
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(SoundCount(), 0u);
}

TEST_F(DirectSoundTest, WithoutAnAudioDeviceTheSilentOutputIsUsed) {
  platform::SetSoundOutputMode(platform::SoundOutputMode::kSilent);
  ASSERT_EQ(DirectSound::Create(), S_OK);
  EXPECT_EQ(SoundDriverList.at(0).name, "Silent Output");
  EXPECT_NE(LogText().find("Sound Driver Name: Silent Output\r\nDriver File Name: silent\r\nDriver Version: "),
            std::string::npos)
      << LogText();
}

TEST_F(DirectSoundTest, CreateWaveBufferLogsAFileThatGivesNothing) {
  // The header is valid but the data chunk is empty, so there is nothing to fill a buffer with.
  std::string path = PutBytes("sound/empty.wav", audio_test::MakeWav(2, 44100, 16, {}));
  DSSound* s = nullptr;
  EXPECT_EQ(g_directSound->CreateWaveBuffer(path.c_str(), &s, DSBCAPS_CTRLVOLUME, 0, 1.0f), E_FAIL);
  EXPECT_EQ(s, nullptr);
  EXPECT_NE(LogText().find("DirectSound::CreateWaveBuffer: E_FAIL \"" + path + "\"\r\n"), std::string::npos)
      << LogText();
  std::string ok = PutBytes("sound/ok.wav", audio_test::MakeWav(2, 44100, 16, std::vector<std::uint8_t>(64, 1)));
  // The file holds 64 bytes of samples and the limit is 256; the buffer takes the size of the
  // limit, not of the data.
  ASSERT_EQ(g_directSound->CreateWaveBuffer(ok.c_str(), &s, DSBCAPS_CTRLVOLUME, 256, 1.0f), S_OK);
  DSBCAPS caps;
  s->buffer->GetCaps(&caps);
  EXPECT_EQ(caps.dwBufferBytes, 256u);  // the limit, zero-padded
}

}  // namespace
