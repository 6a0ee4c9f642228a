// vostrel-pak: makes, lists and unpacks the game's "*.pak" archives with the engine's own
// format code, so an archive made elsewhere can be checked by the reader the game uses.
#include <cstdio>
#include <string>

#include "core/log.h"
#include "pak_commands.h"

namespace {

int Usage() {
  std::fputs(
      "usage: vostrel-pak create DIR OUT.pak    pack a folder tree into an archive\n"
      "       vostrel-pak list IN.pak           print each entry's path and unpacked size\n"
      "       vostrel-pak extract IN.pak DIR    write every entry as a file under DIR\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's log lines (a damaged archive's reason) go to stderr only, not to the game's log.
  SetLogPath("/dev/null");
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "create" && argc == 4) return PakCreate(argv[2], argv[3]);
  if (command == "list" && argc == 3) return PakList(argv[2]);
  if (command == "extract" && argc == 4) return PakExtract(argv[2], argv[3]);
  return Usage();
}
