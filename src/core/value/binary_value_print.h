// The text dump of a value tree: JSON-like, keys and strings quoted without escaping,
// members in the map's own order.
#pragma once

#include <iosfwd>

#include "core/value/binary_value_document.h"

namespace binary_value {

void print(const document_t& node, std::ostream& os);

}  // namespace binary_value
