// The text encoders of the online requests: base64 with optional percent escapes of '+' and
// '/' and line breaks every 76 characters, and the URL percent-encoding of CP932 text.
#pragma once

#include <cstddef>
#include <string>

// Base64 of the bytes. With escape, '+' and '/' become %2b and %2f; after every 76th
// character written (escapes and line breaks counted) "\r\n" follows; '=' pads the count of
// characters written to a multiple of 4.
std::string Base64Encode(const void* data, std::size_t length, bool escape);
// Percent-encodes the CP932 text: reserved characters, the double quote, bytes below '!'
// and every byte of 0x80 and up (both bytes of a double-byte character) as "%XX"; at most
// limit characters when limit is not 0.
std::string UrlEncode(const char* text, std::size_t limit = 0);
