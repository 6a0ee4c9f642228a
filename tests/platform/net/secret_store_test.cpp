// The login token's store: the private file used without a keyring (a session with a
// keyring keeps the player's own tokens there, which a test must not touch).
#include "platform/net/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "core/settings_fixture.h"

namespace {

class SecretStoreTest : public SettingsFixture {};

TEST_F(SecretStoreTest, TheFileIsPrivateHoldsOneSecretAndAnswersOnlyItsPair) {
  if (platform::ActiveSecretBackend() != platform::SecretBackend::kFile) GTEST_SKIP() << "a keyring answers";
  std::string secret = "x";
  EXPECT_FALSE(platform::LookupSecret("alice", "game.example", &secret));
  EXPECT_EQ(secret, "");
  ASSERT_TRUE(platform::StoreSecret("alice", "game.example", "first"));
  ASSERT_TRUE(platform::StoreSecret("alice", "game.example", "second"));  // replaces
  EXPECT_TRUE(platform::LookupSecret("alice", "game.example", &secret));
  EXPECT_EQ(secret, "second");
  EXPECT_FALSE(platform::LookupSecret("bob", "game.example", &secret));
  EXPECT_FALSE(platform::LookupSecret("alice", "other.example", &secret));
  struct stat info {};
  ASSERT_EQ(::stat(platform::SecretFilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Texts that would break the file's one line are refused, and nothing changes.
  EXPECT_FALSE(platform::StoreSecret("al\tice", "game.example", "x"));
  EXPECT_FALSE(platform::StoreSecret("alice", "game.example", "a\nb"));
  EXPECT_FALSE(platform::StoreSecret("alice", "game.example", ""));
  EXPECT_TRUE(platform::LookupSecret("alice", "game.example", &secret));
  EXPECT_EQ(secret, "second");

  // A file that others could read is made private when it is read.
  ::chmod(platform::SecretFilePath().c_str(), 0644);
  EXPECT_TRUE(platform::LookupSecret("alice", "game.example", &secret));
  ASSERT_EQ(::stat(platform::SecretFilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  platform::ClearSecrets();
  EXPECT_FALSE(platform::LookupSecret("alice", "game.example", &secret));
  EXPECT_NE(::stat(platform::SecretFilePath().c_str(), &info), 0);
}

}  // namespace
