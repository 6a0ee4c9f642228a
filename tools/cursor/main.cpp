// vostrel-cursor: writes the cursor-set file "mainCursor.dat" from its readable JSON form
// and reads it back through the engine's reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/files/file_access.h"
#include "core/log.h"
#include "common/input_file.h"
#include "common/json_input.h"
#include "common/tool_options.h"
#include "cursor_json.h"
#include "platform/files/disk_path.h"

namespace {

using cursor_tool::tool_error;

constexpr const char* kUsage =
    "usage:\n"
    "  vostrel-cursor write IN.json OUT.dat   cursor sets from their readable form\n"
    "  vostrel-cursor dump FILE.dat           the readable form of a cursor-set file\n"
    "  vostrel-cursor --help | --version\n";

using tool_input::EnginePath;

// Turns a failed load into an exception, so callers get a filled buffer or none at all, and the
// message travels up to main.
FileBuffer LoadInput(const std::string& path) {
  std::string problem;
  FileBuffer buffer = tool_input::Load(path, &problem);
  if (!buffer) throw tool_error(problem);
  return buffer;
}

// Parsing and serialising finish in memory before the output path is touched, so faulty JSON
// leaves an existing OUT.dat as it was.
int Write(const std::string& in, const std::string& out) {
  const std::vector<std::uint8_t> bytes =
      SerializeCursorRecords(tool_input::CompileJsonFile<tool_error>(in, cursor_tool::ParseCursorJson));
  // Input without sets serialises to no bytes. Saving that would leave a file that dump refuses as
  // shorter than one record.
  if (bytes.empty()) throw tool_error(in + ": no sets");
  if (!SaveFileSafely(EnginePath(out).c_str(), bytes.data(), static_cast<DWORD>(bytes.size())))
    throw tool_error("cannot write " + out);
  return 0;
}

// Every record is checked before the JSON is printed, so a rejected file puts nothing on stdout.
int Dump(const std::string& path) {
  const FileBuffer buffer = LoadInput(path);
  if (buffer.size() < kCursorRecordSize)
    throw tool_error(path + ": not a cursor set: shorter than one " + std::to_string(kCursorRecordSize) +
                     "-byte record");
  const std::vector<CursorRecord> records = ParseCursorRecords(buffer.data(), buffer.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
  // The check reads the raw bytes, not the parsed records. Both use the same index: with 360-byte
  // records, record 2 starts at byte 720.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (const std::string problem = cursor_tool::CursorRecordProblem(bytes + i * kCursorRecordSize); !problem.empty())
      throw tool_error(path + ": not a cursor set: record " + std::to_string(i) + " (at byte " +
                       std::to_string(i * kCursorRecordSize) + "): " + problem);
  // An 800-byte file holds two records (720 bytes) and leaves 80. That is only a warning, and it
  // goes to stderr so that redirected stdout stays pure JSON.
  if (buffer.size() % kCursorRecordSize)
    std::cerr << "vostrel-cursor: " << path << ": " << buffer.size() % kCursorRecordSize
              << " bytes after the last whole record are ignored\n";
  std::cout << cursor_tool::CursorJson(records);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (const int answered = tool_options::Answer("vostrel-cursor", kUsage, args); answered >= 0) return answered;
  if (args.size() == 3 && args[0] == "write") return Write(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  // Only an unfamiliar first word is reported as an unknown command. "dump" without a file is a
  // known word with the wrong argument count and falls through to the usage error.
  if (!args.empty()) {
    const std::vector<std::string> known = {"write", "dump"};
    if (std::find(known.begin(), known.end(), args[0]) == known.end())
      return tool_options::UnknownCommand("vostrel-cursor", args[0], kUsage);
  }
  return tool_options::UsageError(kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's log lines reach stderr through the debugger output; the game's own log
  // file is left alone.
  SetLogPath("/dev/null");
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "vostrel-cursor: " << e.what() << '\n';
  }
  return 1;
}
