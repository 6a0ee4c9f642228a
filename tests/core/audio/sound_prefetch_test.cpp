// Sounds decoded ahead on the prefetch's worker: the decode that then asks for the same file
// the same way takes the result once while the file is the one decoded, any other decodes
// afresh, a file that cannot be decoded is reported as a decode of its own reports it, what
// is held stays within its budget, and an end or a release stops the decode running and
// drops what is left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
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
    SetSoundPrefetchStopHook(nullptr);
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

  // A 16-bit WAV file under the program folder (a short one by default); its path in the
  // engine's spelling.
  std::string PutWav(const std::string& name, std::vector<std::uint8_t> pcm = {0x10, 0x20, 0x30, 0x40, 0xF0, 0xE0,
                                                                               0x00, 0x7F}) {
    const std::vector<std::uint8_t> wav = audio_test::MakeWav(1, 22050, 16, pcm);
    Put("sound/" + name, std::string(wav.begin(), wav.end()));
    return SoundPath(name);
  }
  std::string SoundPath(const std::string& name) const { return platform::NativeToEngine(Game() + "/sound/" + name); }
  void Remove(const std::string& name) { std::filesystem::remove(Game() + "/sound/" + name); }
};

const std::string kVoice = std::string(VOSTREL_SOURCE_DIR) + "/content/voice/mi_0001.ogg";  // the opening's voice

void ExpectSameDecode(const DecodedSound& taken, const DecodedSound& own) {
  EXPECT_EQ(taken.n, own.n);
  EXPECT_EQ(std::memcmp(&taken.format, &own.format, sizeof own.format), 0);
  if (own.bytes.size() <= 4096)
    EXPECT_EQ(taken.bytes, own.bytes);
  else
    EXPECT_TRUE(taken.bytes == own.bytes);  // not printed: megabytes
  EXPECT_EQ(taken.log, own.log);
}

TEST_F(SoundPrefetchTest, TheSameDecodeTakesThePrefetchedResultOnceWithItsBytesAndFormat) {
  struct Case {
    std::string path;
    float gain;
  };
  const std::string source = VOSTREL_SOURCE_DIR;
  std::vector<Case> cases = {
      {kVoice, 2.0f},                                 // the opening's voice, louder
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

  // The result is taken once; the next decode is the caller's own again.
  const std::string path = PutWav("twice.wav");
  const DecodedSound own = Decode(path, 1.0f);
  Prefetch(path, 1.0f);
  const std::size_t taken = PrefetchedSoundsTaken();
  ExpectSameDecode(Decode(path, 1.0f), own);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken + 1);
  ExpectSameDecode(Decode(path, 1.0f), own);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken + 1);
}

TEST_F(SoundPrefetchTest, AnotherGainALimitOrASizeQueryDecodesAfresh) {
  const std::string path = PutWav("kept.wav");
  const DecodedSound own = Decode(path, 1.0f);
  const DecodedSound louder = Decode(path, 2.0f);
  const DecodedSound cut = Decode(path, 1.0f, 4);
  ASSERT_NE(louder.bytes, own.bytes);
  ASSERT_EQ(cut.n, 4u);
  Prefetch(path, 1.0f);
  const std::size_t taken = PrefetchedSoundsTaken();
  ExpectSameDecode(Decode(path, 2.0f), louder);
  ExpectSameDecode(Decode(path, 1.0f, 4), cut);
  PCMWAVEFORMAT format{};
  EXPECT_EQ(DecodeSoundFile(path.c_str(), &format, nullptr, 0, 1.0f), own.n);
  std::vector<std::uint8_t> block(64);
  void* into = block.data();
  EXPECT_EQ(DecodeSoundFile(path.c_str(), &format, &into, 0, 1.0f), own.n);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + own.n), own.bytes);
  EXPECT_EQ(PrefetchedSoundCount(), 1u);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken);
  // The same decode still finds it.
  ExpectSameDecode(Decode(path, 1.0f), own);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken + 1);
}

