/*
 * Moves pictures between encoded image files, 32-bit ARGB arrays and Direct3D 9 surfaces, with a
 * few vertex layout helpers at the end. A source is first decoded or read into tightly packed
 * ARGB, then LoadArgb applies the colour key, resamples and writes the destination rectangle.
 * Creating a texture from a picture fills level 0 and then builds each smaller level from the one
 * before it. PrepareLevel does the level 0 work without a device, so that CreateTextureFromImage
 * can adopt the bytes when size, filter and key agree. Saving runs the other way,
 * ReadSurfacePicture first and EncodeSurfacePicture after it, and the second step no longer needs
 * the surface.
 */
#include "platform/gpu/d3dx_texture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files/regular_file.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/pixel_format.h"
#include "platform/gpu/vertex_format.h"
#include "platform/image/image.h"
#include "platform/result_codes.h"
#include "platform/text_encoding.h"

using namespace platform::gpu;

namespace platform::gpu {

// Only the low byte of filter picks the method: NONE copies, POINT takes the nearest pixel, and
// other kinds share one path that averages when shrinking and blends when enlarging. Both arrays
// are packed with no padding between rows and must not overlap. Outside the copy branch the sizes
// must not be zero, since the code divides by w and h and clamps to sw - 1 and sh - 1.
void Resample(const std::uint32_t* src, UINT sw, UINT sh, std::uint32_t* out, UINT w, UINT h, DWORD filter,
              bool out_zeroed) {
  DWORD kind = filter & 0xFF;
  if (kind == D3DX_FILTER_NONE || (sw == w && sh == h)) {
    // Rows copied as they are, the rest of the picture cleared.
    const UINT copied = std::min(sw, w);
    // Zeroed output needs no clearing, so only the picture's rows are touched. A 3x2 picture in a
    // 4x4 output writes three pixels in each of two rows and relies on the rest being zero
    // already.
    if (out_zeroed) {
      for (UINT y = 0; y < std::min(sh, h); ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * w, src + static_cast<std::size_t>(y) * sw,
                    copied * sizeof(std::uint32_t));
      return;
    }
    for (UINT y = 0; y < h; ++y) {
      std::uint32_t* row = out + static_cast<std::size_t>(y) * w;
      // x stays 0 for rows below the source, so the fill clears the whole row; otherwise it clears
      // only what lies right of the copied pixels.
      UINT x = 0;
      if (y < sh) {
        std::memcpy(row, src + static_cast<std::size_t>(y) * sw, copied * sizeof(std::uint32_t));
        x = copied;
      }
      std::fill(row + x, row + w, 0u);
    }
    return;
  }
  // Source pixels per output pixel on each axis: above 1 shrinks, below 1 enlarges. Going from 4
  // to 2 pixels gives 2.0.
  double fx = static_cast<double>(sw) / w, fy = static_cast<double>(sh) / h;
  for (UINT y = 0; y < h; ++y) {
    for (UINT x = 0; x < w; ++x) {
      std::uint32_t& o = out[static_cast<std::size_t>(y) * w + x];
      if (kind == D3DX_FILTER_POINT) {
        // Samples at the centre of the output pixel. With sw = 4 and w = 2, x = 0 reads column 1
        // and x = 1 reads column 3. The min keeps a product rounded up to sw inside the row.
        UINT sx = std::min(sw - 1, static_cast<UINT>((x + 0.5) * fx));
        UINT sy = std::min(sh - 1, static_cast<UINT>((y + 0.5) * fy));
        o = src[static_cast<std::size_t>(sy) * sw + sx];
        continue;
      }
      // One sum for each byte of the pixel, low byte first. Alpha is averaged like the colours and
      // does not weight them, so the colour of a transparent pixel still counts.
      double acc[4] = {};
      double weight = 0;
      auto add = [&](UINT sx, UINT sy, double wgt) {
        std::uint32_t c = src[static_cast<std::size_t>(sy) * sw + sx];
        for (int k = 0; k < 4; ++k) acc[k] += ((c >> (k * 8)) & 0xFF) * wgt;
        weight += wgt;
      };
      // Shrinking on one axis is enough to use area averaging on both. Bilinear blending would
      // read just two pixels per axis and skip the others.
      if (fx > 1.0 || fy > 1.0) {
        // Area average over the covered source pixels.
        double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
        for (UINT sy = static_cast<UINT>(y0); sy < std::min<double>(sh, std::ceil(y1)); ++sy) {
          double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
          // The weight is the overlap of a source pixel with the output pixel's span. From 3 to 2
          // pixels, fx is 1.5: output 0 covers 0 to 1.5, so it takes pixel 0 with weight 1 and
          // pixel 1 with 0.5, and output 1 takes pixel 1 with 0.5 and pixel 2 with 1.
          for (UINT sx = static_cast<UINT>(x0); sx < std::min<double>(sw, std::ceil(x1)); ++sx) {
            double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
            if (wx > 0 && wy > 0) add(sx, sy, wx * wy);
          }
        }
      } else {
        // The half-pixel shifts line up pixel centres. From 2 to 4 pixels, x = 1 gives sx = 0.25,
        // which is three quarters of pixel 0 and one quarter of pixel 1.
        double sx = (x + 0.5) * fx - 0.5, sy = (y + 0.5) * fy - 0.5;
        // floor is needed because sx can be negative at the left edge: -0.25 must become -1 with
        // tx = 0.75, where a plain cast would give 0 and a negative weight. The clamps below then
        // turn both neighbours into pixel 0.
        int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
        double tx = sx - ix, ty = sy - iy;
        auto cx = [&](int v) { return static_cast<UINT>(std::clamp(v, 0, static_cast<int>(sw) - 1)); };
        auto cy = [&](int v) { return static_cast<UINT>(std::clamp(v, 0, static_cast<int>(sh) - 1)); };
        add(cx(ix), cy(iy), (1 - tx) * (1 - ty));
        add(cx(ix + 1), cy(iy), tx * (1 - ty));
        add(cx(ix), cy(iy + 1), (1 - tx) * ty);
        add(cx(ix + 1), cy(iy + 1), tx * ty);
      }
      std::uint32_t c = 0;
      for (int k = 0; k < 4; ++k) {
        // Dividing by the summed weight makes the area and bilinear paths share this step, as area
        // weights add up to the covered area and not to 1.
        auto v = static_cast<std::uint32_t>(std::lround(weight > 0 ? acc[k] / weight : 0));
        c |= std::min<std::uint32_t>(v, 255) << (k * 8);
      }
      o = c;
    }
  }
}

// Gives the part of the output that Resample writes when out_zeroed is set. The condition must
// stay the same as the one there, because LoadArgb locks only this part and would otherwise have
// pixels written outside its lock.
RECT ResampledPart(UINT sw, UINT sh, UINT w, UINT h, DWORD filter) {
  if ((filter & 0xFF) == D3DX_FILTER_NONE || (sw == w && sh == h))
    return RECT{0, 0, static_cast<LONG>(std::min(sw, w)), static_cast<LONG>(std::min(sh, h))};
  return RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
}

}  // namespace platform::gpu

