// Sounds decoded ahead on the prefetch's worker: the decode that then asks for the same file
// the same way takes the result once, any other decodes afresh, a file that cannot be
// decoded is reported as a decode of its own reports it, and an end drops what is left.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/audio/audio_test_support.h"
#include "core/audio/sound_decode.h"
#include "core/audio/sound_prefetch.h"
#include "core/files/files_fixture.h"
#include "corpus.h"
#include "platform/files/disk_path.h"
#include "platform/local_memory.h"

namespace {

struct DecodedSound {
  DWORD n = 0;
  PCMWAVEFORMAT format{};
  std::vector<std::uint8_t> bytes;
  std::string log;  // what the decode logged
};

class SoundPrefetchTest : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    RestartSoundPrefetch();
  }
  void TearDown() override {
    EndSoundPrefetch();
    FilesFixture::TearDown();
  }

  DecodedSound Decode(const std::string& path, float gain, DWORD limit = 0) {
    DecodedSound d;
    const std::size_t logged = LogText().size();
    void* data = nullptr;
    d.n = DecodeSoundFile(path.c_str(), &d.format, &data, limit, gain);
    d.log = LogText().substr(logged);
    if (data) {
      const auto* p = static_cast<const std::uint8_t*>(data);
      d.bytes.assign(p, p + d.n);
      LocalFree(data);
    }
    return d;
  }

  // Asks for the file and lets the worker decode it; the worker itself logs nothing.
  void Prefetch(const std::string& path, float gain) {
    const std::size_t logged = LogText().size();
    ASSERT_TRUE(PrefetchSound(path, gain));
    WaitForSoundPrefetch();
    EXPECT_EQ(LogText().substr(logged), "");
  }

  // A short 16-bit WAV file under the program folder; its path in the engine's spelling.
  std::string PutWav(const std::string& name) {
    const std::vector<std::uint8_t> pcm = {0x10, 0x20, 0x30, 0x40, 0xF0, 0xE0, 0x00, 0x7F};
    const std::vector<std::uint8_t> wav = audio_test::MakeWav(1, 22050, 16, pcm);
    Put("sound/" + name, std::string(wav.begin(), wav.end()));
    return platform::NativeToEngine(Game() + "/sound/" + name);
  }
  void Remove(const std::string& name) { std::filesystem::remove(Game() + "/sound/" + name); }
};

void ExpectSameDecode(const DecodedSound& taken, const DecodedSound& own) {
  EXPECT_EQ(taken.n, own.n);
  EXPECT_EQ(std::memcmp(&taken.format, &own.format, sizeof own.format), 0);
  EXPECT_EQ(taken.bytes, own.bytes);
  EXPECT_EQ(taken.log, own.log);
}

TEST_F(SoundPrefetchTest, TheSameDecodeTakesThePrefetchedResultOnceWithItsBytesAndFormat) {
  struct Case {
    std::string path;
    float gain;
  };
  const std::string source = VOSTREL_SOURCE_DIR;
  std::vector<Case> cases = {
      {source + "/content/voice/mi_0001.ogg", 2.0f},  // the opening's voice, louder
      {source + "/content/sound/chime.ogg", 1.0f},    // and its chime
      {audio_test::Fixture("tone_mono22k.mp3"), 2.0f},
  };
  if (std::filesystem::exists(CorpusPath("sounds/pygame_punch.wav")))
    cases.push_back({CorpusPath("sounds/pygame_punch.wav"), 2.0f});  // 8-bit samples
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const DecodedSound own = Decode(c.path, c.gain);
    ASSERT_GT(own.n, 0u);
    Prefetch(c.path, c.gain);
    EXPECT_EQ(PrefetchedSoundCount(), 1u);
    ExpectSameDecode(Decode(c.path, c.gain), own);
    EXPECT_EQ(PrefetchedSoundCount(), 0u);
  }

  // The result is the worker's: the file may go once it is decoded; the next decode is the
  // caller's own again.
  const std::string path = PutWav("gone.wav");
  const DecodedSound own = Decode(path, 1.0f);
  Prefetch(path, 1.0f);
  Remove("gone.wav");
  ExpectSameDecode(Decode(path, 1.0f), own);
  const DecodedSound again = Decode(path, 1.0f);
  EXPECT_EQ(again.n, 0u);
  EXPECT_NE(again.log.find("is not found."), std::string::npos) << again.log;
}