// A play takes the decode only while its path names the file decoded: a file removed, written
// over, replaced or put in the place of another kind of file is decoded as it is now, with the
// lines of a decode of its own.
TEST_F(SoundPrefetchTest, APlayAfterItsFileChangedDecodesTheFileAsItIsNow) {
  const std::vector<std::uint8_t> other = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  struct Case {
    const char* what;
    bool damagedFirst;
    std::function<void(const std::string& name)> change;
    const char* expectedLog;  // a part of what the decode of the changed file logs
  };
  const Case cases[] = {
      {"removed", false, [this](const std::string& name) { Remove(name); }, "is not found."},
      {"written over with garbage", false,
       [this](const std::string& name) { Put("sound/" + name, "RIFF????WAVEjunkjunkjunkjunk"); },
       "WAV Error"},
      {"a FIFO in its place", false,
       [this](const std::string& name) {
         Remove(name);
         ASSERT_EQ(mkfifo((Game() + "/sound/" + name).c_str(), 0600), 0);
       },
       "not a regular file"},
      // The same size and another sound, renamed over it.
      {"replaced", false,
       [this, &other](const std::string& name) {
         PutWav("new.wav", other);
         std::filesystem::rename(Game() + "/sound/new.wav", Game() + "/sound/" + name);
       },
       ""},
      {"mended", true, [this, &other](const std::string& name) { PutWav(name, other); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("changing_") + std::to_string(&c - cases) + ".wav";
    const std::string path = c.damagedFirst ? SoundPath(name) : PutWav(name);
    if (c.damagedFirst) Put("sound/" + name, "RIFF????WAVEjunk");
    const DecodedSound before = Decode(path, 1.0f);
    Prefetch(path, 1.0f);
    ASSERT_EQ(PrefetchedSoundCount(), 1u);
    const std::size_t taken = PrefetchedSoundsTaken();
    c.change(name);
    const DecodedSound changed = Decode(path, 1.0f);
    EXPECT_EQ(PrefetchedSoundsTaken(), taken);
    EXPECT_EQ(PrefetchedSoundCount(), 0u);
    ExpectSameDecode(changed, Decode(path, 1.0f));  // the changed file's own decode
    EXPECT_NE(changed.log.find(c.expectedLog), std::string::npos) << changed.log;
    if (*c.expectedLog) {
      EXPECT_EQ(changed.n, 0u);
    } else {
      EXPECT_EQ(changed.log, "");
      EXPECT_EQ(changed.bytes, other);
      EXPECT_NE(changed.bytes, before.bytes);
    }
  }
}

// An entry of a mounted archive is the same file for as long as no loose file of the name
// comes before it.
TEST_F(SoundPrefetchTest, AnArchiveEntryIsTakenUntilALooseFileOfItsNameComesBeforeIt) {
  const std::vector<std::uint8_t> packed_pcm = {0x11, 0x22, 0x33, 0x44};
  const std::vector<std::uint8_t> wav = audio_test::MakeWav(1, 22050, 16, packed_pcm);
  Put("data.pak", ArchiveBytes({Folder("sound", {File("packed.wav", std::string(wav.begin(), wav.end()))})}));
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  const std::string path = SoundPath("packed.wav");
  const DecodedSound own = Decode(path, 1.0f);
  ASSERT_EQ(own.bytes, packed_pcm);
  Prefetch(path, 1.0f);
  const std::size_t taken = PrefetchedSoundsTaken();
  ExpectSameDecode(Decode(path, 1.0f), own);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken + 1);

  Prefetch(path, 1.0f);
  PutWav("packed.wav");  // the loose file is what a load reads now
  const DecodedSound loose = Decode(path, 1.0f);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken + 1);
  ExpectSameDecode(loose, Decode(path, 1.0f));
  EXPECT_NE(loose.bytes, own.bytes);
}

// What is held stays within the budget: a file larger than what is left of it is not decoded
// ahead, and its play decodes it as always.
TEST_F(SoundPrefetchTest, SoundsPastTheBudgetAreNotHeldAndPlayFromADecodeOfTheirOwn) {
  const std::string large = PutWav("large.wav", std::vector<std::uint8_t>(kSoundPrefetchBudget, 0x21));
  const DecodedSound large_own = Decode(large, 1.0f);
  Prefetch(large, 1.0f);
  EXPECT_EQ(PrefetchedSoundCount(), 0u);
  EXPECT_EQ(PrefetchedSoundBytes(), 0u);
  ExpectSameDecode(Decode(large, 1.0f), large_own);

  // Three of two fifths of the budget each: the third passes what the first two leave.
  std::vector<std::string> paths;
  std::vector<DecodedSound> owns;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(PutWav("part" + std::to_string(i) + ".wav",
                           std::vector<std::uint8_t>(kSoundPrefetchBudget / 5 * 2, static_cast<std::uint8_t>(i + 1))));
    owns.push_back(Decode(paths.back(), 1.0f));
  }
  const std::size_t taken = PrefetchedSoundsTaken();
  for (const std::string& path : paths) ASSERT_TRUE(PrefetchSound(path, 1.0f));
  WaitForSoundPrefetch();
  EXPECT_EQ(PrefetchedSoundCount(), 2u);
  EXPECT_EQ(PrefetchedSoundBytes(), owns[0].n + owns[1].n);
  EXPECT_LE(PrefetchedSoundBytes(), kSoundPrefetchBudget);
  for (int i = 2; i >= 0; --i) ExpectSameDecode(Decode(paths[i], 1.0f), owns[i]);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken + 2);
  EXPECT_EQ(PrefetchedSoundBytes(), 0u);
}

