/*
 * Pulls PCM out of a libmpg123 feed handle and gives it more input only when it runs dry. The
 * first format reported fixes the channels and rate of the result. Every way out of the loop meets
 * one last test, where the PCM gathered so far decides success.
 */
#include "platform/audio/mpeg_audio.h"

#include <mpg123.h>

#include <climits>
#include <mutex>

namespace platform {

namespace {

struct Handle {
  mpg123_handle* h = nullptr;
  ~Handle() {
    if (h) mpg123_delete(h);
  }
};

}  // namespace

bool DecodeMpegAudio(const std::uint8_t* data, std::size_t size, std::size_t max_bytes, MpegAudio* out,
                     std::string* error, const std::function<bool()>& stop) {
  static std::once_flag init;
  std::call_once(init, [] { mpg123_init(); });
  out->pcm.clear();
  out->channels = 0;
  out->rate = 0;
  int err = MPG123_OK;
  Handle handle;
  handle.h = mpg123_new(nullptr, &err);
  if (!handle.h) {
    if (error) *error = mpg123_plain_strerror(err);
    return false;
  }
  mpg123_handle* h = handle.h;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Drops the default output formats, so that the library can choose only signed 16-bit at the
  // rates below.
  mpg123_format_none(h);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h) != MPG123_OK) {
    if (error) *error = mpg123_strerror(h);
    return false;
  }
  std::size_t fed = 0;
  unsigned char chunk[16384];
  for (;;) {
    if (stop && stop()) break;
    std::size_t got = 0;
    int rc = mpg123_read(h, chunk, sizeof chunk, &got);
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(h, &rate, &channels, &encoding);
      if (out->channels && (channels != out->channels || rate != out->rate)) break;  // keep one format
      out->channels = channels;
      out->rate = rate;
      continue;
    }
    // Stored before the result code is judged, since a read that ends in MPG123_NEED_MORE can
    // still deliver bytes.
    if (got) out->pcm.insert(out->pcm.end(), chunk, chunk + got);
    // The last chunk is not trimmed: with a limit of 20000, two full reads leave 32768 bytes.
    if (max_bytes && out->pcm.size() >= max_bytes) break;
    if (rc == MPG123_NEED_MORE) {
      if (fed >= size) break;
      // An input of 150000 bytes goes in as 65536, 65536 and 18928.
      std::size_t n = std::min<std::size_t>(size - fed, 65536);
      if (mpg123_feed(h, data + fed, n) != MPG123_OK) break;
      fed += n;
      continue;
    }
    if (rc == MPG123_OK) continue;
    break;  // MPG123_DONE or an error: keep what came before
  }
  // A stop before the first PCM also counts as a failure.
  if (out->pcm.empty() || out->channels == 0) {
    if (error) *error = "no decodable MPEG audio frames";
    out->pcm.clear();
    return false;
  }
  return true;
}

}  // namespace platform
