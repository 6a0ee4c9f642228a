// A map definition's INI text held in memory and read by the profile API's rules: the file
// (its name for the log and its parsed text) and a named section of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/profile_text.h"

class CIniFile {
 public:
  // Each construction parses the bytes afresh: nothing of an earlier read of the same file
  // is kept.
  CIniFile(std::string name, std::string_view bytes) : name_(std::move(name)), text_(bytes) {}

  const std::string& Name() const { return name_; }
  const platform::ProfileText& Text() const { return text_; }

  class CSection {
   public:
    CSection(const CIniFile& file, std::string name) : file_(file), name_(std::move(name)) {}
    // Reads the key with the default ("" when none is given); true when any characters came
    // back, or none came back but a default was given.
    bool GetString(const char* key, char* buffer, std::uint32_t size, const char* defaultValue = nullptr) const {
      const std::uint32_t n = file_.Text().GetString(name_.c_str(), key, defaultValue ? defaultValue : "", buffer, size);
      return n != 0 || defaultValue != nullptr;
    }

   private:
    const CIniFile& file_;
    std::string name_;
  };

 private:
  std::string name_;
  platform::ProfileText text_;
};
