/*
 * Makes textures, empty or from pictures, shares them by path, draws them as screen quads and
 * carries default-pool ones over a device reset. A load by path takes its bytes from a picture
 * decoded ahead or from the file and passes them to CreateFrom, which settles format and size.
 * Textures join one list when constructed and leave it when destroyed; searching, losing,
 * restoring and releasing walk that list under the graphics lock. Losing backs up the pixels that
 * restoring puts back. Quads come in pixels and texels, and QuadCorners turns them into
 * pre-transformed vertices.
 */
#include "graphics/d3d_texture.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_image_cache.h"
#include "graphics/mb_text.h"
#include "graphics/picture_loader.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/result_codes.h"

// Passed to PictureTextureSide when a picture is loaded; 0 counts as 1, and a value above 1 also
// forces linear filtering.
UINT g_textureSizeDivisor = 1;
// Used for textures made from pictures; those created empty, and those Restore makes again, have a
// single level.
UINT g_textureMipLevels = 1;
// Not a counted reference: the destructor of the texture it points to sets it back to null.
D3DTexture* g_softwareCursorTexture = nullptr;

namespace {

// Made at the first call, so a texture constructed during static initialisation already finds it.
// Callers hold the graphics lock while they use the reference.
std::vector<D3DTexture*>& TextureList() {
  static std::vector<D3DTexture*> list;
  return list;
}

// Gives 512 for 300 and 1 for 0. The limit of 32768 also ends the loop for huge values, where the
// shift would otherwise overflow to 0 and never reach v.
UINT PowerOfTwoAtLeast(UINT v) {
  UINT s = 1;
  while (s < v && s < (1u << 15)) s <<= 1;
  return s;
}

// The format assumed for new textures without one, and the adapter format for format checks.
// X8R8G8B8 stands in when there is no device or its back buffer cannot be had.
D3DFORMAT BackBufferFormat() {
  IDirect3DSurface9* back = nullptr;
  D3DSURFACE_DESC desc;
  desc.Format = D3DFMT_X8R8G8B8;
  if (AppDevice() && SUCCEEDED(AppDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    back->GetDesc(&desc);
    back->Release();
  }
  return desc.Format;
}

// D3DX may adjust a requested size, so the real one is read back; QuadCorners divides by it to get
// texture coordinates.
void SetLevelSize(D3DTexture& t) {
  D3DSURFACE_DESC desc;
  if (t.texture && SUCCEEDED(t.texture->GetLevelDesc(0, &desc))) {
    t.textureWidth = desc.Width;
    t.textureHeight = desc.Height;
  }
}

}  // namespace

// The caller owns the copy and frees it with delete[]. Null means either null text or no memory,
// so a caller that must tell them apart checks the text itself, as SetName does.
char* D3D_DuplicateString(const char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[n];
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

D3DTexture::D3DTexture() {
  std::lock_guard lock(D3D_GraphicsLock());
  TextureList().push_back(this);
}

// The lock covers the whole teardown, so that a walk of the list under the same lock does not meet
// a texture half taken apart.
D3DTexture::~D3DTexture() {
  std::lock_guard lock(D3D_GraphicsLock());
  ReleaseTexture();
  if (backup) backup->Release();
  delete[] sourcePath;
  delete[] name;
  auto& list = TextureList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (g_softwareCursorTexture == this) g_softwareCursorTexture = nullptr;
}

void D3DTexture::ReleaseTexture() {
  if (texture) texture->Release();
  texture = nullptr;
}

// Giving up the last reference deletes the object, so after a result of 0 it must not be touched.
int D3DTexture::Release() {
  int left = --refCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return left;
}

void ReleaseHeldTexture(D3DTexture*& holder) {
  if (holder) holder->Release();
  holder = nullptr;
}

HRESULT D3DTexture::SetName(const char* newName) {
  char* copy = nullptr;
  // The copy is made before the old name is freed: running out of memory keeps the old name, and
  // newName may be that very string. Null removes the name.
  if (newName && !(copy = D3D_DuplicateString(newName))) return E_OUTOFMEMORY;
  delete[] name;
  name = copy;
  return S_OK;
}

// Uses a power-of-two square that holds the larger side: 300 x 200 gets a 512 x 512 texture, while
// the image size stays 300 x 200.
HRESULT D3DTexture::Create(UINT width, UINT height, DWORD newUsage, D3DFORMAT newFormat, D3DPOOL newPool) {
  const UINT s = PowerOfTwoAtLeast(std::max(width, height));
  return CreateEmpty(width, height, s, s, newUsage, newFormat, newPool);
}

HRESULT D3DTexture::CreateExact(UINT width, UINT height, DWORD newUsage, D3DFORMAT newFormat, D3DPOOL newPool) {
  return CreateEmpty(width, height, width, height, newUsage, newFormat, newPool);
}

// The level size is what the device allocates, the other size the part that counts as image. The
// old texture goes first, so a failed creation leaves the object without one.
HRESULT D3DTexture::CreateEmpty(UINT width, UINT height, UINT levelWidth, UINT levelHeight, DWORD newUsage,
                                D3DFORMAT newFormat, D3DPOOL newPool) {
  if (!AppDevice()) return E_FAIL;
  ReleaseTexture();
  // Keeps D3D_FindTexture with flag 1 from handing this texture out as a loaded picture.
  createdEmpty = 1;
  if (newFormat == D3DFMT_UNKNOWN) newFormat = BackBufferFormat();
  HRESULT hr = D3DXCreateTexture(AppDevice(), levelWidth, levelHeight, 1, newUsage, newFormat, newPool, &texture);
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DTexture::Create", ResultName(hr));
    return hr;
  }
  SetLevelSize(*this);
  usage = newUsage, format = newFormat, pool = newPool;
  imageWidth = sourceWidth = width;
  imageHeight = sourceHeight = height;
  return hr;
}

HRESULT D3DTexture::Create(const void* data, UINT size, DWORD newUsage, D3DFORMAT newFormat, D3DPOOL newPool,
                           DWORD newFilter, D3DCOLOR colourKey) {
  return CreateFrom(data, size, nullptr, newUsage, newFormat, newPool, newFilter, colourKey);
}

// Expects the encoded picture even when a decoded one is given, because size and format come from
// its header. The header is read before the old texture is released, so data that is not a picture
// leaves that texture in place here. Failures after that leave none.
HRESULT D3DTexture::CreateFrom(const void* data, UINT size, DecodedPicture* decoded, DWORD newUsage,
                               D3DFORMAT newFormat, D3DPOOL newPool, DWORD newFilter, D3DCOLOR colourKey) {
  if (!g_d3dApp || !AppDevice()) return E_FAIL;
  D3DXIMAGE_INFO info;
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(data, size, &info);
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DTexture::Create(memory)", ResultName(hr));
    return hr;
  }
  ReleaseTexture();
  D3DFORMAT f = newFormat ? newFormat : info.Format;
  D3DFORMAT adapter_format = BackBufferFormat();
  // Formats the device refuses fall back step by step to ones it takes.
  for (;;) {
    hr = g_d3dApp->direct3d->CheckDeviceFormat(g_d3dApp->adapter, D3DDEVTYPE_HAL, adapter_format, 0,
                                               D3DRTYPE_TEXTURE, f);
    if (SUCCEEDED(hr)) break;
    // A8R8G8B8 goes to A4R4G4B4, then X8R8G8B8, then R5G6B5. Any other refused format joins at
    // X8R8G8B8. R5G6B5 is the last try, which keeps the loop finite; its refusal is returned as
    // the error.
    if (f == D3DFMT_A8R8G8B8) f = D3DFMT_A4R4G4B4;
    else if (f == D3DFMT_X8R8G8B8) f = D3DFMT_R5G6B5;
    else if (f == D3DFMT_R5G6B5) break;
    else f = D3DFMT_X8R8G8B8;
  }
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DTexture::Create(memory)", ResultName(hr));
    return hr;
  }
  UINT d = std::max(1u, g_textureSizeDivisor);
  UINT s = PictureTextureSide(info.Width, info.Height, d);
  // D3DX does not scale with D3DX_FILTER_NONE, so shrinking needs a real filter. The replaced
  // value is also the one stored below, and the one D3D_FindTexture compares.
  if (d > 1) newFilter = D3DX_FILTER_LINEAR;
  if (decoded) {
    // Decoded ahead on a worker: the level it prepared is taken when it fits this texture.
    platform::gpu::PreparedLevel* level = decoded->level.bytes.data() ? &decoded->level : nullptr;
    // The decoded image is moved from, so a decoded picture serves for one texture.
    hr = platform::gpu::CreateTextureFromImage(AppDevice(), data, size, std::move(decoded->image), level, s, s,
                                               g_textureMipLevels, newUsage, f, newPool, newFilter, D3DX_DEFAULT,
                                               colourKey, nullptr, &texture);
  } else {
    hr = D3DXCreateTextureFromFileInMemoryEx(AppDevice(), data, size, s, s, g_textureMipLevels, newUsage, f, newPool,
                                             newFilter, D3DX_DEFAULT, colourKey, nullptr, nullptr, &texture);
  }
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DTexture::Create(memory)", ResultName(hr));
    return hr;
  }
  SetLevelSize(*this);
  // The image cannot be larger than its texture: a picture 1000 wide in a 512 texture counts as
  // 512, one 300 wide stays 300. The source size keeps the picture's own measure either way.
  imageWidth = std::min(textureWidth, info.Width);
  imageHeight = std::min(textureHeight, info.Height);
  sourceWidth = info.Width;
  sourceHeight = info.Height;
  // The format kept is the one the device accepted, not the one asked for, so Restore can create
  // the texture again without repeating the fallback.
  usage = newUsage, format = f, pool = newPool, filter = newFilter;
  return hr;
}

