// The readable form of FLD tables: a record layout and the records in JSON.
//
//   {"format": "FLD1",            FLD0, FLD1 or headerless
//    "record_size": 24,           optional: the layout's size, or more (zero padding)
//    "layout": [{"name": "id", "type": "i32"}, {"name": "name", "type": "char[16]"},
//               {"type": "pad[2]"}, {"name": "rates", "type": "f32[3]"}],
//    "records": [{"id": 1, "name": "...", "rates": [1, 2, 3]}, [2, "...", [0.5]]]}
//
// Field types: i8 u8 i16 u16 i32 u32 i64 u64 f32 f64, char[N] (CP932 text and its
// terminating zero), bytes[N] (hex), pad[N]; a count [N] on a number type makes an
// array. Fields are packed in order; fields a record leaves out are zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace value_tool {

std::vector<std::uint8_t> CompileTableJson(const std::string& json_text);

}  // namespace value_tool
