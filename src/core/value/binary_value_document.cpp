// Ownership of value-tree nodes: containers delete their vector or map with the node.
#include "core/value/binary_value_document.h"

namespace binary_value {

// Any other kind leaves an empty node that still keeps the table, because the payload and the tag
// stay at their defaults.
document_t::document_t(kind_t container, table_ptr table) : table_(std::move(table)) {
  if (container == kind_array) {
    payload_ = new array_t();
    kind_or_end_ = kind_array;
  } else if (container == kind_object) {
    auto* map = new object_t(8);
    map->max_load_factor(1.0f);
    payload_ = map;
    kind_or_end_ = kind_object;
  }
}

// The end address doubles as the tag: being above kind_object, it makes is_scalar() true without a
// separate kind field. The const_cast only fits the pointer into payload_; lead() hands it out as
// const again.
document_t document_t::scalar(const std::uint8_t* lead, const std::uint8_t* end, table_ptr table) {
  document_t node;
  node.payload_ = const_cast<std::uint8_t*>(lead);
  node.kind_or_end_ = reinterpret_cast<std::uintptr_t>(end);
  node.table_ = std::move(table);
  return node;
}

document_t::document_t(document_t&& other) noexcept
    : payload_(other.payload_), kind_or_end_(other.kind_or_end_), table_(std::move(other.table_)) {
  // The source must give up its container, or both destructors would delete it.
  other.payload_ = nullptr;
  other.kind_or_end_ = kind_empty;
}

document_t& document_t::operator=(document_t&& other) noexcept {
  if (this != &other) {
    // Frees the container held so far before its pointer is overwritten; the check above keeps
    // self-assignment from destroying its own contents.
    reset();
    payload_ = other.payload_;
    kind_or_end_ = other.kind_or_end_;
    table_ = std::move(other.table_);
    other.payload_ = nullptr;
    other.kind_or_end_ = kind_empty;
  }
  return *this;
}

document_t::~document_t() { reset(); }

// A scalar matches neither kind, so its pointer into the source buffer is dropped, not freed.
// Deleting a container destroys its child nodes, which run reset in turn.
void document_t::reset() noexcept {
  if (kind_or_end_ == kind_array) delete static_cast<array_t*>(payload_);
  if (kind_or_end_ == kind_object) delete static_cast<object_t*>(payload_);
  payload_ = nullptr;
  kind_or_end_ = kind_empty;
  table_.reset();
}

const document_t* document_t::find(const string_t& key) const {
  const object_t* map = as_object();
  if (!map) return nullptr;
  auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

const document_t* document_t::at(std::size_t index) const {
  const array_t* vec = as_array();
  return vec && index < vec->size() ? &(*vec)[index] : nullptr;
}

std::size_t document_t::size() const {
  if (const array_t* vec = as_array()) return vec->size();
  if (const object_t* map = as_object()) return map->size();
  return 0;
}

}  // namespace binary_value