// Gets the encoded bytes, records the path for later sharing and leaves the rest to CreateFrom.
// The decoded picture and the file data stay in scope for the whole method, because bytes may
// point into them.
HRESULT D3DTexture::Create(const char* path, DWORD newUsage, D3DFORMAT newFormat, D3DPOOL newPool, DWORD newFilter,
                           D3DCOLOR colourKey) {
  if (!g_d3dApp || !AppDevice()) return E_FAIL;
  const std::uint8_t* bytes = nullptr;
  std::uint32_t count = 0;
  // A picture decoded ahead is used as it is, unless the image cache is to give the bytes.
  std::unique_ptr<DecodedPicture> decoded = g_imageCacheOn ? nullptr : TakeDecodedPicture(path);
  ImageFileData file;
  if (decoded) {
    bytes = decoded->bytes.data();
    count = static_cast<std::uint32_t>(decoded->bytes.size());
  } else if (path) {
    file = D3D_LoadImageFile(path, &bytes, &count);
  }
  if (!bytes || !count) {
    LogPrint("%s: %s \"%s\"", "D3DTexture::Create(file)", ResultName(E_FAIL), path ? path : "(NULL)");
    return E_FAIL;
  }
  // From here on a failure leaves the object without a texture; missing or empty data above leaves
  // the old one in place.
  ReleaseTexture();
  char* copy = D3D_DuplicateString(path);
  if (!copy) {
    LogPrint("%s: %s \"%s\"", "D3DTexture::Create(file)", ResultName(E_OUTOFMEMORY), path);
    return E_OUTOFMEMORY;
  }
  delete[] sourcePath;
  sourcePath = copy;
  HRESULT hr = CreateFrom(bytes, count, decoded.get(), newUsage, newFormat, newPool, newFilter, colourKey);
  if (SUCCEEDED(hr)) {
    // A name set earlier is kept; otherwise the file name part of the path becomes the name.
    if (!name) SetName(MbFileNamePart(path));
  } else {
    // A picture that cannot be decoded is reported, with its path, as the failure it is.
    LogPrint("%s: %s \"%s\"", "D3DTexture::Create(file)", ResultName(hr), path);
  }
  return hr;
}

