// DDS pictures: DXT1-5 and the common uncompressed layouts; level 0 is decoded.
#include <bit>
#include <cstring>

#include "platform/gpu/pixel_format.h"
#include "platform/image/image.h"

namespace platform::image {
namespace {

std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }

constexpr std::uint32_t kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000, kAlphaOnly = 0x2, kAlphaPixels = 0x1;

struct Header {
  std::uint32_t width, height, mips, flags, fourcc, bits, masks[4], caps2;
};

// The 128 bytes are the four-letter mark and a header that states its own size, 124; the
// pixel-format block inside it states 32. With that length proved, the field reads below stay
// within the data.
bool Parse(const std::uint8_t* d, std::size_t size, Header* h) {
  if (size < 128 || std::memcmp(d, "DDS ", 4) != 0 || U32(d + 4) != 124 || U32(d + 76) != 32) return false;
  h->height = U32(d + 12);
  h->width = U32(d + 16);
  h->mips = U32(d + 28);
  h->flags = U32(d + 80);
  h->fourcc = U32(d + 84);
  h->bits = U32(d + 88);
  for (int i = 0; i < 4; ++i) h->masks[i] = U32(d + 92 + 4 * i);
  h->caps2 = U32(d + 112);
  return SizeAcceptable(h->width, h->height) && !(h->caps2 & 0x200000) /* volume */;
}

// Names the pixel layout, or gives D3DFMT_UNKNOWN, on which DdsInfo refuses the file. A
// four-character code is decisive: the masks are not looked at then.
D3DFORMAT FormatOf(const Header& h) {
  if (h.flags & kFourCC) {
    switch (h.fourcc) {
      // The D3DFMT_DXT values are the four-character codes themselves, so the code can be returned
      // as the format.
      case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return h.fourcc;
      default: return D3DFMT_UNKNOWN;
    }
  }
  const std::uint32_t* m = h.masks;
  bool alpha = (h.flags & kAlphaPixels) != 0;
  if (h.flags & kRgb) {
    if (h.bits == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF)
      return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (h.bits == 32 && m[0] == 0xFF && m[1] == 0xFF00 && m[2] == 0xFF0000)
      return alpha ? D3DFMT_A8B8G8R8 : D3DFMT_X8B8G8R8;
    // From here on the red mask alone tells the layouts of one depth apart: 0xF800 is 5-6-5,
    // 0x7C00 is 5-5-5 and 0xF00 is 4-4-4.
    if (h.bits == 24 && m[0] == 0xFF0000) return D3DFMT_R8G8B8;
    if (h.bits == 16 && m[0] == 0xF800) return D3DFMT_R5G6B5;
    if (h.bits == 16 && m[0] == 0x7C00) return alpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    if (h.bits == 16 && m[0] == 0xF00) return alpha ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
  }
  if ((h.flags & kLuminance) && h.bits == 8) return D3DFMT_L8;
  if ((h.flags & kLuminance) && h.bits == 16 && alpha) return D3DFMT_A8L8;
  if ((h.flags & kAlphaOnly) && h.bits == 8) return D3DFMT_A8;
  return D3DFMT_UNKNOWN;
}

}  // namespace

bool DdsInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info) {
  Header h;
  if (!Parse(data, size, &h)) return false;
  D3DFORMAT f = FormatOf(h);
  if (f == D3DFMT_UNKNOWN) return false;
  info->width = h.width;
  info->height = h.height;
  info->format = f;
  info->type = FileType::Dds;
  // A count of 0 means that the file names no mip chain, which still leaves one level.
  info->mip_levels = h.mips ? h.mips : 1;
  return true;
}

bool DecodeDds(const std::uint8_t* d, std::size_t size, Image* out, std::string* error) {
  Header h;
  if (!Parse(d, size, &h) || !DdsInfo(d, size, &out->info)) {
    *error = "unsupported or corrupt DDS header";
    return false;
  }
  D3DFORMAT f = out->info.format;
  std::size_t bytes = platform::gpu::SurfaceBytes(f, h.width, h.height);
  // Parse has proved at least 128 bytes, so the subtraction cannot wrap. Data behind level 0, such
  // as smaller levels, is ignored.
  if (size - 128 < bytes) {
    *error = "DDS pixel data is truncated";
    return false;
  }
  const std::uint8_t* p = d + 128;
  out->pixels.assign(static_cast<std::size_t>(h.width) * h.height, 0);
  if (platform::gpu::IsCompressed(f)) {
    platform::gpu::DecodeDxt(f, p, bytes, h.width, h.height, out->pixels.data());
    out->has_alpha = f != D3DFMT_DXT1;
  } else {
    std::uint32_t pitch = platform::gpu::RowPitch(f, h.width);
    // Rows are taken RowPitch bytes apart; the pitch stated in the file's header is not used.
    for (std::uint32_t y = 0; y < h.height; ++y)
      platform::gpu::ToArgb(f, p + static_cast<std::size_t>(y) * pitch, h.width, out->pixels.data() + y * h.width);
    out->has_alpha = f == D3DFMT_A8R8G8B8 || f == D3DFMT_A8B8G8R8 || f == D3DFMT_A1R5G5B5 ||
                     f == D3DFMT_A4R4G4B4 || f == D3DFMT_A8L8 || f == D3DFMT_A8;
  }
  return true;
}

// Gives an empty vector for a size that SizeAcceptable refuses, which also keeps width * 4 within
// 32 bits. `pixels` must hold width * height values, top row first.
std::vector<std::uint8_t> EncodeDds(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels) {
  if (!SizeAcceptable(width, height)) return {};
  std::vector<std::uint8_t> out(128 + static_cast<std::size_t>(width) * height * 4, 0);
  // Writes the low byte first by shifting, whatever the byte order of the machine.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  std::memcpy(out.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x100F);  // caps, height, width, pitch, pixel format
  put(12, height);
  put(16, width);
  put(20, width * 4);
  put(76, 32);
  put(80, kRgb | kAlphaPixels);
  put(88, 32);
  // These masks describe 0xAARRGGBB, so the pixels below are stored unchanged and FormatOf reads
  // the result back as A8R8G8B8.
  put(92, 0x00FF0000);
  put(96, 0x0000FF00);
  put(100, 0x000000FF);
  put(104, 0xFF000000);
  put(108, 0x1000);  // texture
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) put(128 + i * 4, pixels[i]);
  return out;
}

}  // namespace platform::image
