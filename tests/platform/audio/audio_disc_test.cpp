// The disc reader's answers where there is no disc to read: a device path that names nothing
// or a plain file, and the drive list of a machine that may have no drive; damaged images are
// refused with a reason before the disc library reads them. Images are read by the music's
// tests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/audio/cd_image.h"
#include "core/fifo_writer.h"
#include "core/scratch_folder.h"
#include "platform/audio/audio_disc.h"
#include "platform/audio/disc_image_check.h"

namespace {

TEST(AudioDisc, NoDiscGivesNullAndAReason) {
  ScratchFolder scratch;
  const std::string file = (scratch.path() / "notes.txt").string();
  std::ofstream(file) << "not a drive";
  for (const std::string& device : {std::string("/dev/no-such-drive"), file}) {
    std::string why;
    EXPECT_EQ(platform::OpenCdDrive(device, &why), nullptr) << device;
    EXPECT_FALSE(why.empty()) << device;
  }
  for (const std::string& drive : platform::CdDrives()) EXPECT_FALSE(drive.empty());
}

TEST(AudioDisc, AnImageGivesItsTracksAndReadsOnlyInsideThem) {
  ScratchFolder scratch;
  const std::string cue = audio_test::WriteCdImage(scratch.path().string(), "disc", {3, 5});
  std::string why;
  auto disc = platform::OpenDiscImage(cue, &why);
  ASSERT_NE(disc, nullptr) << why;
  EXPECT_EQ(disc->TrackCount(), 2);
  EXPECT_EQ(disc->TrackSectors(1), 3u);
  EXPECT_EQ(disc->TrackSectors(2), 5u);
  EXPECT_EQ(disc->TrackSectors(3), 0u);
  std::vector<std::int16_t> samples(platform::kAudioDiscSectorBytes);  // two sectors' room
  ASSERT_TRUE(disc->ReadSectors(2, 4, 1, samples.data()));
  EXPECT_EQ(samples[0], audio_test::CdSample(2, 4 * audio_test::kCdFramesPerSector));
  EXPECT_EQ(samples[1], -samples[0]);
  EXPECT_FALSE(disc->ReadSectors(2, 4, 2, samples.data()));  // past the track's end
  EXPECT_FALSE(disc->ReadSectors(2, 5, 1, samples.data()));
  EXPECT_FALSE(disc->ReadSectors(3, 0, 1, samples.data()));
  EXPECT_FALSE(disc->ReadSectors(0, 0, 1, samples.data()));
}

TEST(AudioDisc, DamagedImagesAreRefusedWithAReasonBeforeTheLibraryReadsThem) {
  ScratchFolder scratch;
  const std::string dir = scratch.path().string();
  const std::string nrg = audio_test::WriteHugeChunkNrg(dir, "huge");
  const std::string fifo_bin = audio_test::WriteCueWithFifoBin(dir, "fifo");
  const std::string missing_bin = audio_test::WriteCdImage(dir, "missing", {2, 2});
  std::remove((dir + "/missing.bin").c_str());
  // A bin whose cue sheet beside it is a FIFO, and a toc file naming a FIFO.
  std::ofstream(dir + "/piped.bin") << "data";
  ::mkfifo((dir + "/piped.cue").c_str(), 0600);
  std::ofstream(dir + "/disc.toc") << "CD_DA\nTRACK AUDIO\nAUDIOFILE \"fifo.bin\" 0\n";
  // An nrg whose chunks run into the footer without "END!".
  std::ofstream(dir + "/endless.nrg", std::ios::binary)
      << std::string(64, '\0') << std::string("SINF\0\0\0\x04\0\0\0\x01", 12)
      << std::string("NER5\0\0\0\0\0\0\0\x40", 12);
  struct Case {
    std::string image;
    const char* reason;
  } cases[] = {
      {nrg, "a damaged nrg image: its chunk \"CUEX\" claims 2147483632 bytes, past the end of the file"},
      {fifo_bin, "the file \"fifo.bin\" it names is not a regular file"},
      {missing_bin, "the file \"missing.bin\" it names is missing"},
      {dir + "/piped.bin", "is missing or not a regular file"},
      {dir + "/disc.toc", "the file \"fifo.bin\" it names is not a regular file"},
      {dir + "/endless.nrg", "a damaged nrg image: its chunks have no end"},
  };
  FifoWriter writer({dir + "/fifo.bin", dir + "/piped.cue"});
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(platform::OpenDiscImage(c.image, &why), nullptr) << c.image;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.image << ": " << why;
  }
  EXPECT_FALSE(writer.Stop()) << "a FIFO held the reader";
}

TEST(AudioDisc, AnNrgWhoseChunksEndInsideTheFileIsLeftToTheLibrary) {
  ScratchFolder scratch;
  const std::string dir = scratch.path().string();
  // A version 1 footer ("NERO", 32-bit offset) after "SINF" and "END!".
  std::ofstream(dir + "/disc.nrg", std::ios::binary)
      << std::string(32, '\0') << std::string("SINF\0\0\0\x04\0\0\0\x01", 12) << std::string("END!\0\0\0\0", 8)
      << std::string("\0\0\0\0NERO\0\0\0\x20", 12);
  std::ofstream(dir + "/plain.nrg") << "no footer here";
  const platform::DiscImageCheck good = platform::CheckDiscImage(dir + "/disc.nrg");
  EXPECT_EQ(good.kind, platform::DiscImageKind::kNrg);
  EXPECT_EQ(good.problem, "");
  EXPECT_EQ(platform::CheckDiscImage(dir + "/plain.nrg").kind, platform::DiscImageKind::kNone);
}

// Only a line's keyword names a data file: a title that holds the word does not.
TEST(AudioDisc, ASheetsTitleThatHoldsTheWordFileNamesNoFile) {
  ScratchFolder scratch;
  const std::string dir = scratch.path().string();
  std::ofstream(dir + "/disc.bin") << "data";
  std::ofstream(dir + "/disc.toc") << "CD_DA\nCD_TEXT { LANGUAGE 0 { TITLE \"FILE nowhere\" } }\n"
                                      "TRACK AUDIO\nFILE \"disc.bin\" 0\n";
  std::ofstream(dir + "/disc.cue") << "TITLE \"FILE nowhere\"\nFILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n";
  for (const char* sheet : {"/disc.toc", "/disc.cue"}) {
    const platform::DiscImageCheck check = platform::CheckDiscImage(dir + sheet);
    EXPECT_EQ(check.kind, platform::DiscImageKind::kSheet) << sheet;
    EXPECT_EQ(check.problem, "") << sheet;
  }
}

}  // namespace