// Copies level 0 into a system-memory texture, which a device reset does not destroy. That texture
// is made on the first call and reused afterwards. Both have the same size and format, so no
// filter is needed.
HRESULT D3DTexture::Backup() {
  if (!AppDevice() || !texture) return E_FAIL;
  HRESULT hr = D3D_OK;
  if (!backup)
    hr = D3DXCreateTexture(AppDevice(), textureWidth, textureHeight, 1, 0, format, D3DPOOL_SYSTEMMEM, &backup);
  if (SUCCEEDED(hr)) {
    IDirect3DSurface9 *from = nullptr, *to = nullptr;
    texture->GetSurfaceLevel(0, &from);
    backup->GetSurfaceLevel(0, &to);
    hr = D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
    // GetSurfaceLevel adds a reference to each surface. One left over would keep a default-pool
    // texture alive and make the device's reset fail.
    from->Release();
    to->Release();
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DTexture::Backup", ResultName(hr), LogName());
  return hr;
}

// Makes a missing texture again and fills it from the backup, or with opaque black when there is
// none. A texture that still exists is overwritten in the same way, so changes made since the last
// Backup are lost.
HRESULT D3DTexture::Restore() {
  if (!AppDevice()) return E_FAIL;
  HRESULT hr = D3D_OK;
  if (!texture) hr = D3DXCreateTexture(AppDevice(), textureWidth, textureHeight, 1, usage, format, pool, &texture);
  if (SUCCEEDED(hr)) {
    if (backup) {
      IDirect3DSurface9 *from = nullptr, *to = nullptr;
      backup->GetSurfaceLevel(0, &from);
      texture->GetSurfaceLevel(0, &to);
      hr = D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
      from->Release();
      to->Release();
    } else {
      hr = ColorFill(nullptr, 0xFF000000u);
    }
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DTexture::Restore", ResultName(hr), LogName());
  return hr;
}

// Decodes a picture straight into level 0, over the given rectangle or the whole level for null.
// Nothing is stretched, so the rectangle should have the picture's own size, as LoadAt arranges.
HRESULT D3DTexture::Load(const void* data, UINT size, const RECT* destination) {
  if (!g_d3dApp || !AppDevice() || !texture) return E_FAIL;
  IDirect3DSurface9* surface = nullptr;
  texture->GetSurfaceLevel(0, &surface);
  HRESULT hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, destination, data, size, nullptr,
                                               D3DX_FILTER_NONE, 0, nullptr);
  surface->Release();
  if (FAILED(hr)) LogPrint("%s: %s", "D3DTexture::Load", ResultName(hr));
  return hr;
}

HRESULT D3DTexture::LoadAt(const char* path, int x, int y) {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t count = 0;
  ImageFileData file;
  {
    // The guard's scope ends with the read, so its setting does not reach the decoding below.
    ImageCacheGuard plain(false);
    file = D3D_LoadImageFile(path, &bytes, &count);
  }
  if (!bytes || !count) return E_FAIL;
  D3DXIMAGE_INFO info;
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, count, &info);
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DTexture::Load", ResultName(hr));
    return hr;
  }
  // A 64 x 32 picture at (10, 20) gets the rectangle 10, 20, 74, 52.
  RECT r{x, y, x + static_cast<LONG>(info.Width), y + static_cast<LONG>(info.Height)};
  return Load(bytes, count, &r);
}

