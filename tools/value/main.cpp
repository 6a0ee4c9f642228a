// vostrel-value: writes binary value files and FLD tables from their readable JSON
// forms, and reads both back through the engine's own readers.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "common/json_input.h"
#include "common/tool_options.h"
#include "core/log.h"
#include "json_table.h"
#include "json_value.h"
#include "tool_common.h"

namespace {

// Runs one of four commands, chosen by the first argument, and turns its outcome into the exit
// status. Each command first takes its own flags out of the argument list, so flags may stand
// anywhere after the command, and then checks how many arguments remain. The two writing commands
// compile a JSON file and store the bytes, and the two reading ones hand over to a print function.
// Errors thrown on the way are caught in main, printed to stderr and end in status 1.
constexpr const char* kUsage =
    "usage:\n"
    "  vostrel-value write IN.json OUT [--strings] [--cp932]\n"
    "                                                binary value file from JSON (--strings: string section;\n"
    "                                                --cp932: the JSON is CP932, as a plain dump is)\n"
    "  vostrel-value table IN.json OUT               FLD table from a JSON layout and records\n"
    "  vostrel-value dump FILE [--utf8]              a binary value file as JSON that write turns back into\n"
    "                                                the same bytes (CP932 text unless --utf8)\n"
    "  vostrel-value fld FILE RECORD_SIZE [--headerless]\n"
    "                                                load a table as the engine does; records in hex\n"
    "  vostrel-value --help | --version\n";

int Usage() { return tool_options::UsageError(kUsage); }

// Usage with the first option that none of the command's flags took named.
int UsageNaming(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg.size() > 1 && arg[0] == '-') return tool_options::Unknown("vostrel-value", "option", arg, kUsage);
  return Usage();
}

// Removes the first match only. A repeated flag stays in the list, fails the caller's argument
// count and is then named by UsageNaming.
bool TakeFlag(std::vector<std::string>& args, const char* flag) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == flag) {
      args.erase(it);
      return true;
    }
  }
  return false;
}

int Run(std::vector<std::string> args) {
  using namespace value_tool;
  // A result of zero or more is the final exit status; a negative one means the arguments hold a
  // command to run.
  if (const int answered = tool_options::Answer("vostrel-value", kUsage, args); answered >= 0) return answered;
  if (args.empty()) return Usage();
  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "write") {
    const bool strings = TakeFlag(args, "--strings");
    const bool cp932 = TakeFlag(args, "--cp932");
    if (args.size() != 2) return UsageNaming(args);
    // The JSON is compiled while the arguments are evaluated, so a compile error throws before
    // WriteFileBytes is called.
    WriteFileBytes(args[1], tool_input::CompileJsonFile<tool_error>(args[0], [&](const std::string& text) {
                     return CompileValueJson(JsonTextAsUtf8(text, cp932), strings);
                   }));
    return 0;
  }
  if (command == "table") {
    if (args.size() != 2) return UsageNaming(args);
    WriteFileBytes(args[1], tool_input::CompileJsonFile<tool_error>(args[0], CompileTableJson));
    return 0;
  }
  if (command == "dump") {
    const bool utf8 = TakeFlag(args, "--utf8");
    if (args.size() != 1) return UsageNaming(args);
    return DumpValueFile(args[0], utf8);
  }
  if (command == "fld") {
    const bool headerless = TakeFlag(args, "--headerless");
    if (args.size() != 2) return UsageNaming(args);
    char* end = nullptr;
    const unsigned long size = std::strtoul(args[1].c_str(), &end, 10);
    // The empty test is separate because strtoul stops at the terminator for "" as it does after a
    // full number. *end catches trailing text such as "24x", and the upper bound keeps the cast
    // below from losing bits.
    if (args[1].empty() || *end || size == 0 || size > 0xFFFFFFFFul) {
      std::cerr << "vostrel-value: RECORD_SIZE must be a whole number above 0\n";
      // A bad argument ends in 2, unlike the 1 that main returns after an exception.
      return 2;
    }
    return PrintFLDTable(args[0], static_cast<std::uint32_t>(size), headerless);
  }
  return tool_options::UnknownCommand("vostrel-value", command, kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's log lines reach stderr through the debugger output; the game's own
  // log file is left alone.
  SetLogPath("/dev/null");
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const value_tool::tool_error& e) {
    std::cerr << "vostrel-value: " << e.what() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "vostrel-value: " << e.what() << '\n';
  }
  // Reached only after one of the handlers has printed its message.
  return 1;
}
