// Shader effects shared by path: an effect file loaded once (callers look it up with
// D3D_FindEffect before loading) with the notion of the one effect currently begun. Every
// effect is in the effect list from construction to destruction and takes part in device
// resets.
#pragma once

#include "graphics/d3d_application.h"
#include "platform/gpu/d3dx_effect.h"

class D3DEffect {
 public:
  // Joins the effect list with a count of 1.
  D3DEffect();
  // Ends the effect first when it is the current one.
  ~D3DEffect();
  D3DEffect(const D3DEffect&) = delete;
  D3DEffect& operator=(const D3DEffect&) = delete;

  int Release();
  HRESULT SetName(const char* newName);
  // Reads the effect file (found by the callers through path kinds 18 and 19).
  HRESULT Load(const char* path);
  // Makes this the current effect, ending the one that was (with a log line).
  HRESULT Begin();
  HRESULT End();

  int refCount = 1;
  char* sourcePath = nullptr;
  char* name = nullptr;
  ID3DXEffect* effect = nullptr;
};

// The record stays null when loading fails.
HRESULT D3D_LoadEffect(D3DEffect** out, const char* path);
// The first effect loaded from the path (letter case ignored); adds no reference.
D3DEffect* D3D_FindEffect(const char* path);
// The effect begun last and not yet ended, or null.
D3DEffect* D3D_CurrentEffect();
std::vector<D3DEffect*> D3D_EffectList();