HRESULT D3DTexture::ColorFill(const RECT* rect, D3DCOLOR colour) {
  if (!AppDevice() || !texture) return E_FAIL;
  RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(textureWidth), static_cast<LONG>(textureHeight)};
  // Each edge is held to the texture on its own side: from -5 to 300 on a texture 256 wide becomes
  // 0 to 256. Null stands for the whole level, including any part beyond the image.
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, static_cast<LONG>(textureWidth));
  r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(textureHeight));
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = texture->GetSurfaceLevel(0, &surface);
  if (SUCCEEDED(hr)) {
    hr = AppDevice()->ColorFill(surface, &r, colour);
    surface->Release();
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DTexture::ColorFill", ResultName(hr), LogName());
  return hr;
}

namespace {

// Why a quad's draw failed, as the drawing calls say it.
void LogDrawFailure(HRESULT hr, const D3DTexture* t) {
  LogPrint("%s: %s \"%s\"", "D3DTexture::DrawPrimitive", ResultName(hr), t && t->name ? t->name : "no name");
}

}  // namespace

// Draws two triangles from four strip vertices. A texture that cannot be set is logged but does
// not stop the draw, and the result speaks for the draw alone; D3D_DrawTextureQuad gives up in
// that case. A null texture draws with none bound.
HRESULT D3D_DrawTexturePrimitive(D3DTexture* t, DWORD fvf, const void* vertices, UINT stride) {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return E_FAIL;
  HRESULT textureResult, hr;
  {
    // The draw's calls hold the device's lock once: their own holds are then nested ones,
    // which cost no atomic operation.
    platform::gpu::DeviceLockGuard lock(device->Lock());
    textureResult = device->SetTexture(0, t ? t->texture : nullptr);
    hr = device->SetFVF(fvf);
    if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, stride);
  }
  // Logged after the block above, so that the device's lock is not held while writing.
  if (FAILED(textureResult)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(textureResult));
  if (FAILED(hr)) LogDrawFailure(hr, t);
  return hr;
}