// A bounded decode gives what the decode of its own gives while it stays within its bound;
// one whose PCM would pass it, or whose stop says so, ends with nothing handed out, a
// compressed one at the block where it was told to stop.
TEST_F(SoundPrefetchTest, ADecodeWithinBoundsEndsWhereItsPCMWouldPassThemOrItsStopSaysSo) {
  struct Case {
    std::string path;
    float gain;
    bool inBlocks;  // decoded block by block (a WAV file's samples are one copy)
  };
  const Case cases[] = {
      {kVoice, 2.0f, true},
      {audio_test::Fixture("tone_mono22k.mp3"), 1.0f, true},
      {PutWav("bounded.wav", std::vector<std::uint8_t>(4000, 0x30)), 2.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const DecodedSound own = Decode(c.path, c.gain);
    ASSERT_GT(own.n, 0u);
    auto within = [&](DWORD max_bytes, std::function<bool()> stop, DecodedSound* d) {
      SoundDecodeBounds bounds{max_bytes, std::move(stop)};
      void* data = nullptr;
      const bool kept = DecodeSoundFileWithin(c.path.c_str(), &d->format, &data, &d->n, c.gain, bounds);
      if (data) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        d->bytes.assign(p, p + d->n);
        LocalFree(data);
      }
      return kept;
    };
    // A file is held to the bound too: a WAV file's header counts.
    const auto file_bytes = static_cast<DWORD>(std::filesystem::file_size(*platform::DiskPathFor(c.path)));
    const DWORD room = std::max(own.n, file_bytes);
    int asked = 0;
    DecodedSound exact;
    EXPECT_TRUE(within(room, [&] { return ++asked, false; }, &exact));
    EXPECT_EQ(exact.n, own.n);
    EXPECT_EQ(exact.bytes, own.bytes);
    EXPECT_EQ(std::memcmp(&exact.format, &own.format, sizeof own.format), 0);
    DecodedSound over;
    EXPECT_FALSE(within(own.n - 1, nullptr, &over));
    EXPECT_EQ(over.n, 0u);
    EXPECT_TRUE(over.bytes.empty());
    if (!c.inBlocks) continue;
    // Told to stop at its second block, of the many it takes.
    ASSERT_GT(asked, 2);
    int stopped_at = 0;
    DecodedSound stopped;
    EXPECT_FALSE(within(room, [&] { return ++stopped_at == 2; }, &stopped));
    EXPECT_EQ(stopped_at, 2);
    EXPECT_TRUE(stopped.bytes.empty());
  }
}

// An end or a release while the worker decodes stops the decode at its next block: neither
// waits for the rest of the file, and nothing of it is kept.
TEST_F(SoundPrefetchTest, AnEndOrAReleaseDuringADecodeStopsItAtItsNextBlock) {
  const DecodedSound own = Decode(kVoice, 2.0f);
  // A whole decode asks whether to stop before each of its many blocks.
  int blocks = 0;
  SetSoundPrefetchStopHook([&blocks](const std::atomic<bool>&) { ++blocks; });
  Prefetch(kVoice, 2.0f);
  ASSERT_GT(blocks, 2);
  ExpectSameDecode(Decode(kVoice, 2.0f), own);

  for (const bool release : {false, true}) {
    SCOPED_TRACE(release ? "a release" : "an end");
    RestartSoundPrefetch();
    int asked = 0;
    std::promise<void> decoding;
    // The first block waits until the prefetch is told to stop.
    SetSoundPrefetchStopHook([&](const std::atomic<bool>& stop) {
      if (++asked == 1) {
        decoding.set_value();
        stop.wait(false);
      }
    });
    ASSERT_TRUE(PrefetchSound(kVoice, 2.0f));
    ASSERT_EQ(decoding.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
    if (release) {
      ReleaseSoundPrefetch();
      WaitForSoundPrefetch();  // the worker drops what it stopped
    } else {
      EndSoundPrefetch();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PrefetchedSoundCount(), 0u);
    EXPECT_EQ(PrefetchedSoundBytes(), 0u);
    EXPECT_FALSE(PrefetchSound(kVoice, 2.0f));
    const std::size_t taken = PrefetchedSoundsTaken();
    ExpectSameDecode(Decode(kVoice, 2.0f), own);
    EXPECT_EQ(PrefetchedSoundsTaken(), taken);
    EndSoundPrefetch();
    SetSoundPrefetchStopHook(nullptr);
  }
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
  const std::string& voice = kVoice;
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
