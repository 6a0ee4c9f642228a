// Sounds from public test suites decoded through the engine's file path. The formats and
// lengths were read from the files by a separate tool; a WAV file the sound device cannot
// play is refused with a log line naming why. MPEG lengths are those of the decoder used
// here, checked against the other tool's within an encoder delay and padding.
#include <cstdlib>
#include <cstring>

#include "core/audio/sound_decode.h"
#include "core/files/files_fixture.h"
#include "corpus.h"
#include "platform/local_memory.h"

namespace {

struct SoundCase {
  const char* file;
  WORD channels;
  DWORD rate;
  WORD bits;
  DWORD bytes;          // decoded PCM bytes
  DWORD slack;          // bytes the length may differ by (MPEG encoder delay and padding)
  const char* refusal;  // part of the log line of a refused file, or null
};

const SoundCase kSounds[] = {
    {"mutagen_silence-2s-PCM-16000-08-ID3v23.wav", 2, 16000, 8, 64000, 0, nullptr},
    {"pygame_boom.wav", 1, 11025, 8, 12432, 0, nullptr},
    {"pygame_car_door.wav", 1, 11025, 8, 3735, 0, nullptr},
    {"pygame_house_lo.wav", 1, 11025, 8, 78331, 0, nullptr},
    {"pygame_punch.wav", 1, 11025, 8, 4041, 0, nullptr},
    {"pygame_whiff.wav", 1, 11025, 8, 5791, 0, nullptr},
    {"scipy_test-8000Hz-le-2ch-1byteu.wav", 2, 8000, 8, 1600, 0, nullptr},
    {"pygame_secosmic_lo.wav", 0, 0, 0, 0, 0, "format not playable (tag 2, 1 channels, 4 bits)"},
    {"scipy_test-1234Hz-le-1ch-10S-20bit-extra.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 1 channels, 20 bits)"},
    {"scipy_test-44100Hz-2ch-32bit-float-be.wav", 0, 0, 0, 0, 0, "big-endian WAVE file"},
    {"scipy_test-44100Hz-2ch-32bit-float-le.wav", 0, 0, 0, 0, 0, "format not playable (tag 3, 2 channels, 32 bits)"},
    {"scipy_test-44100Hz-be-1ch-4bytes.wav", 0, 0, 0, 0, 0, "big-endian WAVE file"},
    {"scipy_test-44100Hz-le-1ch-4bytes-early-eof-no-data.wav", 0, 0, 0, 0, 0, "no data chunk"},
    {"scipy_test-44100Hz-le-1ch-4bytes-early-eof.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 1 channels, 32 bits)"},
    {"scipy_test-44100Hz-le-1ch-4bytes-incomplete-chunk.wav", 0, 0, 0, 0, 0, "no format chunk"},
    {"scipy_test-44100Hz-le-1ch-4bytes-rf64.wav", 0, 0, 0, 0, 0, "not a RIFF WAVE file"},
    {"scipy_test-44100Hz-le-1ch-4bytes.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 1 channels, 32 bits)"},
    {"scipy_test-48000Hz-2ch-64bit-float-le-wavex.wav", 0, 0, 0, 0, 0, "format not playable (tag 3, 2 channels, 64 bits)"},
    {"scipy_test-8000Hz-be-3ch-5S-24bit.wav", 0, 0, 0, 0, 0, "big-endian WAVE file"},
    {"scipy_test-8000Hz-le-1ch-1byte-ulaw.wav", 0, 0, 0, 0, 0, "format not playable (tag 7, 1 channels, 8 bits)"},
    {"scipy_test-8000Hz-le-3ch-5S-24bit-inconsistent.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 3 channels, 24 bits)"},
    {"scipy_test-8000Hz-le-3ch-5S-24bit-rf64.wav", 0, 0, 0, 0, 0, "not a RIFF WAVE file"},
    {"scipy_test-8000Hz-le-3ch-5S-24bit.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 3 channels, 24 bits)"},
    {"scipy_test-8000Hz-le-3ch-5S-36bit.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 3 channels, 36 bits)"},
    {"scipy_test-8000Hz-le-3ch-5S-45bit.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 3 channels, 45 bits)"},
    {"scipy_test-8000Hz-le-3ch-5S-53bit.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 3 channels, 53 bits)"},
    {"scipy_test-8000Hz-le-3ch-5S-64bit.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 3 channels, 64 bits)"},
    {"scipy_test-8000Hz-le-4ch-9S-12bit.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 4 channels, 12 bits)"},
    {"scipy_test-8000Hz-le-5ch-9S-5bit.wav", 0, 0, 0, 0, 0, "format not playable (tag 1, 5 channels, 5 bits)"},
    {"mutagen_empty.ogg", 2, 44100, 16, 162496 * 4, 0, nullptr},
    {"mutagen_multipage-setup.ogg", 2, 44100, 16, 182080 * 4, 0, nullptr},
    {"pygame_house_lo.ogg", 1, 11025, 16, 78331 * 2, 0, nullptr},
    {"mutagen_97-unknown-23-update.mp3", 2, 44100, 16, 166125 * 4, 2304 * 4, nullptr},
    // The other tool reads the trailing ID3v2 tag as frames; this is the audio of
    // mutagen_silence-44-s-v1.mp3 with the tags after it.
    {"mutagen_audacious-trailing-id32-id31.mp3", 2, 44100, 16, 166125 * 4, 2304 * 4, nullptr},
    {"mutagen_bad-xing.mp3", 2, 44100, 16, 5733 * 4, 2304 * 4, nullptr},
    {"mutagen_id3v1v2-combined.mp3", 2, 44100, 16, 5733 * 4, 2304 * 4, nullptr},
    {"mutagen_id3v22-test.mp3", 2, 44100, 16, 5733 * 4, 2304 * 4, nullptr},
    {"mutagen_lame.mp3", 2, 44100, 16, 4586 * 4, 2304 * 4, nullptr},
    // 1728 samples in all, which the encoder's delay and padding take up whole.
    {"mutagen_lame397v9short.mp3", 0, 0, 0, 0, 0, "dslib:ACM Error"},
    {"mutagen_no-tags.mp3", 2, 44100, 16, 4586 * 4, 2304 * 4, nullptr},
    {"mutagen_silence-44-s-mpeg2.mp3", 2, 24000, 16, 90432 * 4, 2304 * 4, nullptr},
    {"mutagen_silence-44-s-mpeg25.mp3", 2, 12000, 16, 46080 * 4, 2304 * 4, nullptr},
    {"mutagen_silence-44-s-v1.mp3", 2, 44100, 16, 166125 * 4, 2304 * 4, nullptr},
    {"mutagen_vbri.mp3", 2, 44100, 16, 19580 * 4, 2304 * 4, nullptr},
    {"mutagen_xing.mp3", 2, 44100, 16, 90493 * 4, 2304 * 4, nullptr},
    {"pygame_house_lo.mp3", 1, 11025, 16, 80141 * 2, 2304 * 2, nullptr},
    {"mutagen_emptyfile.mp3", 0, 0, 0, 0, 0, "dslib:WAV Error"},
    {"mutagen_too-short.mp3", 0, 0, 0, 0, 0, "dslib:ACM Error"},
};

}  // namespace