HRESULT D3DTexture::DrawPrimitive(DWORD fvf, const void* vertices, UINT stride) {
  return D3D_DrawTexturePrimitive(this, fvf, vertices, stride);
}

namespace {

// The fields follow the order kQuadFvf declares: transformed position with rhw, diffuse colour,
// one coordinate pair. The assertion below rules out padding, which would break the stride given
// to the draw calls.
struct QuadVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 28);
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The strip's four corners of a quad: top-left, top-right, bottom-left, bottom-right.
void QuadCorners(const D3DTexture* t, const float* destination, const float* source, D3DCOLOR colour,
                 QuadVertex* v) {
  // Without a source the quad shows the whole texture, including any part beyond the image. A
  // source is in texels and is divided by the texture's real size: 300 x 200 of a 512 x 512
  // texture gives u1 = 0.586 and v1 = 0.391.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (source && t && t->textureWidth && t->textureHeight) {
    u0 = source[0] / static_cast<float>(t->textureWidth);
    v0 = source[1] / static_cast<float>(t->textureHeight);
    u1 = source[2] / static_cast<float>(t->textureWidth);
    v1 = source[3] / static_cast<float>(t->textureHeight);
  }
  // Direct3D 9 samples pixel centres on integer coordinates: shift by half a pixel so that
  // texels land on pixels.
  float x0 = destination[0] - 0.5f, y0 = destination[1] - 0.5f;
  float x1 = destination[2] - 0.5f, y1 = destination[3] - 0.5f;
  // All four corners share one depth, and their rhw of 1 means no perspective is applied.
  const float z = g_screenQuadDepth;
  v[0] = {x0, y0, z, 1.0f, colour, u0, v0};
  v[1] = {x1, y0, z, 1.0f, colour, u1, v0};
  v[2] = {x0, y1, z, 1.0f, colour, u0, v1};
  v[3] = {x1, y1, z, 1.0f, colour, u1, v1};
}

}  // namespace

HRESULT D3D_DrawTextureQuad(D3DTexture* t, const float* destination, const float* source, D3DCOLOR colour) {
  QuadVertex v[4];
  QuadCorners(t, destination, source, colour, v);
  // The texture is set once: a quad that cannot set it is not drawn.
  IDirect3DDevice9* device = AppDevice();
  if (!device) return E_FAIL;
  HRESULT hr;
  bool textureFailed;
  {
    platform::gpu::DeviceLockGuard lock(device->Lock());  // one hold for the quad's calls (see above)
    hr = device->SetTexture(0, t ? t->texture : nullptr);
    textureFailed = FAILED(hr);
    if (!textureFailed) hr = device->SetFVF(kQuadFvf);
    if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(QuadVertex));
  }
  if (textureFailed) {
    LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
    return hr;
  }
  if (FAILED(hr)) LogDrawFailure(hr, t);
  return hr;
}

