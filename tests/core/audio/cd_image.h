// A small audio-disc image for tests: a cue sheet and its bin file of tracks of the given
// sectors, whose samples tell the track and the frame.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace audio_test {

constexpr int kCdFramesPerSector = 588;

// Track t (from 1), frame f: the left sample; the right one is its negation.
inline std::int16_t CdSample(int track, int frame) { return static_cast<std::int16_t>(track * 1000 + frame % 997 + 1); }

// Writes FOLDER/NAME.cue and FOLDER/NAME.bin; the cue's path.
inline std::string WriteCdImage(const std::string& folder, const std::string& name, const std::vector<int>& sectors) {
  std::string cue = "FILE \"" + name + ".bin\" BINARY\n";
  std::ofstream bin(folder + "/" + name + ".bin", std::ios::binary);
  int at = 0;
  for (std::size_t t = 0; t < sectors.size(); ++t) {
    char line[96];
    std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n    INDEX 01 %02d:%02d:%02d\n", t + 1, at / 75 / 60,
                  at / 75 % 60, at % 75);
    cue += line;
    const int track = static_cast<int>(t) + 1;
    for (int f = 0; f < sectors[t] * kCdFramesPerSector; ++f) {
      const std::int16_t l = CdSample(track, f), r = static_cast<std::int16_t>(-l);
      const char bytes[4] = {static_cast<char>(l & 0xFF), static_cast<char>((l >> 8) & 0xFF),
                             static_cast<char>(r & 0xFF), static_cast<char>((r >> 8) & 0xFF)};
      bin.write(bytes, 4);
    }
    at += sectors[t];
  }
  std::ofstream(folder + "/" + name + ".cue", std::ios::binary) << cue;
  return folder + "/" + name + ".cue";
}

// Damaged images (the path of each): an nrg image whose chunk "CUEX" claims 0x7FFFFFF0 bytes,
// and a cue sheet whose bin is a FIFO (whose blocking open would wait for a writer for good).
inline std::string WriteHugeChunkNrg(const std::string& folder, const std::string& name) {
  std::string bytes(23520, '\0');
  bytes += std::string("CUEX\x7F\xFF\xFF\xF0", 8) + std::string(32, '\0');
  bytes += std::string("NER5\0\0\0\0\0\0\x5B\xE0", 12);  // the chunks start at 23520
  std::ofstream(folder + "/" + name + ".nrg", std::ios::binary) << bytes;
  return folder + "/" + name + ".nrg";
}
inline std::string WriteCueWithFifoBin(const std::string& folder, const std::string& name) {
  const std::string cue = WriteCdImage(folder, name, {2, 2, 2});
  std::remove((folder + "/" + name + ".bin").c_str());
  ::mkfifo((folder + "/" + name + ".bin").c_str(), 0600);
  return cue;
}

}  // namespace audio_test
