// The update server's reply: whether a newer build exists and, when one does, the signed list
// of its files. The reply is text of at most 4096 bytes:
//
//   101 <anything>            the code: 101 = an update exists, anything else = none
//   name=<shown name>
//   major=<n>  minor=<n>  revision=<n>   (revision shown as a letter: 1 = 'a', 0 = a blank)
//   file=<https address>      one line per file, downloaded in this order
//   sha256=<64 hex digits>    the SHA-256 of the file of the same rank (the n-th digest
//                             belongs to the n-th file)
//   exec=<name>               the installer among the files (its file-name part)
//   signature=<128 hex digits>
//
// Lines are separated by LF; keys are compared without case; a value runs to the end of its
// line (a CR before the LF stays part of it, so a name with one is refused). The last line is
// the Ed25519 signature of every byte before it, made with the release key: a list without a
// signature, or whose signature does not match, counts as no update. The names files are
// stored under are their addresses' file-name parts, restricted to [A-Za-z0-9._-].
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int kUpdateAvailable = 101;
constexpr std::size_t kUpdateReplyMax = 4096;
// The most an update may download, all its files together.
constexpr long long kMaxUpdateBytes = 1LL << 30;

struct UpdateFile {
  std::string url;
  std::string name;    // where it is stored in the download folder
  std::string sha256;  // lower case
};

struct UpdateManifest {
  std::string name;
  int major = 0, minor = 0, revision = 0;
  std::vector<UpdateFile> files;
  std::string exec;
};

// "%s ver.%d.%02d%c": name, major, minor and the revision letter.
std::string UpdateTitle(const UpdateManifest& manifest);

// A name a downloaded file may have: 1 to 100 of [A-Za-z0-9._-], not starting with '.' and
// without "..".
bool IsSafeDownloadName(std::string_view name);
// The file-name part of an address: what follows its last '/', without query or fragment.
std::string UrlFileName(std::string_view url);

// The update a reply offers, or none: a code other than 101 silently; an unsigned, forged or
// malformed list with a log line saying why. `publicKey` is the raw 32-byte Ed25519 key.
std::optional<UpdateManifest> ReadUpdateManifest(std::string_view reply, std::string_view publicKey);

// Whether the list offers a build newer than `running` (major, minor, then revision); an old
// list signed for an earlier release, or the running build's own, is refused with a log line.
// Without version information every build counts as newer.
struct VS_FIXEDFILEINFO;
bool NewerThanRunning(const UpdateManifest& manifest, const VS_FIXEDFILEINFO* running);

// The public half of the key update lists are signed with. Release lists are signed with the
// private half, which is kept with the release process, outside the project; tests sign with a
// key of their own and put its public half here (empty restores the built-in key).
std::string UpdatePublicKey();
void SetUpdatePublicKey(std::string rawKey);