// Draws many quads of one texture in one call, as a triangle list, because separate quads cannot
// follow each other in a plain strip. Ten quads take 60 vertices, 1680 bytes, and give 20
// triangles. From two quads on, scratch must not be null; a caller that passes the same vector
// again reuses its memory.
HRESULT D3D_DrawTextureQuads(D3DTexture* t, const D3DTextureQuad* quads, UINT count,
                             std::vector<std::uint8_t>* scratch) {
  if (count == 0) return S_OK;
  if (count == 1) return D3D_DrawTextureQuad(t, quads[0].destination, quads[0].source, quads[0].colour);
  IDirect3DDevice9* device = AppDevice();
  if (!device) return E_FAIL;
  scratch->resize(static_cast<std::size_t>(count) * 6 * sizeof(QuadVertex));
  auto* out = reinterpret_cast<QuadVertex*>(scratch->data());
  for (UINT i = 0; i < count; ++i, out += 6) {
    QuadVertex v[4];
    QuadCorners(t, quads[i].destination, quads[i].source, quads[i].colour, v);
    // The strip's two triangles as the strip orders them.
    out[0] = v[0], out[1] = v[1], out[2] = v[2];
    // Corners 1 and 2 are the shared diagonal, and in this order the second triangle winds the
    // same way as the first, so culling treats both alike.
    out[3] = v[2], out[4] = v[1], out[5] = v[3];
  }
  HRESULT hr = D3D_SetTexture(0, t);
  if (FAILED(hr)) return hr;
  hr = device->SetFVF(kQuadFvf);
  if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2 * count, scratch->data(), sizeof(QuadVertex));
  if (FAILED(hr))
    LogPrint("%s: %s \"%s\"", "D3DTexture::DrawPrimitive", ResultName(hr), t && t->name ? t->name : "no name");
  return hr;
}

HRESULT D3DTexture::DrawQuad(const float* destination, const float* source, D3DCOLOR colour) {
  return D3D_DrawTextureQuad(this, destination, source, colour);
}

// A null source means just the image here, whereas DrawQuad would stretch the whole texture,
// unused border included, over the destination.
HRESULT D3DTexture::Draw(const float* destination, const float* source, D3DCOLOR colour) {
  float whole[4] = {0, 0, static_cast<float>(imageWidth), static_cast<float>(imageHeight)};
  return DrawQuad(destination, source ? source : whole, colour);
}

// Draws the cursor's image at its own size with its top-left corner at x, y, and fails when no
// cursor texture is set.
HRESULT D3D_DrawSoftwareCursor(int x, int y) {
  D3DTexture* t = g_softwareCursorTexture;
  if (!t) return E_FAIL;
  float w = static_cast<float>(t->imageWidth), h = static_cast<float>(t->imageHeight);
  float destination[4] = {static_cast<float>(x), static_cast<float>(y), x + w, y + h};
  float source[4] = {0, 0, w, h};
  return t->DrawQuad(destination, source, 0xFFFFFFFFu);
}

namespace {

// A new empty texture into *out; `exact` keeps width x height instead of the power-of-two square.
HRESULT CreateEmptyTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                           bool exact) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!g_d3dApp || !AppDevice()) return E_FAIL;
  auto* t = new (std::nothrow) D3DTexture();
  if (!t) return E_OUTOFMEMORY;
  HRESULT hr =
      exact ? t->CreateExact(width, height, usage, format, pool) : t->Create(width, height, usage, format, pool);
  // The half-made texture is given up through its count, and out stays null as set above.
  if (FAILED(hr)) {
    t->Release();
    return hr;
  }
  *out = t;
  return hr;
}

}  // namespace

HRESULT D3D_CreateTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  return CreateEmptyTexture(out, width, height, usage, format, pool, false);
}

HRESULT D3D_CreateExactTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool) {
  return CreateEmptyTexture(out, width, height, usage, format, pool, true);
}

