// Sprite files written into a scratch program folder, and sprite resources that stand in
// for the device and the sound device (textures and sounds are tokens, plays are recorded).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/files/files_fixture.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_file.h"
#include "graphics/sprite/sprite_resources.h"

// Counts what is alive and records what was asked for, so tests can check loads, plays and leaks.
// The pointers it returns are addresses inside tokens: they can be compared and handed back, but
// not dereferenced.
class FakeSpriteResources final : public SpriteResources {
 public:
  D3DTexture* LoadTexture(const char* path) override {
    // Recorded before the failure check, so loadedTextures lists attempts, including failed ones.
    loadedTextures.push_back(path);
    if (failingTextures.count(Name(path))) return nullptr;
    ++liveTextures;
    return reinterpret_cast<D3DTexture*>(&tokens[loadedTextures.size() % 64]);
  }
  void ReleaseTexture(D3DTexture*) override { --liveTextures; }
  DSSound* CreateSound(const char* name) override {
    // Unlike textures, a failed sound is not recorded; PlaySound relies on createdSounds holding
    // only sounds that got a token.
    if (failingSounds.count(name)) return nullptr;
    createdSounds.push_back(name);
    ++liveSounds;
    return reinterpret_cast<DSSound*>(&tokens[createdSounds.size() % 64]);
  }
  void ReleaseSound(DSSound*) override { --liveSounds; }
  void PlaySound(DSSound* sound, LONG volume) override {
    // Undoes the numbering of CreateSound, which takes the size after the push: the first sound
    // has token 1 and name 0. This holds for up to 63 sounds in one test, before the tokens wrap.
    const auto index = reinterpret_cast<const char*>(sound) - tokens;
    plays.push_back(createdSounds.at(static_cast<std::size_t>(index) - 1));
    volumes.push_back(volume);
  }

  // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole path is returned.
  static std::string Name(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

  std::vector<std::string> loadedTextures;
  std::set<std::string> failingTextures;
  std::set<std::string> failingSounds;
  std::vector<std::string> createdSounds;
  std::vector<std::string> plays;
  std::vector<LONG> volumes;
  int liveTextures = 0;
  int liveSounds = 0;
  char tokens[64] = {};
};

// Contents of a sprite file: one texture, one part per pattern 0..patterns-1, and the
// given animations.
inline SpriteFileContents SimpleSprite(const char* magic, std::vector<SpriteAnimationRecord> animations,
                                       int patterns = 8) {
  SpriteFileContents c;
  c.version = sprite_format::FindVersion(magic);
  c.textures.push_back({"pic.png", 0});
  for (int i = 0; i < patterns; ++i) {
    SpritePartRecord p;
    p.pattern = static_cast<std::uint16_t>(i);
    p.sourceWidth = 8;
    p.sourceHeight = 8;
    c.parts.push_back(p);
  }
  c.animations = std::move(animations);
  return c;
}

inline std::string SpriteBytes(const SpriteFileContents& c) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteSpriteFile(c, &bytes, &error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

class SpriteFixture : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    // Installed before any test body creates a sprite, so loads go to the fake from the start.
    SetSpriteResources(&resources_);
  }
  void TearDown() override {
    // Deleting the sprites releases their data through resources_, so the fake stays installed
    // until the counts below are checked. Those checks make each test of this fixture a leak test
    // too.
    for (ISprite* s : SpriteSnapshot()) delete s;
    EXPECT_EQ(SpriteDataCount(), 0u);
    EXPECT_EQ(resources_.liveTextures, 0);
    EXPECT_EQ(resources_.liveSounds, 0);
    SetSpriteResources(nullptr);
    FilesFixture::TearDown();
  }

  void PutSprite(const std::string& name, const SpriteFileContents& c) { Put("sprite/" + name + ".spr", SpriteBytes(c)); }
  // A sprite of one animation "A" with the given text, loaded.
  ISprite* Make(const std::string& text, const char* magic = "SPA4") {
    // A new name each time gives a new path; a repeated one could share the data record of an
    // earlier sprite that is still alive.
    const std::string name = "anim" + std::to_string(++made_);
    PutSprite(name, SimpleSprite(magic, {{"A", text}}));
    ISprite* s = ISprite::Create(name.c_str());
    // Only reports the failure, so the caller can still receive null.
    EXPECT_NE(s, nullptr) << LogText();
    return s;
  }

  FakeSpriteResources resources_;
  int made_ = 0;
};
