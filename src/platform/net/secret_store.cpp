/*
 * Stores, finds and removes a login secret in one of two places, chosen once per run: the desktop
 * keyring or a private file. The first call that needs the choice loads the keyring library and
 * tries a lookup; failure at any step leaves the file in use. The file holds a single entry and is
 * replaced as a whole through a temporary file. A lock serialises file access between the threads
 * of this process, and the buffers that held the file's line are wiped after use.
 */
#include "platform/net/secret_store.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/files/regular_file.h"
#include "platform/loader/shared_libraries.h"
#include "platform/secure_wipe.h"
#include "platform/settings_store.h"

namespace platform {

namespace {

// The Secret Service library is opened when first needed, and only then: a machine without
// it (or a session without a keyring) keeps its secret in the file.
struct SecretApi {
  // These stay null unless ChooseBackend binds them, so they may be called only there or once the
  // keyring is the active backend.
  decltype(&::secret_password_store_sync) store = nullptr;
  decltype(&::secret_password_lookup_sync) lookup = nullptr;
  decltype(&::secret_password_clear_sync) clear = nullptr;
  decltype(&::secret_password_free) free = nullptr;
  decltype(&::g_error_free) errorFree = nullptr;
};

// The attribute names must match those passed in the calls below, and the entry with a null name
// ends the list.
const SecretSchema kSchema = {"org.pellumorworks.Vostrel.Login",
                              SECRET_SCHEMA_NONE,
                              {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

SecretApi g_api;
// Written only inside the call_once of ActiveSecretBackend; read it through that function, which
// makes sure the choice has been made.
SecretBackend g_backend = SecretBackend::kFile;
std::mutex g_fileLock;

void ChooseBackend() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return;
  // The library stays open for the whole process because g_api keeps pointers into it.
  static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
  bool ok = libraries.Open({"libsecret-1.so.0"});
  ok = ok && libraries.Bind(g_api.store, "secret_password_store_sync") &&
       libraries.Bind(g_api.lookup, "secret_password_lookup_sync") &&
       libraries.Bind(g_api.clear, "secret_password_clear_sync") &&
       libraries.Bind(g_api.free, "secret_password_free") && libraries.Bind(g_api.errorFree, "g_error_free");
  if (!ok) return;
  // A lookup that fails (rather than finding nothing) means no service answers.
  GError* error = nullptr;
  gchar* found = g_api.lookup(&kSchema, nullptr, &error, "account", "", "server", "", nullptr);
  if (found) g_api.free(found);
  if (error) {
    g_api.errorFree(error);
    return;
  }
  g_backend = SecretBackend::kKeyring;
}

// Tab and newline divide the file's line, so a value containing one would shift the fields when
// read back. Other characters, spaces included, pass.
bool Printable(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == 0; });
}

// The file holds one line: account, server and secret separated by tabs.
bool WriteSecretFile(const std::string& line) {
  const std::string path = SecretFilePath();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // swaps the old file for the new in one step.
  const std::string temp = path + ".new";
  ::unlink(temp.c_str());
  // O_EXCL demands a newly made file, which is why a leftover from an interrupted run is unlinked
  // first.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The umask can take bits away from the mode given to open; this sets exactly 0600.
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < line.size()) {
    // write may accept part of the data, so the loop continues from `done` until the line is
    // complete.
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file. The call stands before `&& ok` so that it runs after an earlier failure too,
  // as does close, which must release the descriptor.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::string ReadSecretFile() {
  const int fd = OpenRegularFile(SecretFilePath(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return {};
  struct stat info {};
  std::string text;
  // A file of another user, or one that grew beyond any token, is not ours to trust.
  if (::fstat(fd, &info) == 0 && info.st_uid == ::getuid() && info.st_size < 8192) {
    // Mode 0644 gives 044 under this mask, so group and others lose their access; 0600 gives 0 and
    // is left alone.
    if (info.st_mode & 077) ::fchmod(fd, 0600);
    char buffer[8192];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) text.assign(buffer, static_cast<std::size_t>(n));
    SecureWipe(buffer, sizeof buffer);
  }
  ::close(fd);
  return text;
}

}  // namespace

SecretBackend ActiveSecretBackend() {
  static std::once_flag once;
  // Threads that arrive during the first choice wait for it. A keyring that starts later is not
  // noticed until the next run.
  std::call_once(once, ChooseBackend);
  return g_backend;
}

std::string SecretFilePath() {
  return (std::filesystem::path(SettingsStore::Instance().FilePath()).parent_path() / "login.secret").string();
}

bool StoreSecret(const std::string& account, const std::string& server, const std::string& secret) {
  // An empty secret is refused because LookupSecret treats an empty result as nothing stored.
  if (!Printable(account) || !Printable(server) || !Printable(secret) || secret.empty()) return false;
  if (ActiveSecretBackend() == SecretBackend::kKeyring) {
    GError* error = nullptr;
    const std::string label = "Vostrel login (" + server + ")";
    // The attributes are passed as name and value pairs of C strings, closed by a null. A failure
    // here is returned to the caller; the file is not tried instead.
    const gboolean ok = g_api.store(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                    &error, "account", account.c_str(), "server", server.c_str(), nullptr);
    if (error) g_api.errorFree(error);
    return ok != 0;
  }
  std::lock_guard lock(g_fileLock);
  // The file has room for one entry, so storing another account or server replaces the previous
  // pair.
  std::string line = account + "\t" + server + "\t" + secret + "\n";
  const bool ok = WriteSecretFile(line);
  SecureWipe(line);
  return ok;
}

bool LookupSecret(const std::string& account, const std::string& server, std::string* secret) {
  secret->clear();
  if (ActiveSecretBackend() == SecretBackend::kKeyring) {
    GError* error = nullptr;
    gchar* found = g_api.lookup(&kSchema, nullptr, &error, "account", account.c_str(), "server", server.c_str(),
                                nullptr);
    if (error) g_api.errorFree(error);
    if (!found) return false;
    secret->assign(found);
    g_api.free(found);  // wipes the secret's memory
    return !secret->empty();
  }
  std::lock_guard lock(g_fileLock);
  std::string text = ReadSecretFile();
  const std::string prefix = account + "\t" + server + "\t";
  // The prefix includes both tabs, so account "ann" does not match a line for "anna". For "ann",
  // "srv" and "tok" the prefix has 8 characters, the newline is at 11, and the 3 characters
  // between them are the secret.
  if (text.compare(0, prefix.size(), prefix) == 0) {
    const std::size_t end = text.find('\n', prefix.size());
    secret->assign(text, prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
  }
  SecureWipe(text);
  return !secret->empty();
}

void ClearSecrets() {
  if (ActiveSecretBackend() == SecretBackend::kKeyring) {
    GError* error = nullptr;
    // No attribute is named before the closing null, so entries of this schema match whatever
    // their account and server.
    g_api.clear(&kSchema, nullptr, &error, nullptr);
    if (error) g_api.errorFree(error);
  }
  // Reached with the keyring active as well, since an earlier run without one may have left a file
  // behind.
  std::lock_guard lock(g_fileLock);
  ::unlink(SecretFilePath().c_str());
}

}  // namespace platform