// Shares a texture already loaded from the same path unless bit 1 of flags asks for a new one. A
// shared texture gets one more reference, so each successful call needs its own Release. Usage,
// pool and colourKey play no part in the match.
HRESULT D3D_LoadTexture(const char* path, D3DTexture** out, DWORD flags, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, DWORD filter, D3DCOLOR colourKey) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!g_d3dApp || !AppDevice()) return E_FAIL;
  if (!(flags & 1)) {
    // The 1 passes over textures created empty, whose pixels did not come from the file.
    if (D3DTexture* found = D3D_FindTexture(path, 1, format, filter)) {
      ++found->refCount;
      *out = found;
      return S_OK;
    }
  }
  auto* t = new (std::nothrow) D3DTexture();
  if (!t) return E_OUTOFMEMORY;
  HRESULT hr = t->Create(path, usage, format, pool, filter, colourKey);
  if (FAILED(hr)) {
    t->Release();
    return hr;
  }
  *out = t;
  return hr;
}

// The managed pool lets Direct3D keep a copy in system memory, so such a texture needs no backup
// and is left out when default-pool textures are lost. It has no source path and is therefore not
// found by one.
HRESULT D3D_CreateTextureFromMemory(const void* data, UINT size, D3DTexture** out, D3DFORMAT format) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!AppDevice()) return E_FAIL;
  auto* t = new (std::nothrow) D3DTexture();
  if (!t) return E_OUTOFMEMORY;
  HRESULT hr = t->Create(data, size, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0);
  if (FAILED(hr)) {
    t->Release();
    return hr;
  }
  *out = t;
  return hr;
}

// Returns the first match in the order textures were made, without adding a reference.
// D3DFMT_UNKNOWN and D3DX_FILTER_NONE match anything; otherwise the stored values count, so a
// texture asked for as X8R8G8B8 but made as R5G6B5 is found under the latter.
D3DTexture* D3D_FindTexture(const char* path, DWORD flags, D3DFORMAT format, DWORD filter) {
  if (!path) return nullptr;
  std::lock_guard lock(D3D_GraphicsLock());
  for (D3DTexture* t : TextureList()) {
    if (!t->sourcePath || !MbEqualIgnoringCase(t->sourcePath, path)) continue;
    if ((flags & 1) && t->createdEmpty) continue;
    if (format != D3DFMT_UNKNOWN && t->format != format) continue;
    if (filter != D3DX_FILTER_NONE && t->filter != filter) continue;
    return t;
  }
  return nullptr;
}

void D3D_LoseDefaultPoolTextures() {
  std::lock_guard lock(D3D_GraphicsLock());
  for (D3DTexture* t : TextureList()) {
    if (t->pool != D3DPOOL_DEFAULT || !t->texture) continue;
    // The pixels must be saved while the texture still exists. If no backup could ever be made,
    // Restore fills the new texture with black.
    t->Backup();
    t->texture->Release();
    t->texture = nullptr;
  }
}

// Stops at the first failure, leaving later textures in the list as they were; calling again
// restores the earlier ones a second time from their backups.
HRESULT D3D_RestoreDefaultPoolTextures() {
  std::lock_guard lock(D3D_GraphicsLock());
  for (D3DTexture* t : TextureList()) {
    if (t->pool != D3DPOOL_DEFAULT) continue;
    HRESULT hr = t->Restore();
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// Releases the front texture until its count runs out and its destructor takes it off the list:
// one with three references takes three rounds. Pointers held elsewhere are dead afterwards. The
// destructor takes the graphics lock again on this thread, so that lock has to allow nested holds.
void D3D_ReleaseAllTextures() {
  std::lock_guard lock(D3D_GraphicsLock());
  auto& list = TextureList();
  while (!list.empty()) list.front()->Release();
}

// Returns a copy, which can be walked after the lock is gone and while the list changes. The
// pointers carry no references, so a texture released meanwhile leaves a dead entry in it.
std::vector<D3DTexture*> D3D_TextureList() {
  std::lock_guard lock(D3D_GraphicsLock());
  return TextureList();
}
