/*
 * Resolves picture names to paths and loads them as reference-counted textures. LoadTexture does
 * the work under the graphics lock, and GetFramePart puts a table of weak references in front of
 * it for the frame pieces. PrefetchTextures resolves names in the same way but only queues
 * requests.
 */
#include "menu2/menu_textures.h"

#include <string>

#include "core/files/resource_path.h"
#include "graphics/d3d_application.h"
#include "graphics/picture_loader.h"
#include "menu2/render_scopes.h"

namespace menu2 {
namespace {

struct FramePart {
  const char* name;
  std::weak_ptr<D3DTexture> texture;
};

FramePart g_parts[6] = {{"frame0", {}}, {"frame1", {}}, {"frame2", {}},
                        {"frame3", {}}, {"frame4", {}}, {"frame5", {}}};

}  // namespace

void PrefetchTextures(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!name || !*name) continue;
    const std::string path = name[0] == '\\' ? std::string(name) : std::string(GetResourcePath(22, name));
    if (path.empty() || D3D_FindTexture(path.c_str(), 1, D3DFMT_UNKNOWN, 1)) continue;
    PictureRequest request;
    request.path = path;
    request.divisor = 1;                // menu pictures load at full size
    request.filter = D3DX_FILTER_NONE;  // as LoadTexture loads them
    GamePictureLoader().Request(std::move(request));
  }
}

TexturePtr AdoptTexture(D3DTexture* texture) {
  if (!texture) return {};
  // The graphics layer counts references itself, so the deleter releases one and does not delete
  // the object.
  return TexturePtr(texture, [](D3DTexture* t) { t->Release(); });
}

TexturePtr LoadTexture(const char* name) {
  if (!name || !*name) return {};
  // Engine paths that start with "\" are absolute; anything else names a picture.
  std::string path = name[0] == '\\' ? std::string(name) : std::string(GetResourcePath(22, name));
  if (path.empty()) return {};
  std::lock_guard lock(D3D_GraphicsLock());
  // Made after the lock, so the old divisor is restored before the lock is let go.
  CTextureDivisorGuard divisor;
  g_textureSizeDivisor = 1;  // menu pictures always load at full size
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)) || !texture)
    return {};
  TexturePtr shared = AdoptTexture(texture);
  // Returning here drops `shared`, which releases the texture just loaded.
  if (!shared->texture) return {};
  return shared;
}

TexturePtr GetFramePart(int index) {
  if (index < 0 || index >= 6) return {};
  FramePart& part = g_parts[index];
  TexturePtr texture = part.texture.lock();
  if (!texture) {
    texture = LoadTexture(part.name);
    // The table does not keep the picture alive, and a failed load leaves the entry empty, so the
    // next call tries again.
    part.texture = texture;
  }
  return texture;
}

}  // namespace menu2
