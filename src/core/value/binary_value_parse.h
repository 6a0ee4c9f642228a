// Reading a binary value document into a tree. Parsing never fails loudly: bad data
// gives an empty or partial tree, and nothing is read past the end of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/value/binary_value_document.h"

namespace binary_value {

// Containers nested deeper than this end the parse: the program's data never comes
// close, and a tree walked recursively must not exhaust the stack.
constexpr std::size_t max_depth = 512;

// Builds the tree of [pos, end) into result; pos is left where reading stopped.
// With lower_keys, object keys are lower-cased.
void deserialize(document_t& result, const std::uint8_t*& pos, const std::uint8_t* end, bool lower_keys);

document_t& parse(document_t& result, const std::uint8_t*& pos, const std::uint8_t* end, bool lower_keys);
// As parse over [data, data + size), and checks that the document is whole: a string section
// with its end, a root container closed by its own end mark and every key and value inside
// the data. Null when it is; else what is wrong (the tree then holds what could be read).
const char* parse_whole(document_t& result, const std::uint8_t* data, std::size_t size, bool lower_keys);

// The whole vector, keys as they are; the vector must outlive the tree.
document_t& parse(document_t& result, const std::vector<std::uint8_t>& bytes);

}  // namespace binary_value
