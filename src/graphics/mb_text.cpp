/*
 * Walks CP932 text character by character, because the second byte of a double-byte character can
 * equal a letter or a backslash and must be neither folded nor taken for a separator.
 */
#include "graphics/mb_text.h"

#include <cctype>

bool MbIsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool MbEqualIgnoringCase(const char* a, const char* b) {
  for (;;) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (MbIsLeadByte(ca)) {
      // Double-byte characters must match in both bytes. A lead byte right before the terminator
      // also returns here, so the pointers never step over the end.
      if (ca != cb || a[1] != b[1] || a[1] == '\0') return ca == cb && a[1] == b[1];
      a += 2, b += 2;
      continue;
    }
    if (Lower(*a) != Lower(*b)) return false;
    if (!*a) return true;
    ++a, ++b;
  }
}

std::string MbToLower(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (MbIsLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      out += *p++;
      out += *p;
    } else {
      out += Lower(*p);
    }
  }
  return out;
}

const char* MbFileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (MbIsLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
      continue;
    }
    // A path that ends in a separator gives an empty name.
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}
