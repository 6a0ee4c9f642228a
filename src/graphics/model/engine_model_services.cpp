// The engine's model services: textures from the texture records, event sounds from the
// sound device, drawing through the device. Models can be destroyed on a skinning worker;
// the device and the sound timers belong to the main thread, so releases made elsewhere
// wait for the next flush.
#include <mutex>
#include <thread>
#include <vector>

#include "core/audio/direct_sound.h"
#include "core/files/resource_path.h"
#include "core/settings.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_object_lists.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/d3d_object.h"
#include "graphics/model/model_services.h"
#include "platform/result_codes.h"

namespace {

constexpr resource_kind kSoundEffectKind = 14;
constexpr DWORD kVolumeControl = 0x80;

class EngineModelServices final : public ModelServices {
 public:
  // The thread that constructs the object is taken as the main thread, and Defer compares against
  // it from then on.
  EngineModelServices() : mainThread_(std::this_thread::get_id()) {}

  D3DTexture* LoadTexture(const char* path) override {
    D3DTexture* texture = nullptr;
    if (FAILED(D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0))) return nullptr;
    return texture;
  }
  void AddRefTexture(D3DTexture* texture) override {
    std::lock_guard lock(D3D_GraphicsLock());
    ++texture->refCount;
  }
  void ReleaseTexture(D3DTexture* texture) override {
    // On another thread the release is only queued, and the reference stays held until
    // FinishDeferredReleases runs.
    if (Defer(&deferredTextures_, texture)) return;
    std::lock_guard lock(D3D_GraphicsLock());
    texture->Release();
  }

  DSSound* CreateEventSound(unsigned number) override {
    if (!g_directSound) return nullptr;
    DSSound* sound = nullptr;
    // The number is padded to three digits, so 7 asks for "se007"; an empty path is treated below
    // as no sound.
    const char* path = GetResourcePath(kSoundEffectKind, "se%03d", number);
    if (!*path || FAILED(g_directSound->CreateWaveBuffer(path, &sound, kVolumeControl, 0, 1.0f))) return nullptr;
    return sound;
  }
  void AddRefSound(DSSound* sound) override { sound->AddRef(); }
  void ReleaseSound(DSSound* sound) override {
    if (!Defer(&deferredSounds_, sound)) sound->Release();
  }
  void PlaySoundOnce(DSSound* sound) override {
    // Flags of zero play without looping; a sound without a buffer is silently skipped.
    if (sound->buffer) sound->buffer->Play(0, 0, 0);
  }

  HRESULT SetWorldTransform(const d3dx::Matrix& world) override {
    if (!AppDevice()) return D3DERR_INVALIDCALL;
    // The application's copy is updated first and keeps the new matrix even when the device call
    // fails.
    g_d3dApp->world = world;
    return AppDevice()->SetTransform(D3DTS_WORLD, &world);
  }
  HRESULT SetMaterial(const D3DMATERIAL9& material) override {
    return AppDevice() ? AppDevice()->SetMaterial(&material) : D3DERR_INVALIDCALL;
  }
  HRESULT SetTexture(DWORD stage, D3DTexture* texture) override {
    return AppDevice() ? AppDevice()->SetTexture(stage, texture ? texture->texture : nullptr) : D3DERR_INVALIDCALL;
  }
  HRESULT DrawSubset(d3dx::Mesh& mesh, DWORD attribute) override;
  bool ShadersAvailable() const override {
    // Pixel shader versions hold 0xFFFF above the major and minor bytes, so 0xFFFF0200 is 2.0 and
    // 3.0 compares greater.
    return g_Settings.ShaderEnable != 0 && g_d3dApp && g_d3dApp->caps.PixelShaderVersion >= 0xFFFF0200u;
  }

  void FinishDeferredReleases() override {
    std::vector<D3DTexture*> textures;
    std::vector<DSSound*> sounds;
    {
      std::lock_guard lock(deferredMutex_);
      // Swapping the lists out keeps the lock short: workers can queue again while the releases
      // run. The loops below must run on the main thread, since elsewhere ReleaseTexture would
      // only queue its textures again.
      textures.swap(deferredTextures_);
      sounds.swap(deferredSounds_);
    }
    for (D3DTexture* t : textures) ReleaseTexture(t);
    for (DSSound* s : sounds) s->Release();
  }

 private:
  template <typename T>
  bool Defer(std::vector<T*>* list, T* object) {
    if (std::this_thread::get_id() == mainThread_) return false;
    std::lock_guard lock(deferredMutex_);
    list->push_back(object);
    return true;
  }

  std::thread::id mainThread_;
  std::mutex deferredMutex_;
  std::vector<D3DTexture*> deferredTextures_;
  std::vector<DSSound*> deferredSounds_;
};

HRESULT EngineModelServices::DrawSubset(d3dx::Mesh& mesh, DWORD attribute) {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return D3DERR_INVALIDCALL;
  DWORD count = 0;
  mesh.GetAttributeTable(nullptr, &count);
  std::vector<d3dx::AttributeRange> table(count);
  mesh.GetAttributeTable(table.data(), &count);
  IDirect3DVertexDeclaration9* declaration = nullptr;
  HRESULT hr = mesh.GetFVF() ? device->SetFVF(mesh.GetFVF())
                             : device->CreateVertexDeclaration(mesh.Declaration(), &declaration);
  // This is set only for a mesh without an FVF code. The device holds its own reference once the
  // declaration is set, so the local one is released at once.
  if (declaration) {
    hr = device->SetVertexDeclaration(declaration);
    declaration->Release();
  }
  void* indices = nullptr;
  void* vertices = nullptr;
  mesh.LockIndexBuffer(D3DLOCK_READONLY, &indices);
  mesh.LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  const bool wide = (mesh.GetOptions() & d3dx::MESH_32BIT) != 0;
  for (const d3dx::AttributeRange& r : table) {
    if (FAILED(hr)) break;
    if (r.AttribId != attribute || r.FaceCount == 0) continue;
    // Each face has three indices of 4 or 2 bytes: with 16-bit indices, FaceStart 10 begins at
    // byte 10 * 3 * 2 = 60.
    const auto* first = static_cast<const std::uint8_t*>(indices) + std::size_t{r.FaceStart} * 3 * (wide ? 4 : 2);
    // The indices count from the start of the vertex buffer, so vertices is passed without an
    // offset; VertexStart and VertexCount only give the range of vertices used.
    hr = device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, r.VertexStart, r.VertexCount, r.FaceCount, first,
                                        wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, vertices,
                                        mesh.GetNumBytesPerVertex());
  }
  // A failed draw breaks out of the loop instead of returning, so the unlocks run after an error
  // too.
  mesh.UnlockVertexBuffer();
  mesh.UnlockIndexBuffer();
  return hr;
}

EngineModelServices* g_engineServices = nullptr;

}  // namespace

void InstallModelServices() {
  // A second call reuses the object, so its main thread and any queued releases are kept.
  if (!g_engineServices) g_engineServices = new EngineModelServices;
  SetModelServices(g_engineServices);
  D3DObjectListHooks hooks;
  hooks.releaseAll = D3D_ReleaseAllModels;
  D3D_SetObjectListHooks(D3DObjectKind::Models, hooks);
}
