// An INI text read from memory by the rules of the profile API: byte-based (CP932), section
// and key names compared without regard to ASCII letter case, the first section and the first
// key of a name winning, comment lines (";") and blank lines skipped, names and values trimmed
// of blanks, a value's matching outer quotes dropped. Lines before the first section form a
// section with an empty name. The answers fill a caller's buffer exactly as the profile API
// does, double-NUL lists and truncation included, so that a caller's buffer sizes keep their
// effect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileText {
 public:
  explicit ProfileText(std::string_view bytes);

  // The section names, each NUL-terminated, then one more NUL. Returns the bytes written
  // without the final NUL; when the list does not fit, size − 2 (the last name cut).
  std::uint32_t GetSectionNames(char* buffer, std::uint32_t size) const;
  // The lines of the first section of that name: "key=value", or the whole line when it has
  // no "="; as a double-NUL list with the same return rule. 0 when the section is missing.
  std::uint32_t GetSection(const char* section, char* buffer, std::uint32_t size) const;
  // With a key: its value (or the default, trailing blanks dropped, or "" for none), cut to
  // size − 1 bytes; returns the length written. With a null key: the section's key names as
  // a double-NUL list with the list return rule.
  std::uint32_t GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                          std::uint32_t size) const;

 private:
  struct Line {
    std::string key;    // the whole line when it has no "="
    std::string value;  // trimmed, quotes kept
    bool hasValue = false;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };

  const Section* FindSection(const char* name) const;

  std::vector<Section> sections_;
};

}  // namespace platform
