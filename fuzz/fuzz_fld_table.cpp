// FLD tables from outside: whatever the header says, the record range must lie
// inside the loaded data. The first two bytes choose the record size and the header
// flag, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "vlib/vdlFLD.h"

// Every malformed header writes a log line; the log file is no place for millions.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t record_size = data[0] % 64 + 1;
  const bool header = data[1] & 1;
  // A copy of exactly the file's bytes, so any read past it is caught.
  std::vector<std::uint8_t> file(data + 2, data + size);
  FLDRecords records = FindFLDRecords(file.data(), file.size(), "fuzz", header, record_size);
  if (records.first) {
    if (records.first < file.data() || records.end > file.data() + file.size() ||
        (records.end - records.first) % record_size != 0)
      __builtin_trap();
    std::uint8_t sum = 0;
    for (const std::uint8_t* p = records.first; p < records.end; ++p) sum ^= *p;
    volatile std::uint8_t sink = sum;
    (void)sink;
  }
  return 0;
}
