/*
 * Moves pictures between Direct3D textures and the slots' thumbnail files. Saving reads the
 * texture back into bitmap bytes on the calling thread, then hands them with slot and label to the
 * file writer, at once or on a worker. Loading goes the other way: the file is read and checked
 * against its slot, then its bitmap becomes a new texture. Whenever the picture cannot be had from
 * the texture, the slot's old thumbnail file is deleted, so a new save does not appear under the
 * previous save's picture.
 */
#include "scenario/save/thumbnail_texture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/files/file_access.h"
#include "core/globals.h"
#include "core/log.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/d3dx_texture.h"
#include "scenario/save/save_thumbnail.h"
#include "scenario/save/slot_files.h"
#include "scenario/save/slot_list.h"

namespace save {

namespace {

// The texture's image as bitmap bytes, read back through a system-memory copy of its top level.
bool TextureBitmap(D3DTexture* texture, std::vector<std::uint8_t>* bitmap) {
  // The bytes are complete on return and no longer depend on the texture or the device, which is
  // what lets SaveThumbnailLater pass them to another thread.
  if (!texture || !texture->texture || !g_d3dApp || !g_d3dApp->device) return false;
  IDirect3DSurface9* top = nullptr;
  if (FAILED(texture->texture->GetSurfaceLevel(0, &top)) || !top) return false;
  D3DSURFACE_DESC desc;
  top->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a render target as its source and a system-memory surface of the
  // same size and format as its destination, hence the description taken from the top level.
  bool ok = SUCCEEDED(g_d3dApp->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                                     D3DPOOL_SYSTEMMEM, &copy)) &&
            copy && SUCCEEDED(g_d3dApp->device->GetRenderTargetData(top, copy));
  if (ok) {
    // The image may fill only part of the surface: 256 x 144 in a 256 x 256 texture saves just the
    // upper 144 rows. An image size of 0 means the whole surface.
    const UINT w = texture->imageWidth ? texture->imageWidth : desc.Width;
    const UINT h = texture->imageHeight ? texture->imageHeight : desc.Height;
    const RECT image{0, 0, static_cast<LONG>(std::min(w, desc.Width)), static_cast<LONG>(std::min(h, desc.Height))};
    ok = SUCCEEDED(D3DXSaveSurfaceToFileInMemory(bitmap, D3DXIFF_BMP, copy, nullptr, &image));
  }
  if (copy) copy->Release();
  top->Release();
  return ok;
}

}  // namespace

int SaveThumbnail(D3DTexture* texture, int slot, const std::string& label) {
  const std::string path = SlotThumbnailPath(slot);
  std::vector<std::uint8_t> bitmap;
  if (!texture || !TextureBitmap(texture, &bitmap)) {
    DeleteFileRetry(path.c_str());
    return 2;
  }
  if (WriteThumbnailFile(path.c_str(), slot, label, bitmap.data(), bitmap.size())) return 0;
  // The save itself is written and loads: it counts as saved, only its picture is missing.
  LogPrint("Save: slot %d is saved without its thumbnail %s; the slot shows no picture", slot, path.c_str());
  return 2;
}

void SaveThumbnailLater(D3DTexture* texture, int slot, const std::string& label) {
  std::string path = SlotThumbnailPath(slot);
  std::vector<std::uint8_t> bitmap;
  if (!texture || !TextureBitmap(texture, &bitmap)) {
    DeleteFileRetry(path.c_str());
    return;
  }
  WriteThumbnailFileLater(std::move(path), slot, label, std::move(bitmap));
}

int LoadSaveThumbnail(int slot, D3DTexture** texture, std::string* label) {
  // Both outputs are emptied before the first check, so each early return leaves no old label or
  // stray texture pointer behind.
  if (label) label->clear();
  if (texture) *texture = nullptr;
  ThumbnailContent content;
  if (slot < 0 || slot >= kSlotCount) return 1;
  const std::string path = SlotThumbnailPath(slot);
  if (!ReadThumbnailFile(path.c_str(), slot, &content)) {
    // A slot without a thumbnail is usual; one whose file is there and cannot be used is named
    // (a folder of the name was named by the reader already).
    FileInfo info{};
    if (!path.empty() && LocateFile(path.c_str(), &info, nullptr) && !(info.attributes & FILE_ATTRIBUTE_DIRECTORY))
      LogPrint("Save: \"%s\": the thumbnail of slot %d is damaged (or of another slot) and is not shown",
               path.c_str(), slot);
    return 1;
  }
  if (texture) {
    // Formats are tried in order until one gives a texture. With a 16-bit back buffer X1R5G5B5
    // comes first; otherwise the list starts at R8G8B8.
    const D3DFORMAT back = g_presentParams.BackBufferFormat;
    std::vector<D3DFORMAT> formats;
    if (back == D3DFMT_R5G6B5 || back == D3DFMT_X1R5G5B5 || back == D3DFMT_A1R5G5B5)
      formats.push_back(D3DFMT_X1R5G5B5);
    formats.push_back(D3DFMT_R8G8B8);
    formats.push_back(D3DFMT_UNKNOWN);  // the file's own format
    for (D3DFORMAT format : formats) {
      if (SUCCEEDED(D3D_CreateTextureFromMemory(content.bitmap.data(), static_cast<UINT>(content.bitmap.size()),
                                                texture, format)) &&
          *texture)
        break;
      if (*texture) (*texture)->Release();
      *texture = nullptr;
    }
    if (!*texture) {
      LogPrint("Save: \"%s\": the picture of the thumbnail of slot %d is damaged and is not shown", path.c_str(),
               slot);
      return 1;
    }
  }
  // The label is filled last, so a thumbnail whose picture fails leaves it empty. A caller that
  // passes no texture gets the label without the picture being decoded.
  if (label) *label = content.label;
  return 0;
}

bool DeleteSaveThumbnail(int slot) {
  if (slot < 0 || slot >= kSlotCount) return false;
  return DeleteFileRetry(SlotThumbnailPath(slot).c_str()) == 0;
}

}  // namespace save
