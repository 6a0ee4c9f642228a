/*
 * Keeps the login name as a compressed "username=" field in `g_UserAccount` and the registry, and
 * passes login tokens to and from the secret store. StoreLoginName reads the old name back through
 * StoredLoginName to decide whether the stored secrets may stay.
 */
#include "frontend/online/account.h"

#include "core/login_params.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/value/zf_block.h"
#include "frontend/online/text_codec.h"
#include "platform/local_memory.h"
#include "platform/net/secret_store.h"
#include "platform/secure_wipe.h"

std::string StoredLoginName() {
  if (g_UserAccount.empty()) return {};
  DWORD size = 0;
  void* text = UncompressBlock(g_UserAccount.data(), &size, static_cast<DWORD>(g_UserAccount.size()));
  if (!text) return {};
  std::string plain(static_cast<const char*>(text), size);
  platform::SecureWipe(text, size);
  LocalFree(text);
  std::string name;
  const std::size_t at = plain.find("username=");
  if (at != std::string::npos) {
    // 9 is the length of "username=".
    const std::size_t from = at + 9;
    const std::size_t end = plain.find_first_of("&", from);
    std::string field = plain.substr(from, end == std::string::npos ? std::string::npos : end - from);
    // The stored text includes its terminating zero: "abc" comes back as four characters. Left in,
    // it would make the name differ from the same name in StoreLoginName, which would then drop
    // the token.
    if (const std::size_t nul = field.find('\0'); nul != std::string::npos) field.resize(nul);
    name = UrlDecode(field);
  }
  platform::SecureWipe(plain);
  return name;
}

void ClearStoredLogin() {
  g_UserAccount.clear();
  DeleteRegistryValue("main", "UserAccount");
  platform::ClearSecrets();
  LoggedIn = 0;
}

bool StoreLoginName(const std::string& name) {
  if (name.empty()) {
    ClearStoredLogin();
    return true;
  }
  // Compared before `g_UserAccount` is overwritten below, while the old name can still be read.
  const bool sameName = name == StoredLoginName();
  const std::string text = "username=" + UrlEncode(name);
  DWORD blockSize = 0;
  // The stored text counts its terminating zero, as the settings dialog always wrote it.
  void* block = CompressBlock(text.c_str(), 6, static_cast<DWORD>(text.size() + 1), &blockSize);
  // On failure the old login stays as it was; LocalFree accepts null.
  if (!block || blockSize > kUserAccountMaxBytes) {
    LocalFree(block);
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  g_UserAccount.assign(bytes, bytes + blockSize);
  LocalFree(block);
  // Saving the same name again keeps its token.
  if (!sameName) platform::ClearSecrets();
  LoggedIn = 0;
  // The result covers the registry write only; the name in memory has already changed.
  return WriteRegistryValue("main", "UserAccount", REG_BINARY, g_UserAccount.data(),
                            static_cast<DWORD>(g_UserAccount.size()));
}

std::string StoredLoginToken(const std::string& name, const std::string& host) {
  std::string token;
  if (!name.empty()) platform::LookupSecret(name, host, &token);
  return token;
}

bool StoreLoginToken(const std::string& name, const std::string& host, const std::string& token) {
  return !name.empty() && platform::StoreSecret(name, host, token);
}
