// An audio disc, in a CD drive or as a disc image file: its tracks of 2352-byte sectors, each
// 588 frames of 44.1 kHz 16-bit stereo samples (little-endian, left first). A disc is used by
// one thread at a time; it may be opened on one thread and handed to another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr std::uint32_t kAudioDiscSectorBytes = 2352;
constexpr std::uint32_t kAudioDiscSectorsPerSecond = 75;

class AudioDisc {
 public:
  virtual ~AudioDisc() = default;
  // The tracks are numbered from 1.
  virtual int TrackCount() const = 0;
  // Sectors of an audio track; 0 for a data track or one that does not exist.
  virtual std::uint32_t TrackSectors(int track) const = 0;
  // Reads `count` sectors from `first` sectors into the track; false on a read error or a
  // range outside the track.
  virtual bool ReadSectors(int track, std::uint32_t first, std::uint32_t count, void* out) = 0;
  // The drive's device or the image file, for log lines.
  virtual const std::string& Name() const = 0;
};

// The system's CD drives, the default one first (none when there is no drive).
std::vector<std::string> CdDrives();

// The disc in a drive. Null when there is no disc to read; `why` then says why in a few words.
std::unique_ptr<AudioDisc> OpenCdDrive(const std::string& device, std::string* why);

// A disc image file: a cue sheet (or the bin file beside it), a cdrdao toc file or an nrg
// image. Only regular files are opened, read and nothing else. Null with `why` on failure.
std::unique_ptr<AudioDisc> OpenDiscImage(const std::string& path, std::string* why);

}  // namespace platform
