// The disc reader's answers where there is no disc to read: a device path that names nothing
// or a plain file, and the drive list of a machine that may have no drive. Images are read by
// the music's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/audio/cd_image.h"
#include "core/scratch_folder.h"
#include "platform/audio/audio_disc.h"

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

}  // namespace
