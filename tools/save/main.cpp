// vostrel-save: prints a game save's header and sections, checking every length on the way,
// so that a save can be looked into without starting the game.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/files/file_access.h"
#include "core/log.h"
#include "platform/files/disk_path.h"
#include "scenario/save/save_image.h"
#include "scenario/save/save_thumbnail.h"
#include "script/script_var_block.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  vostrel-save dump FILE   header, sections and script-state block of a save file, and\n"
    "                          the thumbnail beside it checked for the file's slot\n";

std::string EnginePath(const std::string& path) {
  return platform::NativeToEngine(std::filesystem::absolute(path).string());
}

std::uint32_t GetLE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The script variables lead the body; the sections after them belong to the party record
// and the dungeon and are shown by their length.
void DumpBody(const std::vector<std::uint8_t>& body) {
  std::printf("body: %zu bytes\n", body.size());
  ScriptVarMap vars;
  if (body.size() < kScriptVarBlockHeaderSize || !LoadScriptVars(vars, body.data(), body.size())) {
    std::printf("  script variables: damaged\n");
    return;
  }
  const std::uint32_t varBytes = GetLE32(body.data() + 8);
  std::printf("  script variables: %u bytes, %zu variables\n", varBytes, vars.size());
  for (const auto& [name, cell] : vars) std::printf("    %s\n", name.c_str());
  std::printf("  party and dungeon sections: %zu bytes\n", body.size() - varBytes);
}

// The thumbnail beside the save, checked for the slot the file name gives ("save005" is
// slot 4).
void DumpThumbnail(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string stem = file.stem().string();
  std::filesystem::path picture = file;
  picture.replace_extension(".bmp");
  if (!std::filesystem::exists(picture)) {
    std::printf("thumbnail: none\n");
    return;
  }
  int number = 0;
  if (stem.size() != 7 || stem.compare(0, 4, "save") != 0 || std::sscanf(stem.c_str() + 4, "%3d", &number) != 1) {
    std::printf("thumbnail: present, slot unknown from the file name\n");
    return;
  }
  const FileBuffer bytes = LoadFileBuffer(EnginePath(picture.string()).c_str());
  save::ThumbnailContent content;
  if (bytes && save::ParseThumbnailFile(bytes.data(), bytes.size(), number - 1, &content))
    std::printf("thumbnail: slot %d, label \"%s\", bitmap %zu bytes\n", number - 1, content.label.c_str(),
                content.bitmap.size());
  else
    std::printf("thumbnail: not usable for slot %d\n", number - 1);
}

int Dump(const std::string& path) {
  const FileBuffer file = LoadFileBuffer(EnginePath(path).c_str());
  if (!file) {
    std::cerr << "vostrel-save: cannot read " << path << '\n';
    return 1;
  }
  save::SaveImage image;
  std::string why;
  if (!save::ParseSaveFile(file.data(), file.size(), image, &why)) {
    std::cerr << "vostrel-save: " << path << ": damaged: " << why << '\n';
    return 1;
  }
  const save::SaveImageHeader& h = image.header;
  std::printf("size: %u\nversion: %u\nproduct version: %u.%u.%u\nproduct: %s\nbuild: %s\n", h.size, h.version,
              h.productVersion >> 24, (h.productVersion >> 16) & 0xFF, h.productVersion & 0xFFFF, h.productName,
              h.build);
  std::printf("title: %s\nscript: %s\nlabel: %s\n", h.title, h.scriptName, h.label);
  DumpBody(image.body);
  if (h.version > 1)
    std::printf("script state: %zu bytes\n", image.scriptState.size());
  else
    std::printf("script state: none (version 1)\n");
  DumpThumbnail(path);
  if (!save::IsLoadableSaveImage(image, &why)) {
    std::printf("loadable: no (%s)\n", why.c_str());
    return 1;
  }
  std::printf("loadable: yes\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetLogPath("/dev/null");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  std::cerr << kUsage;
  return 2;
}
