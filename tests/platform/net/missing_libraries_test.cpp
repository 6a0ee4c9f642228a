// libcurl and libcrypto are opened the first time a request or a check runs. On a machine
// where they cannot be opened, a request fails and names the library, and a signature or a
// digest never passes: the test runs its own program again with both libraries hidden (a
// private mount namespace puts an empty file over each), so it also shows that the program
// starts without them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/scratch_folder.h"
#include "platform/net/https_client.h"
#include "platform/net/signature.h"

namespace {

constexpr const char* kChildVariable = "VOSTREL_TEST_NETWORK_LIBRARIES_HIDDEN";

// The first test vector of RFC 8032 (Ed25519): an empty message.
std::string Bytes(const char* hex) {
  std::string bytes;
  EXPECT_TRUE(platform::DecodeHex(hex, &bytes)) << hex;
  return bytes;
}
const std::string kPublicKey = Bytes("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const std::string kSignature = Bytes(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b");
constexpr const char* kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

std::string DigestOfAbc() {
  platform::Sha256 digest;
  digest.Update("abc");
  return digest.HexDigest();
}

// The file the dynamic loader opens for `name`, symbolic links resolved; empty when none.
std::string LoadedFile(const char* name) {
  void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return {};
  link_map* map = nullptr;
  std::string file;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
    std::error_code ec;
    file = std::filesystem::canonical(map->l_name, ec).string();
  }
  dlclose(handle);
  return file;
}

TEST(NetworkLibraries, WithoutThemRequestsFailSayingWhichAndNoCheckPasses) {
  // With the libraries, the vector verifies and the digest is right: the same calls failing
  // below fail for the missing libraries alone.
  ASSERT_TRUE(platform::VerifyEd25519(kPublicKey, "", kSignature));
  ASSERT_EQ(DigestOfAbc(), kAbcDigest);

  const std::string curl = LoadedFile("libcurl.so.4"), crypto = LoadedFile("libcrypto.so.3");
  ASSERT_FALSE(curl.empty());
  ASSERT_FALSE(crypto.empty());
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no private mount namespace here";

  ScratchFolder folder;
  const std::string output = folder.File("child.txt");
  // Status 77: the namespace would not take the mounts. The child runs its one test whatever
  // shard of the suite this process is, and writes no report over this process's own.
  const std::string command = "unshare -rm sh -c '{ mount --bind /dev/null \"" + curl +
                              "\" && mount --bind /dev/null \"" + crypto + "\"; } || exit 77; exec env " +
                              "-u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE -u GTEST_OUTPUT " +
                              kChildVariable + "=1 \"" + std::filesystem::canonical("/proc/self/exe").string() +
                              "\" --gtest_filter=NetworkLibrariesHidden.*' >\"" + output + "\" 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = ScratchFolder::Read(output);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "the libraries cannot be hidden here: " << text;
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
  EXPECT_NE(text.find("libcurl is not available: "), std::string::npos) << text;
  EXPECT_NE(text.find("libcrypto is not available: "), std::string::npos) << text;
}

// Runs only as the child of the test above, with both libraries hidden.
TEST(NetworkLibrariesHidden, RequestsFailAndChecksDoNotPass) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only with the network libraries hidden";
  EXPECT_FALSE(platform::VerifyEd25519(kPublicKey, "", kSignature));
  EXPECT_EQ(DigestOfAbc(), "");
  EXPECT_EQ(platform::HttpsUrlHost("https://game.example/"), "");

  platform::HttpsRequest request;
  request.url = "https://127.0.0.1:1/";
  platform::HttpsPolicy policy;
  policy.allowedHosts = {"127.0.0.1"};
  const platform::HttpsReply reply = platform::HttpsTransfer(request, policy);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.status, 0);
  EXPECT_NE(reply.error.find("libcurl is not available: "), std::string::npos) << reply.error;
}

}  // namespace
