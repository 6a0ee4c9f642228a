/*
 * Turns message text into plain text in two passes over CP932 bytes. ExpandGlobalWords replaces
 * numbered marks with text that GetGlobalWord formats from the script variables, then
 * StripExpandedMarkup removes colour tags and ruby readings. Both passes copy a double-byte
 * character as a pair, so a trail byte of 0x5B is not taken for "[".
 */
#include "scenario/global_words.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "core/log.h"
#include "script/script_vars.h"

std::string GetGlobalWord(int number) {
  char text[64] = "";
  switch (number) {
    case 0: std::snprintf(text, sizeof text, "%d", GetScriptVar("Result")); break;
    case 1: std::snprintf(text, sizeof text, "%d", GetScriptVar("Code")); break;
    case 2: std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(GetScriptVar("Result"))); break;
    case 3: std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(GetScriptVar("Code"))); break;
    case 4:
    case 5: {
      // The stream's default format gives the six digits and turns to an exponent for large
      // values: 1234567 becomes 1.23457e+06.
      std::ostringstream out;
      out << GetScriptVarF(number == 4 ? "Result" : "Code");
      return out.str();
    }
    default: LogPrint("GetGlobalWord: error. no(%d)", number); return {};
  }
  return text;
}

std::string ExpandGlobalWords(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsCp932Lead(c) && i + 1 < text.size()) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (c != '#') {
      out.push_back(text[i++]);
      continue;
    }
    ++i;
    long number = 0;
    bool big = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number = number * 10 + (text[i++] - '0');
      // Holding the number at 1000000 keeps the next multiplication within a long however many
      // digits follow. The flag then sends -1, so "#1234567" is logged as an error and adds
      // nothing.
      if (number > 1000000) big = true, number = 1000000;
    }
    out += GetGlobalWord(big ? -1 : static_cast<int>(number));
  }
  return out;
}

std::string StripMessageMarkup(const std::string& text) { return StripExpandedMarkup(ExpandGlobalWords(text)); }

std::string StripExpandedMarkup(const std::string& expanded) {
  std::string out;
  out.reserve(expanded.size());
  for (std::size_t i = 0; i < expanded.size();) {
    const auto c = static_cast<unsigned char>(expanded[i]);
    if (IsCp932Lead(c) && i + 1 < expanded.size()) {
      out.append(expanded, i, 2);
      i += 2;
    } else if (c == '[') {
      const std::size_t end = expanded.find(']', i + 1);
      if (end == std::string::npos) break;
      i = end + 1;
    } else if (c == '{') {
      // The base runs to "/"; the reading to "}". Both are searched byte-wise over whole
      // characters, so a trail byte equal to "/" or "}" is never taken for one.
      std::size_t j = i + 1;
      std::string base;
      bool inBase = true, closed = false;
      while (j < expanded.size()) {
        const auto d = static_cast<unsigned char>(expanded[j]);
        if (IsCp932Lead(d) && j + 1 < expanded.size()) {
          if (inBase) base.append(expanded, j, 2);
          j += 2;
          continue;
        }
        if (d == '}') {
          closed = true;
          break;
        }
        // Only the first "/" ends the base; later ones belong to the reading and are dropped with
        // it. "{ab/cd}e" gives "abe", and "{ab}" without a reading gives "ab".
        if (d == '/' && inBase) {
          inBase = false;
        } else if (inBase) {
          base.push_back(expanded[j]);
        }
        ++j;
      }
      if (!closed) break;
      out += base;
      i = j + 1;
    } else {
      out.push_back(expanded[i++]);
    }
  }
  return out;
}