TEST_F(SoundPrefetchTest, AnotherGainALimitOrASizeQueryDecodesAfresh) {
  const std::string path = PutWav("kept.wav");
  const DecodedSound own = Decode(path, 1.0f);
  Prefetch(path, 1.0f);
  Remove("kept.wav");  // a decode of its own now fails
  EXPECT_EQ(Decode(path, 2.0f).n, 0u);
  EXPECT_EQ(Decode(path, 1.0f, 4).n, 0u);
  PCMWAVEFORMAT format{};
  EXPECT_EQ(DecodeSoundFile(path.c_str(), &format, nullptr, 0, 1.0f), 0u);
  std::vector<std::uint8_t> block(64);
  void* into = block.data();
  EXPECT_EQ(DecodeSoundFile(path.c_str(), &format, &into, 0, 1.0f), 0u);
  EXPECT_EQ(PrefetchedSoundCount(), 1u);
  // The same decode still finds it.
  ExpectSameDecode(Decode(path, 1.0f), own);
}

TEST_F(SoundPrefetchTest, AFileThatCannotBeDecodedFailsWithTheLinesOfADecodeOfItsOwn) {
  Put("sound/damaged.wav", "RIFF????WAVEjunkjunkjunk");
  const std::vector<std::uint8_t> unplayable = audio_test::MakeWav(3, 8000, 24, std::vector<std::uint8_t>(18, 1));
  Put("sound/unplayable.wav", std::string(unplayable.begin(), unplayable.end()));
  std::vector<std::string> paths;
  for (const char* name : {"missing.wav", "damaged.wav", "unplayable.wav"})
    paths.push_back(platform::NativeToEngine(Game() + "/sound/" + name));
  if (std::filesystem::exists(CorpusPath("sounds/scipy_test-44100Hz-be-1ch-4bytes.wav")))
    paths.push_back(CorpusPath("sounds/scipy_test-44100Hz-be-1ch-4bytes.wav"));
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const DecodedSound own = Decode(path, 1.0f);
    EXPECT_EQ(own.n, 0u);
    EXPECT_NE(own.log, "");
    Prefetch(path, 1.0f);
    const DecodedSound taken = Decode(path, 1.0f);
    ExpectSameDecode(taken, own);
    EXPECT_TRUE(taken.bytes.empty());
    EXPECT_EQ(PrefetchedSoundCount(), 0u);
  }
}

TEST_F(SoundPrefetchTest, AnEndWhileTheWorkerDecodesDropsWhatIsLeftAndRefusesMore) {
  const std::string voice = std::string(VOSTREL_SOURCE_DIR) + "/content/voice/mi_0001.ogg";
  const DecodedSound own = Decode(voice, 2.0f);
  ASSERT_GT(own.n, 0u);
  // As many as may be asked for, of the longest sound at hand: as the prefetch ends, the
  // first is being decoded or done and the others are queued.
  const float gains[] = {2.0f, 1.0f, 0.5f, 0.25f, 1.5f, 3.0f, 0.75f, 4.0f};
  static_assert(std::size(gains) == kMaxPrefetchedSounds);
  for (float gain : gains) EXPECT_TRUE(PrefetchSound(voice, gain));
  EXPECT_FALSE(PrefetchSound(voice, 5.0f));  // a few files at most
  EXPECT_FALSE(PrefetchSound(voice, 2.0f));  // asked for already
  EndSoundPrefetch();
  EXPECT_EQ(PrefetchedSoundCount(), 0u);
  EXPECT_FALSE(PrefetchSound(voice, 2.0f));
  ExpectSameDecode(Decode(voice, 2.0f), own);
}

}  // namespace
