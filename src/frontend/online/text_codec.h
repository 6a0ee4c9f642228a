// The text codecs of the online requests and of the script functions that build queries:
// base64 (RFC 4648, no line breaks) and the URL codec, none with a length cap.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Standard base64 with '=' padding. With `escape`, each '+' and '/' is written as "%2b" and
// "%2f" so that the result can stand in a query; the padding is that of the plain form.
std::string Base64Encode(const void* data, std::size_t length, bool escape);
inline std::string Base64Encode(std::string_view bytes, bool escape) {
  return Base64Encode(bytes.data(), bytes.size(), escape);
}

// Percent-encodes a CP932 text: each of ; / ? : @ & = + , $ # % < > " becomes "%XX", every
// other single byte below '!' or from 0x80 up is encoded, both bytes of a double-byte
// character are encoded; the rest stays.
std::string UrlEncode(std::string_view text);

// Percent-encodes the bytes of an address part (UTF-8, for the desktop's handlers: mail
// links, file addresses): everything but letters, digits, "-._~" and the characters of
// `keep` becomes "%XX", so the text cannot end its field or add one.
std::string UriEncode(std::string_view utf8, const char* keep = "");

// Every '%' followed by two hexadecimal digits becomes that byte; everything else, '+'
// included, is copied.
std::string UrlDecode(std::string_view text);
