// Writing FLD record tables (the data tools build them; the engine only reads them).
#pragma once

#include <cstdint>
#include <vector>

enum class FLDFormat { headerless, fld0, fld1 };

// A table file of the given form around `records`, which holds whole records of
// record_size bytes. Throws std::length_error for a table past the 32-bit size field.
std::vector<std::uint8_t> MakeFLDFile(FLDFormat format, std::uint32_t record_size,
                                      const std::vector<std::uint8_t>& records);
