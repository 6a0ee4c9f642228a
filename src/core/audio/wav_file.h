// The layout of a RIFF WAVE file: its "fmt " chunk (16, 18 or 40 bytes; the extensible
// form names its real format by a sub-format GUID) and where its "data" chunk lies. Chunks
// are walked in order, each padded to an even length; others ("LIST", "fact", "id3 " ...)
// are stepped over.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

struct WavLayout {
  bool has_format = false;
  WORD tag = 0;  // the format tag; an extensible file's sub-format tag
  WORD channels = 0;
  DWORD rate = 0;
  WORD block_align = 0;
  WORD bits = 0;  // bits per sample of the container
  bool has_data = false;
  DWORD data_offset = 0;  // from the start of the bytes given
  DWORD data_size = 0;    // as the chunk states it
};

enum class WavScan {
  kComplete,    // format and data found
  kNeedMore,    // the bytes end before the format or the data chunk's header
  kNotWave,     // not a RIFF WAVE file
  kDamaged,     // a chunk the file cannot hold, or no data chunk before its end
};

// `whole` says that the bytes are the entire file (so running out means damage).
WavScan ScanWav(const std::uint8_t* bytes, DWORD size, bool whole, WavLayout* out, std::string* reason);
