// Checking what a server sent: Ed25519 signatures and SHA-256 digests, computed by OpenSSL's
// libcrypto, which is opened by the first check. Any thread. Without libcrypto every check
// fails (and stderr says why once): no signature passes and no digest matches.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t kEd25519PublicKeySize = 32;
constexpr std::size_t kEd25519SignatureSize = 64;

// True when `signature` (64 bytes) is the Ed25519 signature of `message` under `publicKey`
// (32 raw bytes); false for anything else, keys and signatures of the wrong size included.
bool VerifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature);

// A SHA-256 digest fed in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Update(std::string_view data);
  // The digest as 64 lower-case hexadecimal digits; the digest is finished by it.
  std::string HexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Hexadecimal digits (either case, an even count) as bytes; false for anything else.
bool DecodeHex(std::string_view hex, std::string* bytes);

}  // namespace platform
