// Shared pieces of the model tests: the hand-written X files, a recording stand-in for the
// device, textures and sounds, and the log captured in a scratch file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "graphics/model/d3d_object.h"
#include "graphics/model/model_services.h"
#include "platform/debug_output.h"

inline std::string ModelDataPath(const char* name) {
  return std::string(VOSTREL_SOURCE_DIR) + "/tests/graphics/model/data/" + name;
}

// Every texture loads (a distinct fake handle per call); draws and sounds are recorded.
class RecordingServices : public ModelServices {
 public:
  D3DTexture* LoadTexture(const char* path) override {
    texturePaths.push_back(path);
    ++liveTextures;
    return reinterpret_cast<D3DTexture*>(texturePaths.size());
  }
  void AddRefTexture(D3DTexture*) override { ++liveTextures; }
  void ReleaseTexture(D3DTexture*) override { --liveTextures; }
  DSSound* CreateEventSound(unsigned number) override {
    soundsMade.push_back(number);
    ++liveSounds;
    return reinterpret_cast<DSSound*>(std::uintptr_t{number} + 0x1000);
  }
  void AddRefSound(DSSound*) override { ++liveSounds; }
  void ReleaseSound(DSSound*) override { --liveSounds; }
  void PlaySoundOnce(DSSound* sound) override {
    soundsPlayed.push_back(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(sound) - 0x1000));
  }
  HRESULT SetMaterial(const D3DMATERIAL9&) override { return S_OK; }
  HRESULT DrawSubset(d3dx::Mesh&, DWORD attribute) override {
    drawn.push_back(attribute);
    return S_OK;
  }
  bool ShadersAvailable() const override { return shaders; }

  std::vector<std::string> texturePaths;
  std::vector<unsigned> soundsMade, soundsPlayed;
  std::vector<DWORD> drawn;
  int liveTextures = 0;
  int liveSounds = 0;
  bool shaders = false;
};

// Installs the recording services and a scratch log for each test; checks that every model
// and container made by the test is gone at its end.
class ModelTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    logPath_ = folder_.File("Vostrel.log");
    SetLogPath(logPath_.c_str());
    ResetLogFirstWrite();
    SetModelServices(&services_);
  }
  void TearDown() override {
    D3D_ReleaseAllModels();
    SetModelServices(nullptr);
    SetLogPath("");
    platform::SetDebugOutputEnabled(true);
    EXPECT_EQ(services_.liveTextures, 0);
    EXPECT_EQ(services_.liveSounds, 0);
  }

  std::string Log() const { return ScratchFolder::Read(logPath_); }
  void ClearLog() {
    ResetLogFirstWrite();
    ScratchFolder::Write(logPath_, "");
  }
  // A model from a file of the test data, or from text written to the scratch folder.
  D3DObject* Load(const std::string& path) {
    D3DObject* m = nullptr;
    D3DObject::Load(path.c_str(), &m);
    return m;
  }
  D3DObject* LoadText(const std::string& text, const char* name = "model.x") {
    const std::string path = folder_.File(name);
    ScratchFolder::Write(path, text);
    return Load(path);
  }

  ScratchFolder folder_;
  std::string logPath_;
  RecordingServices services_;
};
