// Binary value documents as the readable JSON that `write` compiles back to the same bytes:
// members in the order of the data, and every value whose bytes the plain JSON form would
// not give back (an unsigned or a wider integer, a 32-bit float, a string-section entry met
// out of order, text that UTF-8 cannot carry) marked by its one-member form.
#pragma once

#include <cstdint>
#include <string>

namespace value_tool {

// The JSON text (UTF-8) of a document that parsed whole and whose values all read;
// [data, data + size) is the document from its first byte.
std::string DocumentJson(const std::uint8_t* data, std::size_t size);

}  // namespace value_tool
