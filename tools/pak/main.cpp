// vostrel-pak: makes, lists and unpacks the game's "*.pak" archives with the engine's own
// format code, so an archive made elsewhere can be checked by the reader the game uses.
#include <cstdio>
#include <string>
#include <vector>

#include "common/tool_options.h"
#include "core/log.h"
#include "pak_commands.h"

namespace {

constexpr const char* kUsage =
    "usage: vostrel-pak create DIR OUT.pak    pack a folder tree into an archive\n"
    "       vostrel-pak list IN.pak           print each entry's path and unpacked size, checking its data\n"
    "       vostrel-pak extract IN.pak DIR    write every entry as a file under DIR\n"
    "       vostrel-pak --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
  // The engine's log lines (a damaged archive's reason) go to stderr only, not to the game's log.
  SetLogPath("/dev/null");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int answered = tool_options::Answer("vostrel-pak", kUsage, args); answered >= 0) return answered;
  if (args.size() == 3 && args[0] == "create") return PakCreate(args[1], args[2]);
  if (args.size() == 2 && args[0] == "list") return PakList(args[1]);
  if (args.size() == 3 && args[0] == "extract") return PakExtract(args[1], args[2]);
  if (!args.empty() && args[0] != "create" && args[0] != "list" && args[0] != "extract")
    return tool_options::UnknownCommand("vostrel-pak", args[0], kUsage);
  return tool_options::UsageError(kUsage);
}
