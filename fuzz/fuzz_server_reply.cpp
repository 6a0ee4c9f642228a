// Replies of the game server and texts for the URL codec: parsing never reads past the reply,
// keeps at most 128 pairs, and decoding what was encoded gives the text back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/online/game_server.h"
#include "frontend/online/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ServerReply reply = ParseServerReply(text);
  if (reply.pairs.size() > static_cast<std::size_t>(kMaxReplyPairs)) __builtin_trap();
  if (UrlDecode(UrlEncode(text)) != text) __builtin_trap();
  UrlDecode(text);
  if (Base64Encode(text, false).size() != (size + 2) / 3 * 4) __builtin_trap();
  return 0;
}
