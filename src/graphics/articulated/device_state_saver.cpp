/*
 * Copies a fixed set of device states into small arrays, together with references to the stage 0
 * texture and the index buffer, and writes them back on request and again on destruction. Save has
 * to run before the batch changes anything, since it records whatever the device holds at that
 * moment. The references keep both resources alive until the destructor has restored them.
 */
#include "graphics/articulated/device_state_saver.h"

namespace articulated {
namespace {

// The three tables fill lists of 13, 5 and 8 entries whose Add does not check bounds, so a state
// added here needs a larger list in the header.
constexpr D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_ZWRITEENABLE,  D3DRS_ZENABLE,        D3DRS_ZFUNC,
    D3DRS_SRCBLEND,      D3DRS_DESTBLEND,      D3DRS_BLENDOP,
    D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
    D3DRS_ALPHABLENDENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_TEXTUREFACTOR,
    D3DRS_CULLMODE,
};
constexpr D3DSAMPLERSTATETYPE kSamplerStates[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER,
                                                  D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER};
constexpr struct {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
} kStageStates[] = {
    {1, D3DTSS_RESULTARG}, {1, D3DTSS_COLOROP}, {1, D3DTSS_COLORARG1}, {1, D3DTSS_COLORARG2},
    {1, D3DTSS_ALPHAOP},   {1, D3DTSS_ALPHAARG1}, {2, D3DTSS_COLOROP}, {2, D3DTSS_ALPHAOP},
};

}  // namespace

// Call it once per object: the lists append, and one pass can fill them completely.
void CDeviceStateSaver::Save(IDirect3DDevice9* device) {
  device_ = device;
  if (!device_) return;
  IDirect3DTexture9* texture = nullptr;
  // GetTexture adds a reference, which the destructor releases. An empty stage is recorded as null
  // too, so restoring unbinds what the batch left there.
  if (SUCCEEDED(device_->GetTexture(0, &texture))) textures_.Add({0, texture});
  // Needed because DrawIndexedPrimitiveUP leaves the device without an index buffer.
  indicesRead_ = SUCCEEDED(device_->GetIndices(&indices_));
  fvfRead_ = SUCCEEDED(device_->GetFVF(&fvf_));
  DWORD value = 0;
  for (D3DRENDERSTATETYPE state : kRenderStates)
    if (SUCCEEDED(device_->GetRenderState(state, &value))) renderStates_.Add({state, value});
  for (D3DSAMPLERSTATETYPE type : kSamplerStates)
    if (SUCCEEDED(device_->GetSamplerState(0, type, &value))) samplerStates_.Add({0, type, value});
  for (const auto& s : kStageStates)
    if (SUCCEEDED(device_->GetTextureStageState(s.stage, s.type, &value))) stageStates_.Add({s.stage, s.type, value});
  saved_ = true;
}

// The snapshot stays valid afterwards, so after an explicit call the destructor writes the same
// values again, over any change made to these states in between.
void CDeviceStateSaver::Restore() {
  if (!saved_ || !device_) return;
  for (std::size_t i = 0; i < stageStates_.count; ++i) {
    const StageState& s = stageStates_.items[i];
    device_->SetTextureStageState(s.stage, s.type, s.value);
  }
  for (std::size_t i = 0; i < samplerStates_.count; ++i) {
    const StageState& s = samplerStates_.items[i];
    device_->SetSamplerState(s.stage, s.type, s.value);
  }
  for (std::size_t i = 0; i < renderStates_.count; ++i)
    device_->SetRenderState(renderStates_.items[i].state, renderStates_.items[i].value);
  if (fvfRead_) device_->SetFVF(fvf_);
  if (indicesRead_) device_->SetIndices(indices_);
  for (std::size_t i = 0; i < textures_.count; ++i) device_->SetTexture(textures_.items[i].stage, textures_.items[i].texture);
}

CDeviceStateSaver::~CDeviceStateSaver() {
  // Restoring comes first so that the device holds its own references before the saver gives up
  // its own.
  Restore();
  for (std::size_t i = 0; i < textures_.count; ++i)
    if (textures_.items[i].texture) textures_.items[i].texture->Release();
  if (indices_) indices_->Release();
}

}  // namespace articulated
