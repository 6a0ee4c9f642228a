// `velmora::loaded_value_t`: a binary value file from the data folder, parsed, together
// with the buffer its scalar leaves point into, so the two live and die together.
#pragma once

#include "core/files/file_buffer.h"
#include "core/value/binary_value_document.h"

namespace velmora {

class loaded_value_t {
 public:
  struct request_t {
    const char* name = "";     // data\<name>.dat
    bool lower_keys = false;   // lower-case object keys while parsing
    bool throw_on_failure = false;
  };

  loaded_value_t() = default;
  loaded_value_t(loaded_value_t&& other) noexcept = default;
  loaded_value_t& operator=(loaded_value_t&& other) noexcept = default;
  ~loaded_value_t() = default;

  // Loads and parses the file. An empty tree when it is missing, empty or not a
  // document; with throw_on_failure those throw std::runtime_error with "can't load. %s"
  // or "can't deserialize. %s" and the name.
  static void load(loaded_value_t& result, const request_t& request);
  static loaded_value_t load(const request_t& request) {
    loaded_value_t result;
    load(result, request);
    return result;
  }

  const binary_value::document_t& root() const { return root_; }
  binary_value::document_t& root() { return root_; }

 private:
  LocalMemoryHolder buffer_;  // declared first: the tree points into it
  binary_value::document_t root_;
};

}  // namespace velmora