namespace {

RECT WholeOf(IDirect3DSurface9* s) {
  D3DSURFACE_DESC d;
  s->GetDesc(&d);
  return RECT{0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)};
}

// Rejects empty and inverted rectangles as well as those reaching outside, so callers can turn the
// differences into unsigned sizes without wrapping. It takes whole to start at 0, 0.
bool ValidRect(const RECT& r, const RECT& whole) {
  return r.left >= 0 && r.top >= 0 && r.right <= whole.right && r.bottom <= whole.bottom && r.left < r.right &&
         r.top < r.bottom;
}

// Reads a rectangle of any convertible surface as ARGB.
HRESULT ReadArgb(IDirect3DSurface9* s, const RECT& r, std::vector<std::uint32_t>* out) {
  // The caller must have checked r with ValidRect. The output is resized to the rectangle before
  // anything is read, so it has changed even when the read fails.
  D3DSURFACE_DESC d;
  s->GetDesc(&d);
  UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
  out->assign(static_cast<std::size_t>(w) * h, 0);
  D3DLOCKED_RECT lr;
  // Compressed pixels are stored in blocks that a rectangle may cut through, so the whole surface
  // is decoded and the wanted rows are copied out afterwards.
  if (IsCompressed(d.Format)) {
    if (FAILED(s->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    std::vector<std::uint32_t> all(static_cast<std::size_t>(d.Width) * d.Height);
    DecodeDxt(d.Format, static_cast<const std::uint8_t*>(lr.pBits), SurfaceBytes(d.Format, d.Width, d.Height),
              d.Width, d.Height, all.data());
    s->UnlockRect();
    for (UINT y = 0; y < h; ++y)
      std::copy_n(all.data() + static_cast<std::size_t>(r.top + y) * d.Width + r.left, w, out->data() + y * w);
    return D3D_OK;
  }
  // A render target's rectangle is read from the driver as it is, not through a copy of the
  // whole surface.
  if (GpuAccess::ReadGpuArgb(s, r, out)) return D3D_OK;
  if (!IsConvertible(d.Format) || FAILED(s->LockRect(&lr, &r, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  // The lock was made with r, so pBits already points at the rectangle's top left pixel and only
  // the pitch is added for each row.
  for (UINT y = 0; y < h; ++y)
    ToArgb(d.Format, static_cast<const std::uint8_t*>(lr.pBits) + static_cast<std::size_t>(y) * lr.Pitch, w,
           out->data() + static_cast<std::size_t>(y) * w);
  s->UnlockRect();
  return D3D_OK;
}

// Expects r to be valid and pixels to hold exactly its rows with no padding. The format is checked
// before the lock, so a refused format leaves the surface alone.
HRESULT WriteArgb(IDirect3DSurface9* s, const RECT& r, const std::uint32_t* pixels) {
  D3DSURFACE_DESC d;
  s->GetDesc(&d);
  if (!IsConvertible(d.Format)) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT lr;
  if (FAILED(s->LockRect(&lr, &r, 0))) return D3DERR_INVALIDCALL;
  UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
  for (UINT y = 0; y < h; ++y)
    FromArgb(d.Format, pixels + static_cast<std::size_t>(y) * w, w,
             static_cast<std::uint8_t*>(lr.pBits) + static_cast<std::size_t>(y) * lr.Pitch);
  s->UnlockRect();
  return D3D_OK;
}

// A pixel must equal the key in all 32 bits, alpha included: the key 0xFFFF00FF clears opaque
// magenta but leaves 0x80FF00FF. A key of 0 means no keying.
void ApplyColourKey(std::vector<std::uint32_t>& pixels, D3DCOLOR key) {
  if (!key) return;
  for (auto& p : pixels)
    if (p == key) p = 0;
}

// Loads ARGB pixels (sw x sh) into a surface rectangle with a filter and colour key.
HRESULT LoadArgb(IDirect3DSurface9* dst, const RECT* dst_rect, std::vector<std::uint32_t> src, UINT sw, UINT sh,
                 DWORD filter, D3DCOLOR key) {
  // The pixels are taken by value so that the key can be applied in place; callers move their
  // vector in to avoid a copy.
  RECT whole = WholeOf(dst);
  RECT r = dst_rect ? *dst_rect : whole;
  if (!ValidRect(r, whole)) return D3DERR_INVALIDCALL;
  // Keying must come before resampling: once key pixels are blended with their neighbours they no
  // longer equal the key and would leave a coloured fringe.
  ApplyColourKey(src, key);
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
  UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
  // A picture of the rectangle's size is written as it is (resampling would copy it).
  if (sw == w && sh == h && src.size() >= static_cast<std::size_t>(w) * h) return WriteArgb(dst, r, src.data());
  // 32-bit ARGB is stored as it is (see FromArgb): when the locked rows follow each other,
  // the picture is resampled straight into the surface, without a second copy of it.
  D3DSURFACE_DESC d;
  dst->GetDesc(&d);
  if (std::endian::native == std::endian::little && (d.Format == D3DFMT_A8R8G8B8 || d.Format == D3DFMT_X8R8G8B8)) {
    // A surface nobody wrote yet is all zero: only the picture's own rows are written, and
    // only they are locked (the rest is known to be zero when the texture is sent).
    const bool zeroed = platform::gpu::GpuAccess::Untouched(dst);
    // With a copying filter, a 100x50 picture going into an untouched 128x128 surface locks just
    // 100x50 pixels. The other filters fill the whole rectangle, so all of it is locked.
    RECT locked = r;
    if (zeroed) {
      const RECT part = platform::gpu::ResampledPart(sw, sh, w, h, filter);
      locked = RECT{r.left, r.top, r.left + part.right, r.top + part.bottom};
    }
    D3DLOCKED_RECT lr;
    if (FAILED(dst->LockRect(&lr, &locked, 0))) return D3DERR_INVALIDCALL;
    // Resample knows no pitch and steps w pixels per row. A 128-pixel-wide rectangle in a surface
    // with a pitch of 1024 bytes needs 512, so it is unlocked unwritten and goes through the
    // temporary buffer below.
    const bool contiguous = lr.Pitch == static_cast<INT>(w * sizeof(std::uint32_t));
    if (contiguous) Resample(src.data(), sw, sh, static_cast<std::uint32_t*>(lr.pBits), w, h, filter, zeroed);
    dst->UnlockRect();
    if (contiguous) return D3D_OK;
  }
  // Resampling writes every pixel of its output.
  auto out = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(w) * h);
  Resample(src.data(), sw, sh, out.get(), w, h, filter);
  return WriteArgb(dst, r, out.get());
}

// Turns missing data, zero size and decoder failure into one result code; the decoder's error text
// is dropped.
HRESULT Decode(const void* data, UINT size, platform::image::Image* image) {
  std::string error;
  if (!data || !size || !platform::image::DecodeImage(static_cast<const std::uint8_t*>(data), size, image, &error))
    return D3DXERR_INVALIDDATA;
  return D3D_OK;
}

// Counts levels down to 1x1, halving with rounding down and holding a finished side at 1. A 256x64
// texture has 9 levels, and 5x2 has 3: 5x2, 2x1 and 1x1.
UINT D3dxTextureFullChain(UINT w, UINT h) {
  UINT n = 1;
  while (w > 1 || h > 1) w = std::max(1u, w / 2), h = std::max(1u, h / 2), ++n;
  return n;
}

}  // namespace

// The caller's structure is filled only on success. Depth and resource type are fixed, so a
// picture is described as a flat texture whatever its file type.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  platform::image::ImageInfo ii;
  if (!data || !size || !info || !platform::image::ReadImageInfo(static_cast<const std::uint8_t*>(data), size, &ii))
    return D3DXERR_INVALIDDATA;
  info->Width = ii.width;
  info->Height = ii.height;
  info->Depth = 1;
  info->MipLevels = ii.mip_levels;
  info->Format = ii.format;
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = static_cast<DWORD>(ii.type);
  return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mip_levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  // There is no picture to take a size from, so zero and the special values at the top of the UINT
  // range become 1.
  if (width == 0 || width >= D3DX_FROM_FILE) width = 1;
  if (height == 0 || height >= D3DX_FROM_FILE) height = 1;
  // Zero levels asks the device for the full chain.
  if (mip_levels == D3DX_DEFAULT) mip_levels = 0;
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  return device->CreateTexture(width, height, mip_levels, usage, format, pool, texture);
}

// Decoding comes before any device call, so unreadable data creates no texture and leaves *texture
// null. The encoded bytes are passed on beside the decoded image because info is read from them.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mip_levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR colour_key,
                                            D3DXIMAGE_INFO* info, void*, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  platform::image::Image image;
  HRESULT hr = Decode(data, size, &image);
  if (FAILED(hr)) return hr;
  return platform::gpu::CreateTextureFromImage(device, data, size, std::move(image), nullptr, width, height,
                                               mip_levels, usage, format, pool, filter, mip_filter, colour_key, info,
                                               texture);
}

namespace platform::gpu {

// Maps 0 and D3DX_DEFAULT to the same filter, so that a level prepared with one still matches a
// request made with the other.
DWORD PictureFilter(DWORD filter) {
  if (filter == 0 || filter == D3DX_DEFAULT) return D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
  return filter;
}

// Uses only its arguments and no device, so it can run away from the rendering thread. The size
// must be the final one: zero is refused here, not replaced by the picture's size.
bool PrepareLevel(const platform::image::Image& image, UINT width, UINT height, DWORD filter, D3DCOLOR colour_key,
                  ZeroedBytes* out) {
  const UINT sw = image.info.width, sh = image.info.height;
  if (!width || !height || image.pixels.size() < static_cast<std::size_t>(sw) * sh) return false;
  // The same steps as a load into a surface never written (LoadArgb): the colour key, then
  // the picture resampled into zeroed memory.
  std::vector<std::uint32_t> keyed;
  const std::uint32_t* source = image.pixels.data();
  // The image is const and must stay as it was, so a copy is made, but only when there is a key to
  // apply.
  if (colour_key) {
    keyed = image.pixels;
    ApplyColourKey(keyed, colour_key);
    source = keyed.data();
  }
  try {
    out->Assign(static_cast<std::size_t>(width) * height * sizeof(std::uint32_t));
  } catch (const std::bad_alloc&) {
    return false;
  }
  Resample(source, sw, sh, reinterpret_cast<std::uint32_t*>(out->data()), width, height, PictureFilter(filter), true);
  return true;
}

// The image is owned by this call and its pixels are moved out when level 0 is loaded. *texture
// stays null until all levels are filled, so a failure never hands out a partly built texture.
HRESULT CreateTextureFromImage(IDirect3DDevice9* device, const void* data, UINT size, platform::image::Image image,
                               PreparedLevel* prepared, UINT width, UINT height, UINT mip_levels, DWORD usage,
                               D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR colour_key,
                               D3DXIMAGE_INFO* info, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  UINT iw = image.info.width, ih = image.info.height;
  // Describes the file itself, not the size, format or level count chosen below for the texture.
  if (info) D3DXGetImageInfoFromFileInMemory(data, size, info);
  if (width == 0 || width >= D3DX_FROM_FILE) width = iw;
  if (height == 0 || height >= D3DX_FROM_FILE) height = ih;
  // The picture's format must be filled in first, because it may be one that the next steps
  // replace: a picture in R8G8B8 ends up as X8R8G8B8.
  if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) format = image.info.format;
  // Block-compressed and 24-bit layouts are held as 32-bit textures.
  if (IsCompressed(format) || format == D3DFMT_P8) format = image.has_alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (format == D3DFMT_R8G8B8) format = D3DFMT_X8R8G8B8;
  if (mip_levels == D3DX_FROM_FILE) mip_levels = image.info.mip_levels;
  if (mip_levels == D3DX_DEFAULT) mip_levels = 0;
  // Zero and too large a count both become the full chain: for 256x256, either 0 or 20 gives 9.
  if (mip_levels == 0 || mip_levels > D3dxTextureFullChain(width, height)) mip_levels = D3dxTextureFullChain(width, height);
  IDirect3DTexture9* t = nullptr;
  HRESULT hr = device->CreateTexture(width, height, mip_levels, usage, format, pool, &t);
  if (FAILED(hr)) return hr;
  IDirect3DSurface9* level0 = nullptr;
  t->GetSurfaceLevel(0, &level0);
  // A level prepared on a worker for exactly this texture is taken as it is: 32-bit ARGB is
  // stored unconverted, so its bytes are the ones the load below would write.
  const bool adopted = prepared && std::endian::native == std::endian::little &&
                       (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) && prepared->width == width &&
                       prepared->height == height && PictureFilter(prepared->filter) == PictureFilter(filter) &&
                       prepared->colour_key == colour_key &&
                       GpuAccess::AdoptBits(level0, prepared->bytes,
                                            ResampledPart(iw, ih, width, height, PictureFilter(prepared->filter)));
  // When the bytes were adopted, hr still holds the success of CreateTexture. Filter 0 is passed
  // as D3DX_DEFAULT so that this load resamples with the filter PictureFilter would give.
  if (!adopted)
    hr = LoadArgb(level0, nullptr, std::move(image.pixels), iw, ih, filter == 0 ? D3DX_DEFAULT : filter, colour_key);
  // GetSurfaceLevel added a reference, which must be given back whether or not the load succeeded.
  level0->Release();
  // The colour key is not passed on: the smaller levels are made from level 0, where it has
  // already been applied.
  if (SUCCEEDED(hr) && t->GetLevelCount() > 1) hr = D3DXFilterTexture(t, nullptr, 0, mip_filter);
  if (FAILED(hr)) {
    t->Release();
    return hr;
  }
  *texture = t;
  return D3D_OK;
}

}  // namespace platform::gpu

