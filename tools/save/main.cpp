// vostrel-save: prints a game save's header and sections, checking every length on the way,
// so that a save can be looked into without starting the game; also the two records beside
// the saves (save900: the pages read, save901: the answers given). Texts are printed in the
// terminal's encoding (the files hold CP932).
#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/files/file_access.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "core/value/zf_block.h"
#include "gamedata/user_data_blob.h"
#include "common/input_file.h"
#include "common/tool_options.h"
#include "core/log.h"
#include "platform/files/disk_path.h"
#include "platform/text_encoding.h"
#include "scenario/read_records.h"
#include "scenario/save/save_image.h"
#include "scenario/save/save_thumbnail.h"
#include "script/script_var_block.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  vostrel-save dump FILE   header, sections and script-state block of a save file, and\n"
    "                          the thumbnail beside it checked for the file's slot; for\n"
    "                          save900 the pages read of each script, for save901 the\n"
    "                          answers given at each choice\n"
    "  vostrel-save --help | --version\n";

// CP932 text in the terminal's encoding: UTF-8 for a UTF-8 locale and for the plain "C"
// locale (whose terminals show UTF-8 today), the bytes as they are for a CP932 locale, and
// iconv's conversion for any other.
std::string Shown(const std::string& text) {
  static const std::string codeset = [] {
    std::setlocale(LC_CTYPE, "");
    const char* name = nl_langinfo(CODESET);
    return std::string(name ? name : "");
  }();
  if (codeset.empty() || codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968")
    return platform::Cp932ToUtf8(text);
  if (codeset == "CP932" || codeset == "SHIFT_JIS" || codeset == "SJIS") return text;
  const std::string utf8 = platform::Cp932ToUtf8(text);
  const iconv_t cd = iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  char* at = out.data();
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1)) {
    if (errno != EILSEQ || outLeft == 0) break;
    ++in, --inLeft;  // a character the terminal has no form for
    *at++ = '?', --outLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// A game-data id (an item, a unit, a weapon) as the scripts write it: 0x05000001.
std::string GameId(std::int32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<std::uint32_t>(id));
  return text;
}

std::uint32_t GetLE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// A member's saved form: level, experience, hit and magic points, weapon, in the party or not.
void DumpMember(std::int32_t id, const binary_value::document_t& saved) {
  const binary_value::byte_range_t bytes = binary_value::binary_range(saved);
  // The document's values point into these bytes: they live as long as it does.
  const std::vector<std::uint8_t> copy = bytes.valid && bytes.end > bytes.begin
                                             ? std::vector<std::uint8_t>(bytes.begin, bytes.end)
                                             : std::vector<std::uint8_t>();
  binary_value::document_t member;
  if (!copy.empty()) binary_value::parse(member, copy);
  if (!member.is_object()) {
    std::printf("    unit %d: damaged\n", id);
    return;
  }
  using binary_value::float_or;
  using binary_value::to_bool_or;
  using binary_value::to_int_or;
  std::printf("    unit %s: level %d, exp %d, hp %g, mp %g, weapon %s, %s\n", GameId(id).c_str(),
              to_int_or(member.find("lv"), 0), to_int_or(member.find("exp"), 0), float_or(member.find("hp"), 0),
              float_or(member.find("mp"), 0), GameId(to_int_or(member.find("weapon"), 0)).c_str(),
              to_bool_or(member.find("exist"), false) ? "in the party" : "not in the party");
}

// The party record after the script variables: money, quest, the stock and the members
// (what the game reads of them; ids as the game's tables number them). Its length, or 0 when
// it is damaged.
std::size_t DumpParty(const std::uint8_t* blob, std::size_t size) {
  std::vector<std::uint8_t> payload;
  std::size_t length = 0;
  const char* why = nullptr;
  if (!velmora::read_user_data_payload(blob, size, &payload, &length, &why)) {
    std::printf("  party: damaged (%s)\n", why);
    return 0;
  }
  std::printf("  party: %zu bytes\n", length);
  binary_value::document_t root;
  if (!payload.empty()) binary_value::parse(root, payload);
  using binary_value::to_int_or;
  auto section = [&root](const char* key) -> const binary_value::array_t* {
    const binary_value::document_t* member = root.is_object() ? root.find(key) : nullptr;
    return member ? member->as_array() : nullptr;
  };
  if (const binary_value::array_t* general = section("general")) {
    std::printf("    money: %d\n", general->size() > 0 ? to_int_or(&(*general)[0], 0) : 0);
    std::printf("    quest: %d\n", general->size() > 1 ? to_int_or(&(*general)[1], 0) : 0);
  }
  if (const binary_value::array_t* item = section("item"); item && !item->empty() && (*item)[0].as_array()) {
    const binary_value::array_t& counts = *(*item)[0].as_array();
    std::printf("    items: %zu kinds\n", counts.size() / 2);
    for (std::size_t i = 0; i + 1 < counts.size(); i += 2)
      std::printf("      %s x %d\n", GameId(to_int_or(&counts[i], 0)).c_str(), to_int_or(&counts[i + 1], 0));
  } else {
    std::printf("    items: none\n");
  }
  if (const binary_value::array_t* units = section("unit")) {
    std::printf("    members: %zu\n", units->size() / 2);
    for (std::size_t i = 0; i + 1 < units->size(); i += 2) DumpMember(to_int_or(&(*units)[i], 0), (*units)[i + 1]);
  } else {
    std::printf("    members: none\n");
  }
  return length;
}

