// What models need from the device and the sound system: loading and sharing textures,
// the event sounds, and the draw calls of a mesh. The graphics and sound layers install
// their implementation at start-up; until then (and in tests without them) the null
// implementation loads nothing and draws nothing.
#pragma once

#include "graphics/model/d3dx/hierarchy.h"
#include "platform/win_types.h"

class D3DTexture;
class DSSound;

class ModelServices {
 public:
  virtual ~ModelServices() = default;

  // A texture for a material, shared by path; null when it cannot be loaded. Released
  // textures may be released from a skinning worker when it drops a model's last reference.
  virtual D3DTexture* LoadTexture(const char* path) { return nullptr; }
  virtual void AddRefTexture(D3DTexture* texture) {}
  virtual void ReleaseTexture(D3DTexture* texture) {}

  // The sound of an animation event: sound effect "se%03d" of the number, volume control on.
  virtual DSSound* CreateEventSound(unsigned number) { return nullptr; }
  virtual void AddRefSound(DSSound* sound) {}
  virtual void ReleaseSound(DSSound* sound) {}
  // Plays the sound once from its current position.
  virtual void PlaySoundOnce(DSSound* sound) {}

  // The world transform (and the application object's copy of it).
  virtual HRESULT SetWorldTransform(const d3dx::Matrix& world) { return S_OK; }
  virtual HRESULT SetMaterial(const D3DMATERIAL9& material) { return S_OK; }
  virtual HRESULT SetTexture(DWORD stage, D3DTexture* texture) { return S_OK; }
  // Draws the faces of one attribute of the mesh.
  virtual HRESULT DrawSubset(d3dx::Mesh& mesh, DWORD attribute) { return S_OK; }
  // Shaders are on in the settings and the device runs pixel shader 2.0.
  virtual bool ShadersAvailable() const { return false; }

  // On the main thread after the skinning workers are flushed: releases that a worker made
  // (when it dropped a model's last reference) and that must happen on the main thread.
  virtual void FinishDeferredReleases() {}
};

ModelServices& GetModelServices();
// Null puts the null implementation back.
void SetModelServices(ModelServices* services);

// Start-up, once the device exists (main thread): models load their textures and event
// sounds from the device and the sound device and draw through the device; the device's
// teardown releases every model.
void InstallModelServices();
