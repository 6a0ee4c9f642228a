// Header checks and record ranges of FLD tables. The log lines keep the source
// position tags ("vlib\vdlFLD(80)") that people grep the log for.
#include "vlib/vdlFLD.h"

#include <cstring>
#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"

namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// `line` is a fixed tag the caller passes, such as 80 or 113, not a position in this file; moving
// code must leave these numbers as they are.
void Report(const char* kind, int line, const std::string& message) {
  LogPrint("vlib\\vdlFLD(%d): %s: %s", line, kind, message.c_str());
}

FLDHeaderCheck Reject(int line, const std::string& message) {
  Report("error", line, message);
  return {nullptr, 0, true};
}

// CheckFLDHeader with the file's path, when known, named after the table.
FLDHeaderCheck CheckHeader(const std::uint8_t* begin, const std::uint8_t* end, const char* name,
                           std::uint32_t record_size, const char* path) {
  // The table's name ends each line; the file it came from, when known, follows it.
  std::string table = name ? name : "";
  const std::string file = path && *path ? std::string(" (") + path + ")" : std::string();
  // A null begin, or an end not past it, counts as size 0, so the next check rejects it before any
  // byte is read.
  const std::size_t size = begin && end > begin ? static_cast<std::size_t>(end - begin) : 0;
  if (size < kFLD0HeaderSize)
    return Reject(80, "unknown file format. " + table + file);
  const std::uint32_t wrote_size = ReadU32(begin + 4);
  // The size is compared before the magic, so a file of another format usually ends here with a
  // size error; the version error needs a matching size field.
  if (wrote_size != size)
    return Reject(85, "file size. read size:" + std::to_string(size) + " wrote size:" +
                          std::to_string(wrote_size) + " " + table +
                          (path && *path ? std::string(" (") + path + ": " + std::to_string(size) +
                                               " bytes, expected " + std::to_string(wrote_size) + ")"
                                         : std::string()));
  table += file;
  if (record_size == 0) return {};  // no layout has empty records; nothing to count
  // Bytes after the last whole record are ignored: 8 + 25 bytes with records of 10 give a count of
  // 2.
  if (std::memcmp(begin, kFLD0Magic, 4) == 0)
    return {begin + kFLD0HeaderSize, static_cast<std::int64_t>((size - kFLD0HeaderSize) / record_size)};
  if (std::memcmp(begin, kFLD1Magic, 4) != 0)
    return Reject(126, "unknown file version. " + table);
  // The first check let 8 bytes through; the fields at 8 and 12 may be read only once 16 are known
  // to be there.
  if (size < kFLD1HeaderSize)
    return Reject(105, "header size. read size:" + std::to_string(size) + " header size:" +
                           std::to_string(kFLD1HeaderSize) + " " + table);
  FLDHeaderCheck result{begin + kFLD1HeaderSize,
                        static_cast<std::int64_t>((size - kFLD1HeaderSize) / record_size)};
  const std::uint32_t recorded_size = ReadU32(begin + 8);
  // A table without a whole record passes whatever record size it states. On a mismatch the check
  // goes on, so a count warning can follow the error; `count` may then stay above zero while
  // `first` is null, so callers must test `first`.
  if (recorded_size != record_size && result.count != 0) {
    Report("error", 113, "element size. request size:" + std::to_string(record_size) + " recorded size:" +
                             std::to_string(recorded_size) + " " + table);
    result.first = nullptr;
    result.rejected = true;
  }
  const auto recorded_count = static_cast<std::int32_t>(ReadU32(begin + 12));
  if (recorded_count != result.count) {
    Report("warning", 118, "element count. read count:" + std::to_string(result.count) +
                               " recorded count:" + std::to_string(recorded_count) + " " + table);
    // The recorded count can only lower the result: with 3 whole records present, a recorded 2
    // gives 2 and a recorded 5 stays 3. It is read as signed, so 0xFFFFFFFF becomes -1, which
    // FindRecords turns into an empty range.
    if (recorded_count < result.count) result.count = recorded_count;
  }
  return result;
}

FLDRecords FindRecords(const std::uint8_t* data, std::size_t size, const char* name, bool header,
                       std::uint32_t record_size, const char* path) {
  if (!data || size == 0 || record_size == 0) return {};
  FLDHeaderCheck found;
  if (header) {
    found = CheckHeader(data, data + size, name, record_size, path);
  } else {
    found = {data, static_cast<std::int64_t>(size / record_size)};
  }
  if (!found.first || found.count <= 0) return {nullptr, nullptr, found.rejected};
  // The count never exceeds the whole records in the data, so `end` stays within it: 3 records of
  // 10 bytes end 30 bytes after `first`.
  return {found.first, found.first + static_cast<std::size_t>(found.count) * record_size, false};
}

}  // namespace

FLDHeaderCheck CheckFLDHeader(const std::uint8_t* begin, const std::uint8_t* end, const char* name,
                              std::uint32_t record_size) {
  return CheckHeader(begin, end, name, record_size, nullptr);
}

FLDRecords FindFLDRecords(const std::uint8_t* data, std::size_t size, const char* name, bool header,
                          std::uint32_t record_size) {
  return FindRecords(data, size, name, header, record_size, nullptr);
}

FLDTable LoadFLDTable(const char* name, bool header, std::uint32_t record_size) {
  FLDTable table;
  const std::string path = GetResourcePath(10, name ? name : "");  // data\%s.dat
  DWORD size = 0;
  // The table owns the file's bytes, and `first` and `end` point into them, so they are valid only
  // while this buffer lives.
  table.buffer.reset(!path.empty() ? LoadWholeFile(path.c_str(), &size) : nullptr);
  if (!table.buffer) return table;
  const FLDRecords records =
      FindRecords(static_cast<const std::uint8_t*>(table.buffer.get()), size, name, header, record_size, path.c_str());
  table.first = records.first;
  table.end = records.end;
  return table;
}
