/*
 * Encodes bytes as base64 with line breaks, and CP932 text as percent escapes. Both functions
 * build their result in one pass and keep no state between calls.
 */
#include "frontend/online/text_encoders.h"

#include <cstdio>
#include <cstring>

#include "platform/cp932.h"

std::string Base64Encode(const void* data, std::size_t length, bool escape) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  std::size_t counter = 0;
  auto put = [&](const char* text) {
    out += text;
    counter += std::strlen(text);
  };
  auto character = [&](char c) {
    if (escape && (c == '+' || c == '/')) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02x", static_cast<unsigned>(c));
      put(escaped);
    } else {
      out += c;
      ++counter;
    }
    // The break itself adds 2 to the counter: after the one at 76 it stands at 78, and the next
    // falls at 152.
    if (counter % 76 == 0) put("\r\n");
  };
  const std::size_t bits = length * 8;
  for (std::size_t at = 0; at < bits; at += 6) {
    unsigned group = 0;
    for (std::size_t b = at; b < at + 6; ++b) {
      // Bits past the end read as 0. "M" (01001101) gives 010011 and 010000, so "TQ", and the
      // counter of 2 then brings "==".
      const unsigned bit = b < bits ? (bytes[b / 8] >> (7 - b % 8)) & 1u : 0u;
      group = group << 1 | bit;
    }
    character(kAlphabet[group]);
  }
  while (counter % 4 != 0) {
    out += '=';
    ++counter;
  }
  return out;
}

std::string UrlEncode(const char* text, std::size_t limit) {
  std::string out;
  char hex[8];
  for (const char* p = text ? text : ""; *p;) {
    const auto byte = static_cast<unsigned char>(*p);
    // A lead byte right before the terminator is encoded alone below, so p never steps over the
    // end.
    if (IsCp932LeadByte(byte) && p[1]) {
      std::snprintf(hex, sizeof hex, "%%%02X%%%02X", byte, static_cast<unsigned char>(p[1]));
      out += hex;
      p += 2;
      continue;
    }
    // As signed char, bytes from 0x80 up are negative (0xB1 is -79), so one comparison covers them
    // and the control characters.
    if (std::strchr(";/?:@&=+,$#%<>\"", *p) || static_cast<signed char>(*p) < '!') {
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      out += hex;
    } else {
      out += *p;
    }
    ++p;
  }
  // The limit counts encoded characters: "a b" becomes "a%20b", and a limit of 4 leaves "a%20".
  if (limit && out.size() > limit) out.resize(limit);
  return out;
}