// The defaults resolve to the picture's own size, without rounding to a power of two, a full level
// chain, the picture's format or its 32-bit replacement, and no colour key.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, texture);
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const void*, const RECT* destination_rect,
                                        const void* data, UINT size, const RECT* source_rect, DWORD filter,
                                        D3DCOLOR colour_key, D3DXIMAGE_INFO* info) {
  if (!destination) return D3DERR_INVALIDCALL;
  platform::image::Image image;
  HRESULT hr = Decode(data, size, &image);
  if (FAILED(hr)) return hr;
  if (info) D3DXGetImageInfoFromFileInMemory(data, size, info);
  UINT iw = image.info.width, ih = image.info.height;
  RECT sr = source_rect ? *source_rect : RECT{0, 0, static_cast<LONG>(iw), static_cast<LONG>(ih)};
  // The source rectangle is checked here against the picture; LoadArgb checks only the destination
  // one.
  if (!ValidRect(sr, RECT{0, 0, static_cast<LONG>(iw), static_cast<LONG>(ih)})) return D3DERR_INVALIDCALL;
  UINT sw = static_cast<UINT>(sr.right - sr.left), sh = static_cast<UINT>(sr.bottom - sr.top);
  // LoadArgb expects rows packed sw pixels apart, so the part is cut out first. In a 64-pixel-wide
  // picture, a part at left 8, top 4 starts at pixel 4 * 64 + 8 = 264.
  std::vector<std::uint32_t> part(static_cast<std::size_t>(sw) * sh);
  for (UINT y = 0; y < sh; ++y)
    std::copy_n(image.pixels.data() + static_cast<std::size_t>(sr.top + y) * iw + sr.left, sw, part.data() + y * sw);
  return LoadArgb(destination, destination_rect, std::move(part), sw, sh, filter, colour_key);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const void*, const RECT* destination_rect,
                                   IDirect3DSurface9* source, const void*, const RECT* source_rect, DWORD filter,
                                   D3DCOLOR colour_key) {
  if (!destination || !source) return D3DERR_INVALIDCALL;
  RECT sr = source_rect ? *source_rect : WholeOf(source);
  if (!ValidRect(sr, WholeOf(source))) return D3DERR_INVALIDCALL;
  // The source pixels are held in their own vector before LoadArgb locks the destination, so the
  // two locks do not overlap even when both arguments are the same surface.
  std::vector<std::uint32_t> pixels;
  HRESULT hr = ReadArgb(source, sr, &pixels);
  if (FAILED(hr)) return hr;
  return LoadArgb(destination, destination_rect, std::move(pixels), static_cast<UINT>(sr.right - sr.left),
                  static_cast<UINT>(sr.bottom - sr.top), filter, colour_key);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const void*, const RECT* destination_rect,
                                  const void* source, D3DFORMAT source_format, UINT source_pitch, const void*,
                                  const RECT* source_rect, DWORD filter, D3DCOLOR colour_key) {
  // The source rectangle is required because plain memory carries no size. For the same reason its
  // right and bottom cannot be checked, and the caller must make sure the memory reaches that far.
  if (!destination || !source || !source_rect || !IsConvertible(source_format)) return D3DERR_INVALIDCALL;
  const RECT& sr = *source_rect;
  if (sr.left < 0 || sr.top < 0 || sr.left >= sr.right || sr.top >= sr.bottom) return D3DERR_INVALIDCALL;
  UINT sw = static_cast<UINT>(sr.right - sr.left), sh = static_cast<UINT>(sr.bottom - sr.top);
  // Bytes per pixel, for the step to the left edge. With 32-bit pixels, a pitch of 256, top 3 and
  // left 2, the first row starts at byte 3 * 256 + 2 * 4 = 776.
  UINT bpp = BitsPerPixel(source_format) / 8;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(sw) * sh);
  const auto* base = static_cast<const std::uint8_t*>(source);
  for (UINT y = 0; y < sh; ++y)
    ToArgb(source_format, base + static_cast<std::size_t>(sr.top + y) * source_pitch + sr.left * bpp, sw,
           pixels.data() + static_cast<std::size_t>(y) * sw);
  return LoadArgb(destination, destination_rect, std::move(pixels), sw, sh, filter, colour_key);
}

