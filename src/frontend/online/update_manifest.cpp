/*
 * Reads the update list the server sends and decides whether it may be used. ReadUpdateManifest
 * looks at the reply code, then has CheckSignature verify the text, and only then parses the
 * "key=value" lines and checks the names and digests. A list that breaks a rule is refused as a
 * whole through Refuse, so callers get a complete manifest or none. NewerThanRunning is a separate
 * test that the caller has to make.
 */
#include "frontend/online/update_manifest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/log.h"
#include "core/version.h"
#include "platform/net/signature.h"

namespace {

// The public half of the release key.
constexpr const char* kReleaseKeyHex = "6da197797647d9179b7bd7b5c4fbc4fdda0ee47574cd67e5a370b020d3c79880";

std::string& InjectedKey() {
  // Built on first use, so it can be set from other start-up code whatever the order of
  // initialisation.
  static std::string key;
  return key;
}

enum Key { kName, kMajor, kMinor, kRevision, kFile, kExec, kSha256, kKeyCount };
constexpr const char* kKeys[kKeyCount] = {"name", "major", "minor", "revision", "file", "exec", "sha256"};

// The key a line starts with (compared without case and followed by '='), or -1.
int LineKey(std::string_view line, std::string_view* value) {
  for (int k = 0; k < kKeyCount; ++k) {
    const std::string_view key = kKeys[k];
    // The length test comes first, so line[key.size()] exists. It also demands the '=' right after
    // the key, so "filename=x" is not taken for "file".
    if (line.size() <= key.size() || line[key.size()] != '=') continue;
    // Only the line's side is lowered, so the entries of kKeys must stay in lower case.
    if (!std::equal(key.begin(), key.end(), line.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
      continue;
    *value = line.substr(key.size() + 1);
    return k;
  }
  return -1;
}

bool IsSha256(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The signed part of the reply (everything before its last line, "signature=..."), or none.
std::optional<std::string_view> CheckSignature(std::string_view reply, std::string_view publicKey) {
  // Finds the last such line; at is the position of the '\n' before it, and the 11 characters
  // skipped below are that '\n' and "signature=".
  const std::size_t at = reply.rfind("\nsignature=");
  if (at == std::string_view::npos) {
    LogPrint("update: the update list is not signed");
    return std::nullopt;
  }
  std::string_view hex = reply.substr(at + 11);
  const std::size_t end = hex.find_first_of("\r\n");
  const std::string_view rest = end == std::string_view::npos ? std::string_view() : hex.substr(end);
  hex = hex.substr(0, end);
  std::string signature;
  // Only line breaks may follow the signature. Other text there would not be covered by it, so the
  // list is refused.
  const bool wellFormed = rest.find_first_not_of("\r\n") == std::string_view::npos &&
                          platform::DecodeHex(hex, &signature) &&
                          signature.size() == platform::kEd25519SignatureSize;
  // Keeps the '\n' that ends the last signed line: the signature must have been made over the text
  // with that byte.
  const std::string_view signedPart = reply.substr(0, at + 1);
  if (!wellFormed || !platform::VerifyEd25519(publicKey, signedPart, signature)) {
    LogPrint("update: the update list's signature does not match");
    return std::nullopt;
  }
  return signedPart;
}

std::optional<UpdateManifest> Refuse(const char* why, std::string_view what) {
  // The precision is needed because a string_view need not end in a zero.
  LogPrint("update: the update list is refused: %s \"%.*s\"", why, static_cast<int>(what.size()), what.data());
  return std::nullopt;
}

}  // namespace

std::string UpdateTitle(const UpdateManifest& manifest) {
  char text[512];
  // The minor number has at least two digits: 1 and 2 give "ver.1.02", followed by the revision's
  // letter.
  std::snprintf(text, sizeof text, "%s ver.%d.%02d%c", manifest.name.c_str(), manifest.major, manifest.minor,
                VersionLetter(static_cast<unsigned>(manifest.revision)));
  return text;
}

bool IsSafeDownloadName(std::string_view name) {
  // Together with the character list below this leaves no separator and no "..", so a name
  // appended to the download folder stays inside it. Names starting with a dot are refused too.
  if (name.empty() || name.size() > 100 || name.front() == '.' || name.find("..") != std::string_view::npos)
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::string UrlFileName(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::optional<UpdateManifest> ReadUpdateManifest(std::string_view reply, std::string_view publicKey) {
  const std::size_t codeEnd = reply.find_first_of(" \r\n");
  // Any other code means there is nothing to offer and returns without a log line. The code is
  // read before the signature is checked, but it lies in the signed part.
  if (std::atoi(std::string(reply.substr(0, codeEnd)).c_str()) != kUpdateAvailable) return std::nullopt;
  const std::optional<std::string_view> signedPart = CheckSignature(reply, publicKey);
  if (!signedPart) return std::nullopt;

  UpdateManifest manifest;
  bool seen[kKeyCount] = {};
  std::vector<std::string> digests;
  // Skips the first line, which holds the code.
  std::string_view rest = signedPart->substr(std::min(signedPart->size(), signedPart->find('\n') + 1));
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::string_view value;
    const int key = LineKey(line, &value);
    // Unknown keys are passed over, so the list can carry more lines than this code reads.
    if (key < 0) continue;
    seen[key] = true;
    switch (key) {
      // A repeated name, version or exec line replaces the earlier one, while file and sha256
      // lines add up.
      case kName: manifest.name = value; break;
      case kMajor: manifest.major = std::atoi(std::string(value).c_str()); break;
      case kMinor: manifest.minor = std::atoi(std::string(value).c_str()); break;
      case kRevision: manifest.revision = std::atoi(std::string(value).c_str()); break;
      case kFile: manifest.files.push_back({std::string(value), UrlFileName(value), {}}); break;
      case kExec: manifest.exec = value.find("://") == std::string_view::npos ? std::string(value) : UrlFileName(value); break;
      case kSha256: digests.emplace_back(value); break;
    }
  }
  if (!seen[kName] || !seen[kExec] || manifest.files.empty()) return Refuse("it lacks a name, a file or exec", "");
  // The digests are matched by order: the second sha256 line belongs to the second file line,
  // wherever the two stand in the list.
  if (digests.size() != manifest.files.size()) return Refuse("not one SHA-256 per file", "");
  for (std::size_t i = 0; i < manifest.files.size(); ++i) {
    UpdateFile& file = manifest.files[i];
    if (!IsSafeDownloadName(file.name)) return Refuse("a file name outside [A-Za-z0-9._-]", file.name);
    // Two addresses can end in the same name, and the second download would then meet the first
    // one's file.
    for (std::size_t j = 0; j < i; ++j)
      if (manifest.files[j].name == file.name) return Refuse("a file name twice", file.name);
    if (!IsSha256(digests[i])) return Refuse("not a SHA-256", digests[i]);
    file.sha256 = Lower(digests[i]);
  }
  if (!IsSafeDownloadName(manifest.exec)) return Refuse("a file name outside [A-Za-z0-9._-]", manifest.exec);
  // exec is the file the player is told to install, so it must be one that is downloaded and
  // checked.
  if (std::none_of(manifest.files.begin(), manifest.files.end(),
                   [&](const UpdateFile& f) { return f.name == manifest.exec; }))
    return Refuse("the installer is not among the files", manifest.exec);
  return manifest;
}

bool NewerThanRunning(const UpdateManifest& manifest, const VS_FIXEDFILEINFO* running) {
  // Without version information there is nothing to compare with, and the offer is accepted.
  if (!running) return true;
  const long long offered[3] = {manifest.major, manifest.minor, manifest.revision};
  const long long own[3] = {HIWORD(running->dwProductVersionMS), LOWORD(running->dwProductVersionMS),
                            HIWORD(running->dwProductVersionLS)};
  // Compares major, then minor, then revision as numbers: 1.10.0 is newer than 1.9.5 because 10 is
  // above 9. An equal version is refused, and so is an older list even when its signature is
  // valid.
  if (std::lexicographical_compare(own, own + 3, offered, offered + 3)) return true;
  LogPrint("update: the update list is refused: ver.%lld.%02lld%c is not newer than the running ver.%lld.%02lld%c",
           offered[0], offered[1], VersionLetter(static_cast<unsigned>(offered[2])), own[0], own[1],
           VersionLetter(static_cast<unsigned>(own[2])));
  return false;
}

std::string UpdatePublicKey() {
  // A key that was set is returned as it is, so it must be raw bytes; only the built-in one is
  // decoded from hexadecimal.
  if (!InjectedKey().empty()) return InjectedKey();
  std::string key;
  platform::DecodeHex(kReleaseKeyHex, &key);
  return key;
}

// Setting an empty key brings the built-in one back.
void SetUpdatePublicKey(std::string rawKey) { InjectedKey() = std::move(rawKey); }
