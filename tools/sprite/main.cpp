// vostrel-sprite: writes sprite files (".spr") from their readable JSON form with the
// engine's own writer, and reads them back through the engine's reader and compiler.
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
#include "graphics/sprite/sprite_compile.h"
#include "platform/files/disk_path.h"
#include "platform/text_encoding.h"
#include "common/input_file.h"
#include "common/json_input.h"
#include "common/tool_options.h"
#include "sprite_json.h"

namespace {

using sprite_tool::tool_error;

constexpr const char* kUsage =
    "usage:\n"
    "  vostrel-sprite write IN.json OUT.spr   sprite file from its readable form\n"
    "  vostrel-sprite dump FILE.spr           the readable form of a sprite file\n"
    "  vostrel-sprite info FILE.spr           each animation's length in ms as the engine compiles it\n"
    "  vostrel-sprite --help | --version\n";

using tool_input::EnginePath;

FileBuffer LoadInput(const std::string& path) {
  std::string problem;
  FileBuffer buffer = tool_input::Load(path, &problem);
  if (!buffer) throw tool_error(problem);
  return buffer;
}

// Shared by dump and info. A file the reader rejects ends here with its path before the reason, so
// both go on with fully read contents only.
SpriteFileContents ReadSprite(const std::string& path) {
  const FileBuffer buffer = LoadInput(path);
  SpriteFileContents contents;
  std::string error;
  if (!ReadSpriteFile(buffer.data(), buffer.size(), &contents, &error)) throw tool_error(path + ": " + error);
  return contents;
}

// The steps run from cheap to final: parse, serialise in memory, compile as a trial, save. A
// failure in any of the first three leaves the output file untouched.
int Write(const std::string& in, const std::string& out) {
  const SpriteFileContents contents = tool_input::CompileJsonFile<tool_error>(in, sprite_tool::ParseSpriteJson);
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!WriteSpriteFile(contents, &bytes, &error)) throw tool_error(in + ": " + error);
  // The engine's loader must accept what was written, sounds aside.
  CompiledSpriteAnimations compiled;
  // The compiled result is thrown away; only success or the error text matters. Info passes a
  // callback where this call passes null, so the sound names are not collected here.
  if (!CompileSpriteAnimations(contents.animations, contents.version->spx, nullptr, &compiled, &error))
    throw tool_error(in + ": " + error);
  if (!SaveFileSafely(EnginePath(out).c_str(), bytes.data(), static_cast<DWORD>(bytes.size())))
    throw tool_error("cannot write " + out);
  return 0;
}

// Compiling comes before any printing, so a sprite that does not compile gives an error and no
// partial list.
int Info(const std::string& path) {
  const SpriteFileContents contents = ReadSprite(path);
  std::vector<std::string> sounds;
  // Collects names in the order the compiler asks for them, repeats included. It answers true for
  // each one without looking for a sound file, so info works on a sprite file alone.
  auto noteSound = [&](const std::string& name, int) {
    sounds.push_back(name);
    return true;
  };
  CompiledSpriteAnimations compiled;
  std::string error;
  if (!CompileSpriteAnimations(contents.animations, contents.version->spx, noteSound, &compiled, &error))
    throw tool_error(path + ": " + error);
  // The lengths run parallel to the animations: lengths[i] belongs to animations[i]. Names are
  // held in CP932 and converted to UTF-8 for output.
  for (std::size_t i = 0; i < contents.animations.size(); ++i)
    std::cout << platform::Cp932ToUtf8(contents.animations[i].name) << ' ' << compiled.lengths[i] << '\n';
  for (const std::string& s : sounds) std::cout << "sound " << platform::Cp932ToUtf8(s) << '\n';
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (const int answered = tool_options::Answer("vostrel-sprite", kUsage, args); answered >= 0) return answered;
  if (args.size() == 3 && args[0] == "write") return Write(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") {
    // Dump reads without compiling, so a sprite that info refuses at the compile step can still be
    // shown as JSON.
    std::cout << sprite_tool::SpriteJson(ReadSprite(args[1]));
    return 0;
  }
  if (args.size() == 2 && args[0] == "info") return Info(args[1]);
  // A known command with the wrong number of arguments, such as "write" with one path, skips this
  // report and gets the usage error below.
  if (!args.empty()) {
    const std::vector<std::string> known = {"write", "dump", "info"};
    if (std::find(known.begin(), known.end(), args[0]) == known.end())
      return tool_options::UnknownCommand("vostrel-sprite", args[0], kUsage);
  }
  return tool_options::UsageError(kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's log lines reach stderr through the debugger output; the game's own log
  // file is left alone.
  SetLogPath("/dev/null");
  // Failures below arrive as exceptions, so this is the one place that prints them with the tool's
  // name. Control then leaves the handler and reaches the final return, giving status 1.
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "vostrel-sprite: " << e.what() << '\n';
  }
  return 1;
}