// Rebuilds the levels below source_level, each from the one just made, so a change there reaches
// down to the smallest. Starting at the last level does nothing and succeeds.
HRESULT D3DXFilterTexture(IDirect3DTexture9* texture, const void*, UINT source_level, DWORD filter) {
  if (!texture || source_level >= texture->GetLevelCount()) return D3DERR_INVALIDCALL;
  // Resample treats BOX as an area average, so at an exact halving each pixel becomes the mean of
  // a 2x2 block.
  if (filter == D3DX_DEFAULT || filter == 0) filter = D3DX_FILTER_BOX;
  for (UINT level = source_level + 1; level < texture->GetLevelCount(); ++level) {
    IDirect3DSurface9 *src = nullptr, *dst = nullptr;
    texture->GetSurfaceLevel(level - 1, &src);
    texture->GetSurfaceLevel(level, &dst);
    // The null rectangles mean both whole levels, so the size change alone drives the scaling, and
    // key 0 turns keying off. On failure the levels already written keep their new content.
    HRESULT hr = D3DXLoadSurfaceFromSurface(dst, nullptr, nullptr, src, nullptr, nullptr, filter, 0);
    src->Release();
    dst->Release();
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

namespace platform::gpu {

// Takes everything encoding needs out of the surface. The size and alpha flag are set only after a
// successful read, though the pixel vector may have changed before a failure.
HRESULT ReadSurfacePicture(IDirect3DSurface9* surface, const RECT* source_rect, SurfacePicture* out) {
  if (!out || !surface) return D3DERR_INVALIDCALL;
  RECT r = source_rect ? *source_rect : WholeOf(surface);
  if (!ValidRect(r, WholeOf(surface))) return D3DERR_INVALIDCALL;
  HRESULT hr = ReadArgb(surface, r, &out->pixels);
  if (FAILED(hr)) return hr;
  D3DSURFACE_DESC d;
  surface->GetDesc(&d);
  out->width = static_cast<UINT>(r.right - r.left);
  out->height = static_cast<UINT>(r.bottom - r.top);
  out->has_alpha = d.Format == D3DFMT_A8R8G8B8 || d.Format == D3DFMT_A8B8G8R8;
  return D3D_OK;
}

// An empty result means failure or a file format not handled here. The alpha flag is passed on
// only for BMP and DIB; the other encoders get just the size and pixels.
std::vector<std::uint8_t> EncodeSurfacePicture(DWORD file_format, SurfacePicture picture) {
  const UINT w = picture.width, h = picture.height;
  switch (file_format) {
    case D3DXIFF_BMP:
    case D3DXIFF_DIB: {
      platform::image::Image image;
      image.info.width = w;
      image.info.height = h;
      image.pixels = std::move(picture.pixels);
      image.has_alpha = picture.has_alpha;
      return platform::image::EncodeBmp(image);
    }
    case D3DXIFF_JPG: return platform::image::EncodeJpeg(w, h, picture.pixels.data(), 90);
    case D3DXIFF_PNG: return platform::image::EncodePng(w, h, picture.pixels.data());
    case D3DXIFF_DDS: return platform::image::EncodeDds(w, h, picture.pixels.data());
    default: return {};
  }
}

}  // namespace platform::gpu

HRESULT D3DXSaveSurfaceToFileInMemory(std::vector<std::uint8_t>* out, DWORD file_format, IDirect3DSurface9* surface,
                                       const void*, const RECT* source_rect) {
  if (!out || !surface) return D3DERR_INVALIDCALL;
  // Refuses an unknown format before the surface is read, which may be costly. The list must match
  // the cases in EncodeSurfacePicture: a format missing here is refused even if it can be encoded.
  switch (file_format) {
    case D3DXIFF_BMP:
    case D3DXIFF_DIB:
    case D3DXIFF_JPG:
    case D3DXIFF_PNG:
    case D3DXIFF_DDS: break;
    default: return D3DERR_INVALIDCALL;
  }
  SurfacePicture picture;
  HRESULT hr = ReadSurfacePicture(surface, source_rect, &picture);
  if (FAILED(hr)) return hr;
  std::vector<std::uint8_t> bytes = EncodeSurfacePicture(file_format, std::move(picture));
  // *out is replaced only once there are encoded bytes, so a failed save leaves the caller's data
  // as it was.
  if (bytes.empty()) return E_FAIL;
  *out = std::move(bytes);
  return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(const char* path, DWORD file_format, IDirect3DSurface9* surface, const void* palette,
                               const RECT* source_rect) {
  if (!path || !surface) return D3DERR_INVALIDCALL;
  // The picture is encoded completely in memory first, so a failed read or encode never touches a
  // file already at the path.
  std::vector<std::uint8_t> bytes;
  HRESULT hr = D3DXSaveSurfaceToFileInMemory(&bytes, file_format, surface, palette, source_rect);
  if (FAILED(hr)) return hr;
  std::string native = platform::Cp932ToUtf8(path);
  // Must follow the conversion to UTF-8. In code page 932 the backslash byte 0x5C can also be the
  // second half of a two-byte character, as in 0x95 0x5C, and replacing it there would break the
  // name; UTF-8 never uses it that way.
  std::replace(native.begin(), native.end(), '\\', '/');
  return platform::WriteRegularFile(native, bytes.data(), bytes.size()) == 0 ? D3D_OK : E_FAIL;
}

UINT D3DXGetFVFVertexSize(DWORD fvf) { return FvfVertexSize(fvf); }

UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream) {
  if (!declaration) return 0;
  std::vector<D3DVERTEXELEMENT9> elements;
  // Stream 0xFF marks the end of a declaration. The length limit stops the scan when that mark is
  // absent.
  for (UINT i = 0; i < MAXD3DDECLLENGTH && declaration[i].Stream != 0xFF; ++i) elements.push_back(declaration[i]);
  return DeclVertexSize(elements, static_cast<WORD>(stream));
}

// The array needs room for the elements and the end mark after them. An FVF of 0 is accepted,
// while another code that yields no elements is refused with the array untouched.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAXD3DDECLLENGTH]) {
  auto elements = ElementsFromFvf(fvf);
  if (fvf != 0 && elements.empty()) return D3DERR_INVALIDCALL;
  std::copy(elements.begin(), elements.end(), declaration);
  declaration[elements.size()] = D3DDECL_END();
  return D3D_OK;
}

HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf) {
  if (!declaration || !fvf) return D3DERR_INVALIDCALL;
  std::vector<D3DVERTEXELEMENT9> elements;
  for (UINT i = 0; i < MAXD3DDECLLENGTH && declaration[i].Stream != 0xFF; ++i) elements.push_back(declaration[i]);
  *fvf = FvfFromElements(elements);
  // Zero is a valid answer only for an empty declaration; otherwise it means that no FVF code
  // describes the elements. *fvf has been set to 0 in both cases.
  return *fvf || elements.empty() ? D3D_OK : D3DERR_INVALIDCALL;
}
