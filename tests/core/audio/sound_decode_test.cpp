/*
 * Checks the decoding of WAV, Ogg Vorbis and MPEG data into PCM, together with the memory-file
 * callbacks and the error texts. Most tests build or load a file as bytes and run it through
 * Decode, which gathers the returned size, format, block and new log text, or through HeaderOnly,
 * which passes no data pointer and so asks for the size alone. Riff and Fmt assemble WAV files
 * chunk by chunk for layouts that a plain header cannot express. Tests of DecodeSoundFile first
 * write the bytes to disk, because that path does its own reading. Blocks handed out by the
 * decoder belong to the caller and are released with LocalFree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/audio/sound_decode.h"
#include "core/audio/sound_memory_file.h"
#include "core/audio/audio_test_support.h"
#include "core/files/files_fixture.h"
#include "platform/files/disk_path.h"
#include "platform/local_memory.h"

namespace {

using audio_test::Fixture;
using audio_test::MakeWav;
using audio_test::ReadBytes;

// The returned size and the copied bytes can differ: for Ogg and MPEG a limit beyond the sound
// gives a block larger than n.
struct Decoded {
  DWORD n = 0;
  PCMWAVEFORMAT format{};
  std::vector<std::uint8_t> bytes;  // the whole block handed out
  std::string log;
};

class SoundDecodeTest : public FilesFixture {
 protected:
  // Decodes with a fresh block (`block_size` bytes of it kept for inspection).
  Decoded Decode(const std::vector<std::uint8_t>& file, DWORD limit, float gain = 1.0f, DWORD block_size = 0) {
    Decoded d;
    void* data = nullptr;
    // The log grows through the whole test, so its length before the call marks where this call's
    // text begins.
    std::size_t logged = LogText().size();
    d.n = DecodeSoundData(file.data(), static_cast<DWORD>(file.size()), "test.snd", &d.format, &data, limit, gain);
    d.log = LogText().substr(logged);
    // A refused file leaves the pointer null, and bytes then stays empty, which the refusal tests
    // check.
    if (data) {
      auto* p = static_cast<std::uint8_t*>(data);
      // A block_size must not exceed the block really allocated. Callers pass the same number as
      // the limit, since the block has the limit's size; with 0, the n returned bytes are copied.
      d.bytes.assign(p, p + (block_size ? block_size : d.n));
      LocalFree(data);
    }
    return d;
  }
};

// The null data pointer turns the call into a size query: nothing is allocated, so there is
// nothing to free. The format may be null as well.
DWORD HeaderOnly(const std::vector<std::uint8_t>& file, PCMWAVEFORMAT* format = nullptr) {
  return DecodeSoundData(file.data(), static_cast<DWORD>(file.size()), "test.snd", format, nullptr, 0, 1.0f);
}

// Samples are copied in the machine's own byte order, which matches WAV on little-endian Windows:
// 1 becomes 01 00 and -1 becomes FF FF.
std::vector<std::uint8_t> Pcm16(std::initializer_list<std::int16_t> s) {
  std::vector<std::uint8_t> b(s.size() * 2);
  std::memcpy(b.data(), s.begin(), b.size());
  return b;
}

TEST_F(SoundDecodeTest, WavHeaderFieldsAndSamplesAreTakenAsTheyStand) {
  auto wav = MakeWav(2, 22050, 16, Pcm16({1, -1, 300, -300}));
  Decoded d = Decode(wav, 0);
  EXPECT_EQ(d.n, 8u);
  EXPECT_EQ(d.bytes, Pcm16({1, -1, 300, -300}));
  EXPECT_EQ(d.format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(d.format.nChannels, 2);
  EXPECT_EQ(d.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(d.format.nBlockAlign, 4);
  EXPECT_EQ(d.format.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(d.format.wBitsPerSample, 16);

  // Header only: the data size at offset 40, even beyond what was loaded.
  std::vector<std::uint8_t> header(wav.begin(), wav.begin() + 44);
  // The size field is little-endian, so 00 00 10 with the remaining zero reads 0x100000. Only 44
  // bytes are passed, which shows that a size query reports the field without needing the samples.
  header[40] = 0x00;
  header[41] = 0x00;
  header[42] = 0x10;  // claims 1 MiB
  EXPECT_EQ(HeaderOnly(header), 0x100000u);
}

// For WAV the returned size follows the limit even when the samples run out: limit 8 on four bytes
// returns 8. Ogg and MPEG return the decoded size instead.
TEST_F(SoundDecodeTest, WavLimitCutsAndPadsWithZeros) {
  auto wav = MakeWav(1, 8000, 8, {10, 20, 30, 40});
  Decoded longer = Decode(wav, 8);
  EXPECT_EQ(longer.n, 8u);
  EXPECT_EQ(longer.bytes, (std::vector<std::uint8_t>{10, 20, 30, 40, 0, 0, 0, 0}));
  Decoded shorter = Decode(wav, 2);
  EXPECT_EQ(shorter.bytes, (std::vector<std::uint8_t>{10, 20}));
}

TEST_F(SoundDecodeTest, WavASizeBeyondTheFileIsCutToTheFile) {
  auto wav = MakeWav(1, 8000, 8, {1, 2, 3});
  // FF FF FF 7F reads 0x7FFFFFFF, the largest signed 32-bit value. When samples are wanted, the
  // size is cut to the three bytes present, unlike in the size query above.
  wav[40] = 0xFF;
  wav[41] = 0xFF;
  wav[42] = 0xFF;
  wav[43] = 0x7F;
  Decoded d = Decode(wav, 0);
  EXPECT_EQ(d.n, 3u);
  EXPECT_EQ(d.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  // Shorter than a header: nothing to play.
  EXPECT_EQ(Decode(std::vector<std::uint8_t>(wav.begin(), wav.begin() + 30), 0).n, 0u);
  // An empty vector may hand over a null pointer with size 0, and this must give 0 as well.
  EXPECT_EQ(Decode({}, 0).n, 0u);
}

TEST_F(SoundDecodeTest, OggDecodesWholeOrUpToALimitInABlockOfTheLimitsSize) {
  auto ogg = ReadBytes(Fixture("tone_mono22k.ogg"));
  ASSERT_FALSE(ogg.empty());
  PCMWAVEFORMAT header_format{};
  DWORD whole_size = HeaderOnly(ogg, &header_format);
  EXPECT_EQ(header_format.nChannels, 1);
  EXPECT_EQ(header_format.nSamplesPerSec, 22050u);
  EXPECT_EQ(header_format.wBitsPerSample, 16);
  EXPECT_EQ(header_format.nBlockAlign, 2);
  EXPECT_EQ(header_format.nAvgBytesPerSec, 44100u);
  // The integer division comes first: 22050 / 4 is 5512 samples, so 11024 bytes.
  EXPECT_EQ(whole_size, 22050u / 4 * 2);  // a quarter second

  Decoded d = Decode(ogg, 0);
  EXPECT_EQ(d.n, whole_size);
  // A right size alone would also fit a block of zeros, so samples well above quiet are counted.
  int loud = 0;
  for (std::size_t i = 0; i + 1 < d.bytes.size(); i += 2) {
    std::int16_t s;
    std::memcpy(&s, &d.bytes[i], 2);
    if (std::abs(s) > 8000) ++loud;
  }
  EXPECT_GT(loud, 1000);  // the tone is there, not silence

  Decoded cut = Decode(ogg, 4000, 1.0f, 4000);
  EXPECT_EQ(cut.n, 4000u);
  // The block holds 20000 bytes but n stays 11024; the other 8976 bytes must be zero.
  Decoded padded = Decode(ogg, 20000, 1.0f, 20000);
  EXPECT_EQ(padded.n, whole_size);
  EXPECT_EQ(std::vector<std::uint8_t>(padded.bytes.begin(), padded.bytes.begin() + whole_size), d.bytes);
  EXPECT_TRUE(std::all_of(padded.bytes.begin() + whole_size, padded.bytes.end(), [](auto b) { return b == 0; }));
}

TEST_F(SoundDecodeTest, OggDamagedStreamsLogTheirErrorAndGiveNothing) {
  auto ogg = ReadBytes(Fixture("tone_mono22k.ogg"));
  auto damaged = ogg;
  damaged[30] ^= 0xFF;  // inside the identification header
  Decoded d = Decode(damaged, 0);
  EXPECT_EQ(d.n, 0u);
  EXPECT_TRUE(d.bytes.empty());
  EXPECT_NE(d.log.find("dslib:Ogg/Vorbis Error(test.snd): "), std::string::npos) << d.log;

  // The first Ogg page, with the identification header, takes 58 bytes. Sixty bytes therefore keep
  // that header whole but lose the comment and setup headers that Vorbis needs before any audio.
  Decoded truncated = Decode(std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 60), 0);
  EXPECT_EQ(truncated.n, 0u);
  EXPECT_NE(truncated.log.find("dslib:Ogg/Vorbis Error"), std::string::npos);
}

TEST_F(SoundDecodeTest, TheFirstBytesDecideNotTheName) {
  auto ogg = ReadBytes(Fixture("tone_mono22k.ogg"));
  DWORD plain = Decode(ogg, 0).n;
  // An ID3v2 tag of 20 bytes (10 + synch-safe 10) before the Ogg stream.
  std::vector<std::uint8_t> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
  // The tag's size field leaves out its own 10-byte header, so 10 + 10 gives 20 bytes, and the Ogg
  // stream must start right there.
  tagged.resize(20, 0);
  tagged.insert(tagged.end(), ogg.begin(), ogg.end());
  EXPECT_EQ(Decode(tagged, 0).n, plain);
  // Ogg data in a file named ".wav".
  Put("sound/looks.wav", std::string(ogg.begin(), ogg.end()));
  PCMWAVEFORMAT f{};
  void* data = nullptr;
  // The name ends in ".wav" but the content is Ogg; getting the same size as the plain stream
  // shows that the content chose the decoder.
  EXPECT_EQ(DecodeSoundFile("sound\\looks.wav", &f, &data, 0, 1.0f), plain);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  LocalFree(data);
}

TEST_F(SoundDecodeTest, MpegFramesDecodeToSixteenBitPcmAndAnId3v1TagIsLeftOut) {
  auto mp3 = ReadBytes(Fixture("tone_mono22k.mp3"));
  ASSERT_FALSE(mp3.empty());
  Decoded d = Decode(mp3, 0);
  EXPECT_EQ(d.format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(d.format.nChannels, 1);
  EXPECT_EQ(d.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(d.format.wBitsPerSample, 16);
  // MPEG audio comes in whole frames with encoder delay and padding, so the length is held to a
  // range: at least 11024 bytes and below 22050.
  EXPECT_GE(d.n, 22050u / 4 * 2);  // a quarter second and the codec's padding
  EXPECT_LT(d.n, 22050u / 2 * 2);

  auto tagged = mp3;
  // An ID3v1 tag is the last 128 bytes of a file and starts with "TAG". The 0xFF filling resembles
  // the start of a frame sync, so a tag passed on as audio could disturb the decoder.
  std::vector<std::uint8_t> v1(128, 0xFF);
  std::memcpy(v1.data(), "TAG", 3);
  tagged.insert(tagged.end(), v1.begin(), v1.end());
  EXPECT_EQ(Decode(tagged, 0).n, d.n);

  // A limit beyond the decoded data: the block still holds the limit, zero at the end.
  Decoded padded = Decode(mp3, d.n + 1000, 1.0f, d.n + 1000);
  EXPECT_EQ(padded.n, d.n);
  EXPECT_TRUE(std::all_of(padded.bytes.begin() + d.n, padded.bytes.end(), [](auto b) { return b == 0; }));
  // A limit below the decoded size cuts the result to exactly that many bytes.
  EXPECT_EQ(Decode(mp3, 1000).n, 1000u);
}

TEST_F(SoundDecodeTest, MpegFrameSyncWithoutAudioLogsAndGivesNothing) {
  std::vector<std::uint8_t> junk(400, 0);
  // These two bytes look like the start of an MPEG frame, so the data goes to the MPEG decoder,
  // but the zeros after them hold no audio.
  junk[0] = 0xFF;
  junk[1] = 0xFB;
  Decoded d = Decode(junk, 0);
  EXPECT_EQ(d.n, 0u);
  EXPECT_NE(d.log.find("dslib:ACM Error(test.snd): The requested operation cannot be performed."),
            std::string::npos)
      << d.log;
}

TEST_F(SoundDecodeTest, GainScalesAndClampsSamples) {
  struct Case {
    float gain;
    std::int16_t in, out;
  } cases16[] = {{2.0f, 20000, 32767}, {2.0f, -20000, -32768}, {2.0f, 100, 200}, {0.5f, -3, -1}, {1.5f, 3, 4}};
  for (const auto& c : cases16) {
    Decoded d = Decode(MakeWav(1, 8000, 16, Pcm16({c.in})), 0, c.gain);
    std::int16_t s;
    std::memcpy(&s, d.bytes.data(), 2);
    EXPECT_EQ(s, c.out) << c.gain << " x " << c.in;
  }
  // Eight-bit samples are unsigned around 128, so the gain applies to the distance from it: 200
  // gives 128 + 144 = 272, clamped to 255; 10 gives 128 - 236, clamped to 0; 130 gives 132.
  Decoded eight = Decode(MakeWav(1, 8000, 8, {128, 200, 10, 130}), 0, 2.0f);
  EXPECT_EQ(eight.bytes, (std::vector<std::uint8_t>{128, 255, 0, 132}));
}

TEST(SoundMemoryFile, CallbacksReadWholeElementsAndClampSeeks) {
  std::uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  SoundMemoryFile f{data, 10, 0};
  std::uint8_t out[10] = {};
  EXPECT_EQ(SoundMemoryRead(out, 4, 3, &f), 2u);  // 8 of the 10 bytes in whole elements
  EXPECT_EQ(SoundMemoryTell(&f), 8);
  // Two bytes remain, too few for an element of four. The read returns 0 and leaves the position
  // at 8, as the relative seek to 5 below confirms.
  EXPECT_EQ(SoundMemoryRead(out, 4, 1, &f), 0u);
  EXPECT_EQ(SoundMemoryRead(out, 0, 1, &f), 0u);
  EXPECT_EQ(SoundMemorySeek(&f, -3, 1), 5);
  // A seek returns the new position and not the 0 of fseek. Going past the end stops at 10, while
  // a target before the start is refused with -1.
  EXPECT_EQ(SoundMemorySeek(&f, 100, 0), 10);
  EXPECT_EQ(SoundMemorySeek(&f, -11, 2), -1);
  EXPECT_EQ(SoundMemorySeek(&f, -4, 2), 6);
  EXPECT_EQ(SoundMemoryClose(nullptr), -1);
  EXPECT_EQ(SoundMemoryTell(nullptr), -1);
}

// Codes with no text of their own, here 99 and -1, fall back to a common string, so a log line can
// be written for them too.
TEST(SoundDecode, ErrorTextsFollowTheirCodes) {
  EXPECT_STREQ(AcmErrorText(11), "invalid parameter passed.");
  EXPECT_STREQ(AcmErrorText(515),
               "The user chose the Cancel button or the Close command on the System menu to close the dialog box.");
  EXPECT_STREQ(AcmErrorText(99), "unknown error.");
  EXPECT_STREQ(OggOpenErrorText(-132), "Bitstream does not contain any Vorbis data.");
  EXPECT_STREQ(OggOpenErrorText(-1), "unknown error.");
}



// A WAV file of chunks as given: {id, body}; odd bodies get their pad byte.
std::vector<std::uint8_t> Riff(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                               const char* form = "RIFF") {
  // The RIFF size covers everything after the first eight bytes, so the form type "WAVE" is
  // counted as part of the body.
  std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const auto& [id, data] : chunks) {
    body.insert(body.end(), id.begin(), id.end());
    // The chunk size is that of the data alone, without the pad byte. Each id must have four
    // characters, or the fields after it shift.
    const auto n = static_cast<std::uint32_t>(data.size());
    body.insert(body.end(), reinterpret_cast<const std::uint8_t*>(&n), reinterpret_cast<const std::uint8_t*>(&n) + 4);
    body.insert(body.end(), data.begin(), data.end());
    // Chunks start at even offsets. Three bytes of data are stored with size 3 but take four, and
    // without the pad the next id would be read one byte off.
    if (n & 1) body.push_back(0);
  }
  // Passing "RIFX" changes just these four letters; the sizes stay little-endian, so the refusal
  // has to come from the letters.
  std::vector<std::uint8_t> file(form, form + 4);
  const auto n = static_cast<std::uint32_t>(body.size());
  file.insert(file.end(), reinterpret_cast<const std::uint8_t*>(&n), reinterpret_cast<const std::uint8_t*>(&n) + 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A format chunk: tag, channels, rate, bits; 18 bytes with an empty extension, or the 40
// bytes of the extensible form naming `sub` as its real format.
std::vector<std::uint8_t> Fmt(WORD tag, WORD channels, DWORD rate, WORD bits, int length = 16, WORD sub = 1) {
  // The length must be at least 16, because the fields below fill offsets 0 to 15. With 18, the
  // zeroed last two bytes state an extension of no length.
  std::vector<std::uint8_t> f(length, 0);
  // Two channels of 16 bits give 4 bytes a frame, and at 22050 frames a second an average of
  // 88200.
  const WORD align = static_cast<WORD>(channels * bits / 8);
  const DWORD average = rate * align;
  std::memcpy(&f[0], &tag, 2), std::memcpy(&f[2], &channels, 2), std::memcpy(&f[4], &rate, 4);
  std::memcpy(&f[8], &average, 4), std::memcpy(&f[12], &align, 2), std::memcpy(&f[14], &bits, 2);
  if (length == 40) {
    // The extension is 22 bytes, the 40 less the first 18. The real format sits at offset 24 as
    // the first two bytes of a 16-byte identifier, and the tail fills the other 14.
    const WORD extra = 22;
    const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::memcpy(&f[16], &extra, 2), std::memcpy(&f[18], &bits, 2), std::memcpy(&f[24], &sub, 2);
    std::memcpy(&f[26], tail, 14);
  }
  return f;
}


TEST_F(SoundDecodeTest, WavChunksAreWalkedToTheirFormatAndData) {
  // Six samples in two channels are three frames, 12 bytes. The second case puts a chunk after the
  // data, whose bytes must not be taken for samples.
  const auto samples = Pcm16({5, -5, 7, -7, 9, -9});
  const std::vector<std::uint8_t> odd = {'a', 'b', 'c'};
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"chunks before the data, one of odd length", Riff({{"LIST", odd}, {"fmt ", Fmt(1, 2, 22050, 16, 18)},
                                                          {"fact", {1, 0, 0, 0}}, {"data", samples}})},
      {"extensible format", Riff({{"fmt ", Fmt(0xFFFE, 2, 22050, 16, 40)}, {"data", samples}, {"id3 ", odd}})},
  };
  for (const auto& c : cases) {
    Decoded d = Decode(c.file, 0);
    EXPECT_EQ(d.log, "") << c.name;
    EXPECT_EQ(d.n, samples.size()) << c.name;
    EXPECT_EQ(d.bytes, samples) << c.name;
    EXPECT_EQ(d.format.nChannels, 2) << c.name;
    EXPECT_EQ(d.format.nBlockAlign, 4) << c.name;
    PCMWAVEFORMAT f{};
    // The size query has to walk the chunks the same way, since neither file has its data size at
    // offset 40.
    EXPECT_EQ(HeaderOnly(c.file, &f), samples.size()) << c.name;
    EXPECT_EQ(f.nSamplesPerSec, 22050u) << c.name;
  }
}

TEST_F(SoundDecodeTest, WavFilesTheDeviceCannotPlayAreRefusedWithTheReason) {
  const std::vector<std::uint8_t> data(12, 1);
  auto big_endian = Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", data}}, "RIFX");
  const struct {
    std::vector<std::uint8_t> file;
    const char* reason;
  } cases[] = {
      {big_endian, "big-endian WAVE file"},
      {Riff({{"fmt ", Fmt(1, 1, 8000, 24)}, {"data", data}}), "format not playable (tag 1, 1 channels, 24 bits)"},
      {Riff({{"fmt ", Fmt(3, 2, 8000, 32)}, {"data", data}}), "format not playable (tag 3, 2 channels, 32 bits)"},
      {Riff({{"fmt ", Fmt(0xFFFE, 2, 8000, 16, 40, 3)}, {"data", data}}), "format not playable (tag 3, 2 channels"},
      {Riff({{"fmt ", Fmt(1, 4, 8000, 16)}, {"data", data}}), "format not playable (tag 1, 4 channels, 16 bits)"},
      {Riff({{"data", data}, {"fmt ", Fmt(1, 1, 8000, 8)}}), "data chunk before the format chunk"},
      {Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"LIST", data}}), "no data chunk"},
      {Riff({{"fmt ", {1, 0, 1, 0}}, {"data", data}}), "format chunk too short"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF WAVE file"},
  };
  // A refusal looks the same in every row: size 0, no block, and a log line with the file's name
  // and the reason. The extensible row is reported as tag 3, its real format, and not as 0xFFFE.
  for (const auto& c : cases) {
    Decoded d = Decode(c.file, 0);
    EXPECT_EQ(d.n, 0u) << c.reason;
    EXPECT_TRUE(d.bytes.empty()) << c.reason;
    EXPECT_NE(d.log.find(std::string("dslib:WAV Error(test.snd): ") + c.reason), std::string::npos) << d.log;
    EXPECT_EQ(HeaderOnly(c.file), 0u) << c.reason;
  }
}

TEST_F(SoundDecodeTest, FileQueriesReadPastLongHeadersAndTags) {
  // A WAV file whose "data" lies behind 10000 bytes of other chunks.
  std::vector<std::uint8_t> samples(3000);
  // The pattern repeats after 251 bytes, so a block read from a slightly wrong offset would not
  // match.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i % 251);
  // The samples begin at offset 10052: 12 for the file header, 10008 for the LIST chunk, 24 for
  // the format chunk and 8 for the data chunk's header.
  auto wav = Riff({{"LIST", std::vector<std::uint8_t>(10000, 'x')}, {"fmt ", Fmt(1, 1, 8000, 8)}, {"data", samples}});
  Put("sound/long.wav", std::string(wav.begin(), wav.end()));
  PCMWAVEFORMAT f{};
  EXPECT_EQ(DecodeSoundFile("sound\\long.wav", &f, nullptr, 0, 1.0f), 3000u);
  EXPECT_EQ(f.nSamplesPerSec, 8000u);
  void* data = nullptr;
  EXPECT_EQ(DecodeSoundFile("sound\\long.wav", &f, &data, 1000, 1.0f), 1000u);
  // The comparison below reads 1000 bytes through this pointer, so the test has to stop here if it
  // is null.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + 1000),
            std::vector<std::uint8_t>(samples.begin(), samples.begin() + 1000));
  LocalFree(data);

  // An MP3 file behind an ID3v2 tag longer than a header read: the size query gives the size
  // that decoding the whole file gives.
  auto mp3 = ReadBytes(Fixture("tone_mono22k.mp3"));
  const DWORD whole = Decode(mp3, 0).n;
  // Synch-safe bytes carry seven bits each: 0x4E is 78, and 78 * 128 + 16 = 10000. With its header
  // the tag takes 10010 bytes.
  std::vector<std::uint8_t> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x4E, 0x10};  // 10 + 10000 bytes
  tagged.resize(10010, 0);
  tagged.insert(tagged.end(), mp3.begin(), mp3.end());
  Put("sound/tagged.mp3", std::string(tagged.begin(), tagged.end()));
  EXPECT_EQ(DecodeSoundFile("sound\\tagged.mp3", &f, nullptr, 0, 1.0f), whole);
  EXPECT_EQ(f.nChannels, 1);
  // The limit caps a size query too, although no block is asked for.
  EXPECT_EQ(DecodeSoundFile("sound\\tagged.mp3", &f, nullptr, 1000, 1.0f), 1000u);
  // The pointer still holds the block freed above; without the reset, a failed decode would lead
  // to freeing it twice.
  data = nullptr;
  EXPECT_EQ(DecodeSoundFile("sound\\tagged.mp3", &f, &data, 0, 1.0f), whole);
  LocalFree(data);
}

}  // namespace
