// The settings file's contents in memory and as text: keys (paths below the program's
// settings key) holding typed values, with key and value names compared without regard
// to case. The text form is line-based ASCII:
//
//   VOSTREL-SETTINGS 1
//   [main]
//   "TextSpeed"=dword:00000008
//   "Title"="text, bytes outside printable ASCII as \x8e\x9f"
//   "WindowRect"=hex:00,01,...        (type 3; hex(N): for any other type N)
//   "Big"=qword:0000000000000001
//
// "@" names the key's unnamed value. Lines starting with ';' are comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SettingsValue {
  std::string name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct SettingsKey {
  std::string path;
  std::vector<SettingsValue> values;
};

class SettingsTree {
 public:
  SettingsKey* FindKey(std::string_view path);
  const SettingsKey* FindKey(std::string_view path) const;
  SettingsKey& CreateKey(std::string_view path);
  const SettingsValue* FindValue(std::string_view path, std::string_view name) const;
  // Creates the key when needed; replaces a value of the same name (keeping its spelling).
  void SetValue(std::string_view path, std::string_view name, std::uint32_t type,
                const std::uint8_t* data, std::size_t size);
  bool DeleteValue(std::string_view path, std::string_view name);

  const std::vector<SettingsKey>& keys() const { return keys_; }

 private:
  std::vector<SettingsKey> keys_;
};

// Parses the text form; on a syntax error returns nothing and describes it in *error.
std::optional<SettingsTree> ParseSettings(std::string_view text, std::string* error);

std::string SerializeSettings(const SettingsTree& tree);

}  // namespace platform
