// FLD headers are written from the same layout constants the reader checks.
#include "vlib/vdlFLDWriter.h"

#include <cstring>
#include <stdexcept>

#include "vlib/vdlFLD.h"

namespace {

// Writes the low byte first whatever the machine's byte order, as ReadU32 expects: 0x01020304
// becomes 04 03 02 01.
void PutU32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> MakeFLDFile(FLDFormat format, std::uint32_t record_size,
                                      const std::vector<std::uint8_t>& records) {
  // Zero is tested first, since the remainder by zero is undefined.
  if (record_size == 0 || records.size() % record_size != 0)
    throw std::invalid_argument("records are not whole records of the record size");
  const std::size_t header = format == FLDFormat::fld1   ? kFLD1HeaderSize
                             : format == FLDFormat::fld0 ? kFLD0HeaderSize
                                                         : 0;
  const std::size_t total = header + records.size();
  const std::size_t count = records.size() / record_size;
  // The count stops at 0x7FFFFFFF because the reader takes that field as a signed 32-bit number.
  if (total > 0xFFFFFFFFu || count > 0x7FFFFFFF) throw std::length_error("table too large for an FLD file");
  std::vector<std::uint8_t> out(total);
  if (format != FLDFormat::headerless) {
    std::memcpy(out.data(), format == FLDFormat::fld1 ? kFLD1Magic : kFLD0Magic, 4);
    // The size field includes the header, as the reader compares it with the whole file: three
    // 10-byte records behind an FLD1 header give 46.
    PutU32(out.data() + 4, static_cast<std::uint32_t>(total));
    if (format == FLDFormat::fld1) {
      PutU32(out.data() + 8, record_size);
      PutU32(out.data() + 12, static_cast<std::uint32_t>(count));
    }
  }
  if (!records.empty()) std::memcpy(out.data() + header, records.data(), records.size());
  return out;
}
