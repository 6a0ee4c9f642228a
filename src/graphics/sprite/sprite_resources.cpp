// The engine's sprite resources: shared textures of the texture layer and sound buffers of
// the sound device (a run without sound simply has no sprite sounds).
#include "graphics/sprite/sprite_resources.h"

#include "core/audio/direct_sound.h"
#include "core/files/resource_path.h"
#include "graphics/d3d_texture.h"

namespace {

class EngineSpriteResources final : public SpriteResources {
 public:
  D3DTexture* LoadTexture(const char* path) override {
    // Sprite pictures are drawn at their own size: no mip chain.
    const UINT mipLevels = g_textureMipLevels;
    g_textureMipLevels = 1;
    D3DTexture* texture = nullptr;
    const HRESULT hr = D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0);
    g_textureMipLevels = mipLevels;
    if (FAILED(hr)) return nullptr;
    return texture;
  }
  void ReleaseTexture(D3DTexture* texture) override { texture->Release(); }

  DSSound* CreateSound(const char* name) override {
    if (!g_directSound) return nullptr;
    const char* path = GetResourcePath(14, name);
    if (!path[0]) return nullptr;
    DSSound* sound = nullptr;
    // Volume control, software buffer.
    if (FAILED(g_directSound->CreateWaveBuffer(path, &sound, 0x88, 0, 1.0f))) return nullptr;
    return sound;
  }
  void ReleaseSound(DSSound* sound) override { sound->Release(); }
  void PlaySound(DSSound* sound, LONG volume) override {
    sound->SetVolume(volume);
    if (sound->buffer) sound->buffer->Play(0, 0, 0);
  }
};

SpriteResources* g_installed = nullptr;

}  // namespace

SpriteResources& GetSpriteResources() {
  static EngineSpriteResources engine;
  return g_installed ? *g_installed : engine;
}

void SetSpriteResources(SpriteResources* resources) { g_installed = resources; }
