// Audio discs through libcdio. A drive's sectors are read through libcdio-paranoia, which
// mends the jitter of a drive's digital audio reads; an image's sectors are read as stored.
// libcdio's own messages go to no terminal: the first warning a thread met while opening a
// disc becomes the reason of the failure that follows it (later ones only repeat the failure).
#define DO_NOT_WANT_PARANOIA_COMPATIBILITY
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/memory.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/audio/audio_disc.h"
#include "platform/audio/disc_image_check.h"

namespace platform {
namespace {

// Rereads of one sector before paranoia gives up on it (a scratched disc must not hold the
// streaming thread for long).
constexpr int kParanoiaRetries = 3;

thread_local std::string t_first_warning;

void KeepWarning(cdio_log_level_t level, const char* message) {
  if (level >= CDIO_LOG_WARN && message && t_first_warning.empty()) t_first_warning = message;
}

void RouteLibraryMessages() {
  static std::once_flag once;
  std::call_once(once, [] { cdio_log_set_handler(KeepWarning); });
}

std::string Reason(const char* fallback) { return t_first_warning.empty() ? fallback : t_first_warning; }

struct Track {
  lsn_t start = 0;
  std::uint32_t sectors = 0;  // 0: not an audio track
};

class CdioAudioDisc final : public AudioDisc {
 public:
  CdioAudioDisc(CdIo_t* cdio, std::string name, bool drive) : cdio_(cdio), name_(std::move(name)), drive_(drive) {
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) return;
    for (track_t t = first; t < first + count; ++t) {
      Track track;
      const lsn_t start = cdio_get_track_lsn(cdio, t), last = cdio_get_track_last_lsn(cdio, t);
      if (cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO && start != CDIO_INVALID_LSN &&
          last != CDIO_INVALID_LSN && last >= start) {
        track.start = start;
        track.sectors = static_cast<std::uint32_t>(last - start + 1);
      }
      tracks_.push_back(track);
    }
  }
  ~CdioAudioDisc() override {
    if (paranoia_) cdio_paranoia_free(paranoia_);
    if (cdda_) cdio_cddap_close_no_free_cdio(cdda_);
    cdio_destroy(cdio_);
  }

  int TrackCount() const override { return static_cast<int>(tracks_.size()); }
  std::uint32_t TrackSectors(int track) const override {
    return track >= 1 && track <= TrackCount() ? tracks_[static_cast<std::size_t>(track - 1)].sectors : 0;
  }
  const std::string& Name() const override { return name_; }

  bool ReadSectors(int track, std::uint32_t first, std::uint32_t count, void* out) override {
    const std::uint32_t sectors = TrackSectors(track);
    if (count == 0 || first >= sectors || count > sectors - first) return false;
    const lsn_t lsn = tracks_[static_cast<std::size_t>(track - 1)].start + static_cast<lsn_t>(first);
    if (!drive_) return cdio_read_audio_sectors(cdio_, out, lsn, count) == DRIVER_OP_SUCCESS;
    if (!StartParanoia()) return cdio_read_audio_sectors(cdio_, out, lsn, count) == DRIVER_OP_SUCCESS;
    if (lsn != next_) cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
    auto* bytes = static_cast<std::uint8_t*>(out);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int16_t* samples = cdio_paranoia_read_limited(paranoia_, nullptr, kParanoiaRetries);
      if (!samples) {
        next_ = -1;
        return false;
      }
      std::memcpy(bytes + static_cast<std::size_t>(i) * kAudioDiscSectorBytes, samples, kAudioDiscSectorBytes);
    }
    next_ = lsn + static_cast<lsn_t>(count);
    return true;
  }

 private:
  // Paranoia reads sector by sector, comparing overlapping reads to mend the drive's jitter.
  bool StartParanoia() {
    if (paranoia_) return true;
    if (paranoia_failed_) return false;
    cdda_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!cdda_ || cdio_cddap_open(cdda_) != 0) {
      if (cdda_) cdio_cddap_close_no_free_cdio(cdda_);
      cdda_ = nullptr;
      paranoia_failed_ = true;
      return false;
    }
    paranoia_ = cdio_paranoia_init(cdda_);
    cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_OVERLAP);
    return true;
  }

  CdIo_t* cdio_;
  std::string name_;
  bool drive_;
  std::vector<Track> tracks_;
  cdrom_drive_t* cdda_ = nullptr;
  cdrom_paranoia_t* paranoia_ = nullptr;
  bool paranoia_failed_ = false;
  lsn_t next_ = -1;
};

std::unique_ptr<AudioDisc> Opened(CdIo_t* cdio, const std::string& name, bool drive, std::string* why) {
  if (!cdio) {
    if (why) *why = Reason("cannot be opened");
    return nullptr;
  }
  auto disc = std::make_unique<CdioAudioDisc>(cdio, name, drive);
  if (disc->TrackCount() == 0) {
    if (why) *why = Reason(drive ? "no disc in the drive" : "no tracks");
    return nullptr;
  }
  return disc;
}

// The image driver that reads the file, by its name and content as libcdio judges them, once
// our own checks have found nothing libcdio would crash on or wait for.
driver_id_t ImageDriver(const std::string& path, std::string* why) {
  const DiscImageCheck check = CheckDiscImage(path);
  if (!check.problem.empty()) {
    *why = check.problem;
    return DRIVER_UNKNOWN;
  }
  *why = "not a disc image (cue, bin, toc or nrg)";
  if (check.kind == DiscImageKind::kSheet) {
    if (char* bin = cdio_is_cuefile(path.c_str())) {
      cdio_free(bin);
      return DRIVER_BINCUE;
    }
    if (char* cue = cdio_is_binfile(path.c_str())) {
      cdio_free(cue);
      return DRIVER_BINCUE;
    }
    if (cdio_is_tocfile(path.c_str())) return DRIVER_CDRDAO;
  }
  if (check.kind == DiscImageKind::kNrg && cdio_is_nrg(path.c_str())) return DRIVER_NRG;
  return DRIVER_UNKNOWN;
}

}  // namespace

std::vector<std::string> CdDrives() {
  RouteLibraryMessages();
  std::vector<std::string> drives;
  driver_id_t driver = DRIVER_DEVICE;
  if (char* first = cdio_get_default_device_driver(&driver)) {
    drives.emplace_back(first);
    cdio_free(first);
  }
  if (char** list = cdio_get_devices(DRIVER_DEVICE)) {
    for (char** d = list; *d; ++d)
      if (drives.empty() || drives.front() != *d) drives.emplace_back(*d);
    cdio_free_device_list(list);
  }
  return drives;
}

std::unique_ptr<AudioDisc> OpenCdDrive(const std::string& device, std::string* why) {
  RouteLibraryMessages();
  t_first_warning.clear();
  return Opened(cdio_open(device.c_str(), DRIVER_DEVICE), device, true, why);
}

std::unique_ptr<AudioDisc> OpenDiscImage(const std::string& path, std::string* why) {
  RouteLibraryMessages();
  t_first_warning.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (why) *why = std::filesystem::exists(path, ec) ? "not a file" : "no such file";
    return nullptr;
  }
  std::string refused;
  const driver_id_t driver = ImageDriver(path, &refused);
  if (driver == DRIVER_UNKNOWN) {
    if (why) *why = refused;
    return nullptr;
  }
  return Opened(cdio_open(path.c_str(), driver), path, false, why);
}

}  // namespace platform
