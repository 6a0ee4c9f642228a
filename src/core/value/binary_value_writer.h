// Writing binary value documents. A root writer owns the output stream and begins the
// root object; child writers share the stream and close their container when they go
// away. Values take the smallest size class that holds them, and a close marker is
// folded into the next lead byte where one follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/value/basic_string.h"

namespace binary_value {

struct stream_t {
  // Texts written by reference and the string section being built for them.
  struct string_table_t {
    std::unordered_map<std::string, std::uint32_t> entries;  // a text's first entry
    std::vector<std::uint8_t> section;
    std::uint32_t count = 0;  // entries in the section (a preset one may repeat a text)
  };

  std::unique_ptr<string_table_t> table;
  std::vector<std::uint8_t> bytes;
  bool close_pending = false;  // the last byte is a 0x80 that the next lead byte may absorb

  void lead(std::uint8_t type, unsigned size_class);
  void append(const void* data, std::size_t size);
  void append_le(std::uint64_t value, std::size_t width);
};

class writer_t {
 public:
  // A root writer with a fresh stream and the root object begun. With string_table,
  // texts of 1-255 bytes are written once into a string section and referred to.
  explicit writer_t(bool string_table = false);
  // A child writer on the parent's stream, with no container open yet.
  explicit writer_t(writer_t& parent);
  writer_t(writer_t&& other) noexcept;
  writer_t& operator=(writer_t&&) = delete;
  writer_t(const writer_t&) = delete;
  writer_t& operator=(const writer_t&) = delete;
  ~writer_t();

  // Begins a container (8 array, 9 object), closing the one this writer had open. On a root
  // writer with nothing written yet it replaces the root object (an array root).
  void write_type(std::uint8_t type);

  writer_t begin_array();
  writer_t begin_object();
  writer_t begin_member_array(const char* key);
  writer_t begin_member_object(const char* key);

  void write_int(std::int32_t v);
  void write_uint(std::uint32_t v);
  void write_float(float f);
  void write_string(const char* text);
  void write_string(const char* text, std::size_t length);
  void write_string(const velmora::basic_string_t<char>& text) { write_string(text.c_str(), text.size()); }
  void write_binary(const void* data, std::size_t size);
  void write_bool(bool v);
  void write_null();
  // Wider forms for the tools; they fall back to the 32-bit forms when those suffice.
  void write_int64(std::int64_t v);
  void write_uint64(std::uint64_t v);
  void write_double(double d);
  // Exact forms for the value tool, which writes back what it read byte for byte: a scalar
  // of any type and size class with its payload (little-endian, the class's width); a text
  // written inline also where the string section would take it; a reference to an entry.
  void write_scalar(std::uint8_t type, unsigned size_class, std::uint64_t payload);
  void write_inline_string(const char* text, std::size_t length);
  // Root writers with a string section only: the section begins with these entries in this
  // order (a text repeated refers to its first entry), before any value is written.
  void preset_strings(const std::vector<std::string>& entries);
  bool has_string_table() const { return stream_->table != nullptr; }

  // Closes the root and moves the finished document out; the stream is left empty.
  std::vector<std::uint8_t> finish();

 private:
  void close();

  std::unique_ptr<stream_t> owned_;
  stream_t* stream_;
  bool open_ = false;
};

}  // namespace binary_value