using SoundCorpus = FilesFixture;

TEST_F(SoundCorpus, EachSoundDecodesToItsFormatAndLengthOrIsRefused) {
  SKIP_WITHOUT_CORPUS("sounds");
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.file);
    const std::string path = CorpusPath(std::string("sounds/") + c.file);
    const std::size_t logged = LogText().size();
    PCMWAVEFORMAT format{};
    void* data = nullptr;
    const DWORD n = DecodeSoundFile(path.c_str(), &format, &data, 0, 1.0f);
    const std::string log = LogText().substr(logged);
    PCMWAVEFORMAT sized{};
    const DWORD size_only = DecodeSoundFile(path.c_str(), &sized, nullptr, 0, 1.0f);
    if (data) LocalFree(data);
    if (c.refusal) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(size_only, 0u);
      EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
      continue;
    }
    EXPECT_EQ(log, "");
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, c.channels);
    EXPECT_EQ(format.nSamplesPerSec, c.rate);
    EXPECT_EQ(format.wBitsPerSample, c.bits);
    EXPECT_EQ(format.nBlockAlign, c.channels * c.bits / 8);
    EXPECT_LE(static_cast<DWORD>(std::abs(static_cast<long>(n) - static_cast<long>(c.bytes))), c.slack)
        << n << " bytes";
    EXPECT_EQ(n % format.nBlockAlign, 0u);
    // The size-only query the music thread makes gives the same size and format.
    EXPECT_EQ(size_only, n);
    EXPECT_EQ(std::memcmp(&sized, &format, sizeof format), 0);
  }
}
