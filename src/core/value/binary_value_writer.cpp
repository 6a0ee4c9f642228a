// The binary value writer shared by the engine's savers and the value tool.
#include "core/value/binary_value_writer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/value/binary_value_convert.h"

namespace binary_value {
namespace {

// Size class of a length or an entry number: 0 for 0, then 8-, 16- or 32-bit.
unsigned LengthClass(std::size_t n) {
  if (n == 0) return 0;
  if (n <= 0xFF) return 1;
  if (n <= 0xFFFF) return 2;
  // Larger numbers land here too, so callers with a size_t length refuse anything above 0xFFFFFFFF
  // first.
  return 3;
}

}  // namespace

// Every value and container start passes through here, which is what lets a close marker share a
// byte with its successor. The reader undoes this by popping one container and then reading the
// same byte as the next key or value.
void stream_t::lead(std::uint8_t type, unsigned size_class) {
  const std::uint8_t byte = make_lead(type, size_class);
  if (close_pending && !bytes.empty()) {
    bytes.back() = static_cast<std::uint8_t>(close_flag | byte);
    close_pending = false;
  } else {
    bytes.push_back(byte);
  }
}

void stream_t::append(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

// Lowest byte first: 0x0102 with width 2 gives 02 01. The width must not exceed 8, as a shift by
// 64 bits is undefined.
void stream_t::append_le(std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

writer_t::writer_t(bool string_table) : owned_(std::make_unique<stream_t>()), stream_(owned_.get()) {
  if (string_table) {
    owned_->table = std::make_unique<stream_t::string_table_t>();
    owned_->table->section.reserve(4096);
    // A leading zero byte is how the reader recognises a string section.
    owned_->table->section.push_back(0x00);
  }
  write_type(type_object);
}

writer_t::writer_t(writer_t& parent) : stream_(parent.stream_) {}

// The stream lives on the heap, so moving a root writer leaves its address, and the children's
// pointers to it, valid. Clearing open_ in the source keeps the container from being closed twice.
writer_t::writer_t(writer_t&& other) noexcept
    : owned_(std::move(other.owned_)), stream_(other.stream_), open_(other.open_) {
  other.open_ = false;
}

// A child has to be destroyed or closed before its parent writes again, or the parent's next value
// lands inside the child's container.
writer_t::~writer_t() { close(); }

void writer_t::close() {
  if (!open_) return;
  // Always a byte of its own: two closes in a row give two markers, and only the last can be
  // absorbed by the next lead byte.
  stream_->bytes.push_back(close_flag);
  stream_->close_pending = true;
  open_ = false;
}

void writer_t::write_type(std::uint8_t type) {
  // The root's container may still be exchanged while nothing has been written into it:
  // a document whose root is an array begins with write_type(8).
  if (owned_ && open_ && stream_->bytes.size() == 1 && !stream_->close_pending) {
    stream_->bytes.clear();
    // With open_ cleared, the close() below writes no marker for the discarded root.
    open_ = false;
  }
  close();
  stream_->lead(type, 0);
  open_ = true;
}

// The container ends when the returned writer goes away, so ignoring the result writes an empty
// array.
writer_t writer_t::begin_array() {
  writer_t child(*this);
  child.write_type(type_array);
  return child;
}

writer_t writer_t::begin_object() {
  writer_t child(*this);
  child.write_type(type_object);
  return child;
}

// The key must directly precede its value, since the reader takes the two in turn inside an
// object; inside an array the key would be read as an element.
writer_t writer_t::begin_member_array(const char* key) {
  write_string(key);
  return begin_array();
}

writer_t writer_t::begin_member_object(const char* key) {
  write_string(key);
  return begin_object();
}

void writer_t::write_int(std::int32_t v) {
  if (v == 0) {
    stream_->lead(type_int, 0);
  } else if (v >= -128 && v <= 127) {
    stream_->lead(type_int, 1);
    // The cast keeps the two's complement low byte: -2 is written as FE. 200 is above 127 and
    // takes the two-byte form C8 00.
    stream_->append_le(static_cast<std::uint32_t>(v), 1);
  } else if (v >= -32768 && v <= 32767) {
    stream_->lead(type_int, 2);
    stream_->append_le(static_cast<std::uint32_t>(v), 2);
  } else {
    stream_->lead(type_int, 3);
    stream_->append_le(static_cast<std::uint32_t>(v), 4);
  }
}

void writer_t::write_uint(std::uint32_t v) {
  const unsigned cls = LengthClass(v);
  stream_->lead(type_uint, cls);
  stream_->append_le(v, payload_size(make_lead(type_uint, cls)));
}

void writer_t::write_float(float f) {
  // Whole numbers in the 32-bit range are smaller as integers (0.0 becomes one byte).
  if (f >= -2147483648.0f && f < 2147483648.0f) {
    const auto i = static_cast<std::int32_t>(f);
    if (static_cast<float>(i) == f) {
      write_int(i);
      return;
    }
  }
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  stream_->lead(type_float, 3);
  stream_->append_le(bits, 4);
}

void writer_t::write_string(const char* text) { write_string(text, text ? std::strlen(text) : 0); }

void writer_t::write_string(const char* text, std::size_t length) {
  if (length > 0xFFFFFFFFu) throw std::length_error("binary value text too long");
  // An entry has a single length byte and a zero there ends the section, hence 1 to 255; other
  // lengths go inline.
  if (stream_->table && length >= 1 && length <= 255) {
    auto& table = *stream_->table;
    // A new text gets the current count as its number, so "a", "b", "a" are written as references
    // 0, 1, 0.
    auto [it, inserted] = table.entries.try_emplace(std::string(text, length), table.count);
    if (inserted) {
      ++table.count;
      table.section.push_back(static_cast<std::uint8_t>(length));
      table.section.insert(table.section.end(), text, text + length);
    }
    const std::uint32_t index = it->second;
    const unsigned cls = LengthClass(index);
    stream_->lead(type_string_ref, cls);
    stream_->append_le(index, payload_size(make_lead(type_string_ref, cls)));
    return;
  }
  write_inline_string(text, length);
}

void writer_t::write_inline_string(const char* text, std::size_t length) {
  if (length > 0xFFFFFFFFu) throw std::length_error("binary value text too long");
  const unsigned cls = LengthClass(length);
  stream_->lead(type_string, cls);
  stream_->append_le(length, payload_size(make_lead(type_string, cls)));
  stream_->append(text, length);
}

void writer_t::write_scalar(std::uint8_t type, unsigned size_class, std::uint64_t payload) {
  stream_->lead(type, size_class);
  const std::size_t width = payload_size(make_lead(type, size_class));
  stream_->append_le(payload, width < 8 ? width : 8);
  // The payload holds 8 bytes at most; a wider class is filled up with zeros so that the value
  // keeps its full width.
  for (std::size_t i = 8; i < width; ++i) stream_->bytes.push_back(0);
}

void writer_t::preset_strings(const std::vector<std::string>& entries) {
  if (!stream_->table) throw std::logic_error("preset_strings needs a writer with a string section");
  auto& table = *stream_->table;
  for (const std::string& text : entries) {
    if (text.empty() || text.size() > 255) throw std::length_error("a string-section entry holds 1-255 bytes");
    table.entries.try_emplace(text, static_cast<std::uint32_t>(table.count));
    // Counts repeated texts too, because a reference is a position in the section: "a", "a", "b"
    // maps "a" to 0 and "b" to 2.
    ++table.count;
    table.section.push_back(static_cast<std::uint8_t>(text.size()));
    table.section.insert(table.section.end(), text.begin(), text.end());
  }
}

void writer_t::write_binary(const void* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) throw std::length_error("binary value blob too long");
  const unsigned cls = LengthClass(size);
  stream_->lead(type_binary, cls);
  stream_->append_le(size, payload_size(make_lead(type_binary, cls)));
  stream_->append(data, size);
}

void writer_t::write_bool(bool v) { stream_->lead(v ? type_true : type_false, 0); }

void writer_t::write_null() { stream_->lead(type_null, 0); }

void writer_t::write_int64(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) {
    write_int(static_cast<std::int32_t>(v));
    return;
  }
  stream_->lead(type_int, 4);
  stream_->append_le(static_cast<std::uint64_t>(v), 8);
}

void writer_t::write_uint64(std::uint64_t v) {
  if (v <= UINT32_MAX) {
    write_uint(static_cast<std::uint32_t>(v));
    return;
  }
  stream_->lead(type_uint, 4);
  stream_->append_le(v, 8);
}

void writer_t::write_double(double d) {
  // A double that a float holds exactly (NaN and infinities too) takes the float forms.
  if (!std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max()) {
    const auto f = static_cast<float>(d);
    if (static_cast<double>(f) == d || std::isnan(d)) {
      write_float(f);
      return;
    }
  }
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  stream_->lead(type_float, 4);
  stream_->append_le(bits, 8);
}

// Child writers must be gone by now: one closed later would put its marker into the emptied
// stream.
std::vector<std::uint8_t> writer_t::finish() {
  close();
  std::vector<std::uint8_t> out;
  // A size of 1 means only the leading zero is there, so the document starts straight with its
  // root.
  if (stream_->table && stream_->table->section.size() > 1) {
    out = std::move(stream_->table->section);
    out.push_back(0x00);
    out.insert(out.end(), stream_->bytes.begin(), stream_->bytes.end());
    // Entries, count and section are reset together, because the numbers in the map are positions
    // in the section.
    stream_->table->entries.clear();
    stream_->table->count = 0;
    stream_->table->section.assign(1, 0x00);
  } else {
    out = std::move(stream_->bytes);
  }
  stream_->bytes.clear();
  // If left set, the flag would outlast the next document's first lead byte, and the second would
  // overwrite it.
  stream_->close_pending = false;
  return out;
}

}  // namespace binary_value
