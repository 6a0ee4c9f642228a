// The shadow map of the field renderer: the casters' depth seen from the main light is drawn
// into an off-screen texture fitted by light-space perspective shadow mapping, then the
// receivers darken what the scene pass drew, multiplicatively. Both sub-passes run through
// the "ShadowMap" effect (technique "RenderShadowScene", pass 0 depth, pass 1 receive).
//
// Per shadowed pass: Fit, BeginDepth, casters, EndDepth; BeginReceive, receivers,
// EndReceive; Finish. Every Fit is matched by one Finish.
#pragma once

#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

class CModel;
class D3DEffect;
class D3DSurface;
class D3DTexture;
class IDirect3DSurface9;

class CShadowMap {
 public:
  CShadowMap();
  // Releases the shadow texture, the depth surface and the effect.
  ~CShadowMap();
  CShadowMap(const CShadowMap&) = delete;
  CShadowMap& operator=(const CShadowMap&) = delete;

  // The shadow texture ("SHADOWMAP", R16F, else R32F) and its depth surface, size x size,
  // replacing any previous ones. Fails when the device accepts neither format.
  HRESULT Create(UINT size);
  // Light matrices for the current camera and light, the eleven states saved, the
  // technique selected and the effect begun. False (nothing begun) when the light runs
  // along the view or the view meets no receiver: no shadow this time.
  bool Fit();
  HRESULT BeginDepth();
  HRESULT EndDepth();
  HRESULT BeginReceive();
  HRESULT EndReceive();
  // "mLVP" (withLight), "mWVP" (withViewProjection) or else "mWV", and "mTex0".
  void SetMatrices(bool withViewProjection, bool withLight);
  // A caster of the depth sub-pass: "SceneTex" and its matrices, committed.
  void SetCasterParameters(D3DTexture* texture);
  // A receiver: "SceneTex", matrices, "LightAmbient" = 1 - density x opacity, committed.
  void SetReceiverParameters(float opacity, D3DTexture* texture);
  // Restores the eleven saved states and ends the effect.
  void Finish();
  // The box of the model's receiving subsets (groups 1 to 4 and 7 with "@receiver").
  void GrowReceiverBounds(CModel* model);

  D3DTexture* shadowTexture = nullptr;
  D3DSurface* depthSurface = nullptr;
  D3DEffect* effect = nullptr;
  float density = 0.7f;
  float bias = 0.01f;
  D3DLIGHT9 light{};
  D3DXVECTOR3 receiverMin{0, 0, 0};
  D3DXVECTOR3 receiverMax{0, 0, 0};
  D3DXMATRIX lightProjection, lightView, cameraView, cameraProjection, cameraViewProjection;

 private:
  bool fitted_ = false;
  bool depthOpen_ = false;
  bool passOpen_ = false;
  DWORD savedStates_[11] = {};
  D3DVIEWPORT9 savedViewport_{};
  IDirect3DSurface9* savedTarget_ = nullptr;
  IDirect3DSurface9* savedDepth_ = nullptr;
};

// The shadow map a field needs: the "ShadowMap" effect (shader path kind 18), the targets at
// `size` and the receiver bounds of `model`. Null in *out and the failure when any step fails.
HRESULT CreateShadowMap(UINT size, CModel* model, CShadowMap** out);
// Copies a light into the current shadow map's light (nothing without one).
void SetShadowLight(const D3DLIGHT9* light);
