// `vostrel-value fld`: loads a table file through the engine's FLD reader, so its log
// lines are the ones the game would write, then lists the records in hex.
#include <iostream>

#include "commands.h"
#include "hex_text.h"
#include "tool_common.h"
#include "vlib/vdlFLD.h"

namespace value_tool {

int PrintFLDTable(const std::string& path, std::uint32_t record_size, bool headerless) {
  // As LoadFLDTable does, with the file named on the command line.
  const FileBuffer file = LoadDataFile(path);
  const std::string name = TableName(path);
  const FLDRecords records = FindFLDRecords(file.data(), file.size(), name.c_str(), !headerless, record_size);
  if (records.rejected) throw tool_error(path + ": the table's header does not match (see the log above)");
  const std::size_t count = records.count(record_size);
  std::cout << count << " records of " << record_size << " bytes\n";
  for (std::size_t i = 0; i < count; ++i)
    std::cout << i << ": " << FormatHex(records.first + i * record_size, record_size) << '\n';
  return 0;
}

}  // namespace value_tool
