// `vostrel-value dump`: the engine's reader, a check that names the first value that does not
// fit its data (so a damaged file fails loudly here), and the readable JSON that `write`
// turns back into the same bytes; a document with a form that JSON does not keep is named.
#include <iostream>
#include <sstream>

#include "commands.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "json_dump.h"
#include "json_value.h"
#include "platform/text_encoding.h"
#include "tool_common.h"

namespace value_tool {
namespace {

using namespace binary_value;

// Why a scalar cannot be read, or null when it reads.
const char* ScalarProblem(const document_t& node) {
  const std::uint8_t type = type_of(*node.lead());
  switch (type) {
    case type_null:
    case type_false:
    case type_true: return nullptr;
    case type_int:
    case type_uint:
    case type_float: return to_double(node).valid ? nullptr : "a number in a size class its type does not have";
    case type_string:
    case type_string_ref: return to_text(node).valid ? nullptr : "a text that runs past its data or table";
    case type_binary: return binary_range(node).valid ? nullptr : "binary data that runs past its data";
    default: return "an invalid value type";
  }
}

void Check(const document_t& node, const std::uint8_t* begin) {
  if (const array_t* elements = node.as_array()) {
    for (const document_t& element : *elements) Check(element, begin);
  } else if (const object_t* members = node.as_object()) {
    for (const auto& [key, value] : *members) Check(value, begin);
  } else if (node.is_scalar()) {
    if (const char* problem = ScalarProblem(node)) {
      std::ostringstream os;
      os << "offset " << (node.lead() - begin) << ": " << problem << " (lead byte 0x" << std::hex
         << static_cast<int>(*node.lead()) << ")";
      throw tool_error(os.str());
    }
  }
}

}  // namespace

int DumpValueFile(const std::string& path, bool utf8) {
  const FileBuffer file = LoadDataFile(path);
  const std::uint8_t* const begin = file.data();
  const std::uint8_t* const end = begin + file.size();
  document_t doc;
  const std::uint8_t* pos = begin;
  parse(doc, pos, end, false);
  if (doc.is_empty())
    throw tool_error(path + ": not a binary value document (no array or object at the root)");
  // A finished root leaves the reader on its close marker.
  if (pos >= end) throw tool_error(path + ": the data ends before the root container closes (cut short, or a length runs past the end)");
  if (!(*pos & close_flag))
    throw tool_error(path + ": containers nested deeper than " + std::to_string(max_depth) + " levels");
  try {
    Check(doc, begin);
  } catch (const tool_error& e) {
    throw tool_error(path + ": " + e.what());
  }
  if (end - pos > 1) std::cerr << "vostrel-value: " << path << ": note: " << (end - pos - 1) << " bytes after the root are not read\n";


  const std::string json = DocumentJson(begin, file.size());
  const std::string shown = utf8 ? json : platform::Utf8ToCp932(json);
  std::cout << shown;
  std::cout.flush();

  // The dump is checked the way `write` reads it back: what it would write is compared with
  // the document's bytes (up to the root's close).
  const std::vector<std::uint8_t> original(begin, pos + 1);
  auto written = [&shown](bool cp932) {
    try {
      return CompileValueJson(JsonTextAsUtf8(shown, cp932), false);
    } catch (const std::exception&) {  // the tool's own errors and the JSON library's
      return std::vector<std::uint8_t>();
    }
  };
  const std::vector<std::uint8_t> back = written(false);
  if (back != original) {
    if (!utf8 && written(true) == original) {
      std::cerr << "vostrel-value: " << path << ": note: this dump reads as UTF-8 too; write it back with --cp932\n";
    } else {
      std::size_t at = 0;
      while (at < back.size() && at < original.size() && back[at] == original[at]) ++at;
      std::cerr << "vostrel-value: " << path << ": note: written back, this dump gives other bytes from offset " << at
                << " on (a form of the data that JSON does not keep)\n";
    }
  }
  return 0;
}

}  // namespace value_tool
