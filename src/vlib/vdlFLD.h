// FLD record tables: flat arrays of fixed-size game-data records, optionally behind an
// "FLD0" header (file size) or an "FLD1" header (file size, record size, record count)
// that catches a table built for another record layout. Problems are logged with the
// table's name; a table that cannot be used yields no records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/files/file_buffer.h"

struct FLDHeaderCheck {
  const std::uint8_t* first = nullptr;  // first record, null when there are none
  std::int64_t count = 0;
  bool rejected = false;  // an error was logged
};

// Validates the header of [begin, end) for records of record_size bytes.
FLDHeaderCheck CheckFLDHeader(const std::uint8_t* begin, const std::uint8_t* end, const char* name,
                              std::uint32_t record_size);

// Header layouts, shared with the table writer.
constexpr char kFLD0Magic[4] = {'F', 'L', 'D', '0'};
constexpr char kFLD1Magic[4] = {'F', 'L', 'D', '1'};
constexpr std::size_t kFLD0HeaderSize = 8;
constexpr std::size_t kFLD1HeaderSize = 16;

struct FLDRecords {
  const std::uint8_t* first = nullptr;  // both null when there are no usable records
  const std::uint8_t* end = nullptr;
  bool rejected = false;  // the header check logged an error (not just a count warning)
  std::size_t count(std::uint32_t record_size) const {
    return first && record_size ? static_cast<std::size_t>(end - first) / record_size : 0;
  }
};

// The records of a table already in memory, as a loaded table file gives them: with
// `header`, through CheckFLDHeader; without, every whole record of the data.
FLDRecords FindFLDRecords(const std::uint8_t* data, std::size_t size, const char* name, bool header,
                          std::uint32_t record_size);

// A loaded table: the file buffer (kept even when its records are unusable) and the
// range of its records.
struct FLDTable {
  LocalMemoryHolder buffer;
  const std::uint8_t* first = nullptr;
  const std::uint8_t* end = nullptr;
  std::size_t count(std::uint32_t record_size) const {
    return first && record_size ? static_cast<std::size_t>(end - first) / record_size : 0;
  }
};

// Loads data\<name>.dat whole and finds its records; `header` says whether the table's
// file carries an FLD header. A missing file or an unusable header gives no records.
FLDTable LoadFLDTable(const char* name, bool header, std::uint32_t record_size);
