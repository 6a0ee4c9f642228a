// Loading binary value files from the data folder (disk first, then the archives).
#include "core/value/loaded_value.h"

#include <stdexcept>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/value/basic_string.h"
#include "core/value/binary_value_parse.h"

namespace velmora {

namespace {
constexpr resource_kind kDataFile = 10;  // data\%s.dat
}

void loaded_value_t::load(loaded_value_t& result, const request_t& request) {
  const char* name = request.name ? request.name : "";
  result = loaded_value_t();
  // An unusable name gives an empty path, already logged by the path builder.
  const char* path = GetResourcePath(kDataFile, name);
  DWORD size = 0;
  void* block = *path ? LoadWholeFile(path, &size) : nullptr;
  result.buffer_.reset(block);
  if (!block || size == 0) {
    if (request.throw_on_failure) throw std::runtime_error(string_t::format("can't load. %s", name).c_str());
    return;
  }
  const auto* pos = static_cast<const std::uint8_t*>(block);
  binary_value::deserialize(result.root_, pos, pos + size, request.lower_keys);
  if (request.throw_on_failure && result.root_.is_empty())
    throw std::runtime_error(string_t::format("can't deserialize. %s", name).c_str());
}

}  // namespace velmora
