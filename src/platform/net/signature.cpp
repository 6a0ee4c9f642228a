#include "platform/net/signature.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <string>

#include "platform/hex_digits.h"
#include "platform/loader/shared_libraries.h"

namespace platform {

namespace {

// libcrypto is opened the first time a signature or a digest is checked, not when the program
// starts. When it cannot be opened, every check fails: a check that cannot run never passes.
#define VOSTREL_CRYPTO_ENTRY_POINTS(X)                                                                  \
  X(EVP_PKEY_new_raw_public_key) X(EVP_PKEY_free) X(EVP_MD_CTX_new) X(EVP_MD_CTX_free)                  \
  X(EVP_DigestVerifyInit) X(EVP_DigestVerify) X(EVP_sha256) X(EVP_DigestInit_ex) X(EVP_DigestUpdate)    \
  X(EVP_DigestFinal_ex)

struct CryptoApi {
#define VOSTREL_CRYPTO_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_CRYPTO_ENTRY_POINTS(VOSTREL_CRYPTO_SLOT)
#undef VOSTREL_CRYPTO_SLOT
};

CryptoApi g_crypto;

// The library of the major version the headers describe, opened once for the whole run (it
// keeps global state and cleans it up at exit).
bool LoadCrypto() {
  static LibrariesOnFirstUse crypto("libcrypto", {"libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR)});
  return crypto.Load([](SharedLibraries& libraries) {
    bool ok = true;
#define VOSTREL_CRYPTO_BIND(name) ok = ok && libraries.Bind(g_crypto.name, #name);
    VOSTREL_CRYPTO_ENTRY_POINTS(VOSTREL_CRYPTO_BIND)
#undef VOSTREL_CRYPTO_BIND
    return ok;
  });
}

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { g_crypto.EVP_PKEY_free(key); }
  void operator()(EVP_MD_CTX* context) const { g_crypto.EVP_MD_CTX_free(context); }
};

}  // namespace

bool VerifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature) {
  if (publicKey.size() != kEd25519PublicKeySize || signature.size() != kEd25519SignatureSize) return false;
  if (!LoadCrypto()) return false;
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(g_crypto.EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size()));
  std::unique_ptr<EVP_MD_CTX, KeyDeleter> context(g_crypto.EVP_MD_CTX_new());
  if (!key || !context) return false;
  if (g_crypto.EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return g_crypto.EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                   signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                                   message.size()) == 1;
}

struct Sha256::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (context) g_crypto.EVP_MD_CTX_free(context);
  }
  EVP_MD_CTX* context = nullptr;
  bool ok = false;
};

// Without libcrypto the digest stays unusable: HexDigest() gives nothing, which matches no
// digest a caller expects.
Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!LoadCrypto()) return;
  state_->context = g_crypto.EVP_MD_CTX_new();
  state_->ok = state_->context &&
               g_crypto.EVP_DigestInit_ex(state_->context, g_crypto.EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view data) {
  if (state_->ok) state_->ok = g_crypto.EVP_DigestUpdate(state_->context, data.data(), data.size()) == 1;
}

std::string Sha256::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!state_->ok || g_crypto.EVP_DigestFinal_ex(state_->context, digest, &size) != 1) return {};
  state_->ok = false;
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 15];
  }
  return text;
}

bool DecodeHex(std::string_view hex, std::string* bytes) {
  bytes->clear();
  if (hex.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigitValue(hex[i]), low = HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

}  // namespace platform