// The script variables lead the body, the party record follows them; the dungeon's sections
// after that are shown by their length.
void DumpBody(const std::vector<std::uint8_t>& body) {
  std::printf("body: %zu bytes\n", body.size());
  ScriptVarMap vars;
  if (body.size() < kScriptVarBlockHeaderSize || !LoadScriptVars(vars, body.data(), body.size())) {
    std::printf("  script variables: damaged\n");
    return;
  }
  const std::uint32_t varBytes = GetLE32(body.data() + 8);
  std::printf("  script variables: %u bytes, %zu variables\n", varBytes, vars.size());
  for (const auto& [name, cell] : vars) std::printf("    %s\n", Shown(name).c_str());
  std::printf("  party and dungeon sections: %zu bytes\n", body.size() - varBytes);
  if (varBytes > body.size()) return;
  const std::size_t party = DumpParty(body.data() + varBytes, body.size() - varBytes);
  if (party > 0) std::printf("  dungeon sections: %zu bytes\n", body.size() - varBytes - party);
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
  std::string problem;
  const FileBuffer bytes = tool_input::Load(picture.string(), &problem);
  save::ThumbnailContent content;
  if (bytes && save::ParseThumbnailFile(bytes.data(), bytes.size(), number - 1, &content))
    std::printf("thumbnail: slot %d, label \"%s\", bitmap %zu bytes\n", number - 1, Shown(content.label).c_str(),
                content.bitmap.size());
  else
    std::printf("thumbnail: not usable for slot %d\n", number - 1);
}

// save900: for each script the pages read (page k is bit k % 8 of byte k / 8).
int DumpReadText(const std::string& path, const FileBuffer& file) {
  std::vector<ReadTextEntry> entries;
  if (!ParseReadTextFile(file.data(), file.size(), &entries)) {
    std::cerr << "vostrel-save: " << path << ": damaged record of the pages read\n";
    return 1;
  }
  std::printf("pages read: %zu scripts\n", entries.size());
  for (const ReadTextEntry& e : entries) {
    std::string pages;
    for (std::size_t k = 0; k < e.bits.size() * 8; ++k)
      if (e.bits[k / 8] & (1u << (k % 8))) pages += (pages.empty() ? "" : " ") + std::to_string(k);
    std::printf("  %s: %s\n", Shown(e.script).c_str(), pages.empty() ? "none" : pages.c_str());
  }
  return 0;
}

// save901: for each script and choice number the answers given.
int DumpChoices(const std::string& path, const FileBuffer& file) {
  std::vector<ChoiceEntry> entries;
  if (!ParseChoiceFile(file.data(), file.size(), &entries)) {
    std::cerr << "vostrel-save: " << path << ": damaged record of the answers given\n";
    return 1;
  }
  std::printf("answers given: %zu scripts\n", entries.size());
  for (const ChoiceEntry& e : entries) {
    std::printf("  %s:\n", Shown(e.script).c_str());
    for (std::size_t n = 0; n < e.choices.size(); ++n) {
      if (e.choices[n].empty()) continue;
      std::string answers;
      for (std::int32_t v : e.choices[n]) answers += (answers.empty() ? "" : " ") + std::to_string(v);
      std::printf("    choice %zu: %s\n", n, answers.c_str());
    }
  }
  return 0;
}

int Dump(const std::string& path) {
  std::string problem;
  const FileBuffer file = tool_input::Load(path, &problem);
  if (!file) {
    std::cerr << "vostrel-save: " << problem << '\n';
    return 1;
  }
  const std::string stem = std::filesystem::path(path).stem().string();
  if (stem == "save900") return DumpReadText(path, file);
  if (stem == "save901") return DumpChoices(path, file);
  // A save is one compressed block: anything else is some other file.
  if (file.size() < kZfHeaderSize || file.data()[0] != 'Z' || file.data()[1] != 'F') {
    std::cerr << "vostrel-save: " << path << ": not a save file (a save begins with a compressed block, \"ZF\")\n";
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
              h.productVersion >> 24, (h.productVersion >> 16) & 0xFF, h.productVersion & 0xFFFF,
              Shown(h.productName).c_str(), Shown(h.build).c_str());
  std::printf("title: %s\nscript: %s\nlabel: %s\n", Shown(h.title).c_str(), Shown(h.scriptName).c_str(),
              Shown(h.label).c_str());
  DumpBody(image.body);
  if (h.version > 1)
    std::printf("script state: %zu bytes\n", image.scriptState.size());
  else
    std::printf("script state: none (version 1)\n");
  DumpThumbnail(path);
  if (!save::IsLoadableSaveImage(image, &why)) {
    std::printf("loadable: no (%s)\n", why.c_str());
    std::fflush(stdout);
    std::cerr << "vostrel-save: " << path << ": does not load: " << why << '\n';
    return 1;
  }
  std::printf("loadable: yes\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetLogPath("/dev/null");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int answered = tool_options::Answer("vostrel-save", kUsage, args); answered >= 0) return answered;
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (!args.empty() && args[0] != "dump") return tool_options::UnknownCommand("vostrel-save", args[0], kUsage);
  return tool_options::UsageError(kUsage);
}
