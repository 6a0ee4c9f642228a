// The display-mode and memory lines of the log, and the format names they print.
#include <cstdio>
#include <string>

#include "core/byte_size.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_application.h"
#include "platform/gpu/pixel_format.h"

namespace {

struct FormatName {
  D3DFORMAT format;
  const char* name;
};

// Searched from the front by D3D_GetFormatName. The names are string literals, so the pointers it
// returns stay valid for the whole run and must not be freed.
constexpr FormatName kFormatNames[] = {
    {D3DFMT_R8G8B8, "R8G8B8"}, {D3DFMT_A8R8G8B8, "A8R8G8B8"}, {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"}, {D3DFMT_X1R5G5B5, "X1R5G5B5"}, {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"}, {D3DFMT_R3G3B2, "R3G3B2"}, {D3DFMT_A8, "A8"}, {D3DFMT_A8R3G3B2, "A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "X4R4G4B4"}, {D3DFMT_A2B10G10R10, "A2B10G10R10"}, {D3DFMT_A8B8G8R8, "A8B8G8R8"},
    {D3DFMT_X8B8G8R8, "X8B8G8R8"}, {D3DFMT_G16R16, "G16R16"}, {D3DFMT_A2R10G10B10, "A2R10G10B10"},
    {D3DFMT_A16B16G16R16, "A16B16G16R16"}, {D3DFMT_A8P8, "A8P8"}, {D3DFMT_P8, "P8"}, {D3DFMT_L8, "L8"},
    {D3DFMT_A8L8, "A8L8"}, {D3DFMT_A4L4, "A4L4"}, {D3DFMT_V8U8, "V8U8"}, {D3DFMT_L6V5U5, "L6V5U5"},
    {D3DFMT_X8L8V8U8, "X8L8V8U8"}, {D3DFMT_Q8W8V8U8, "Q8W8V8U8"}, {D3DFMT_V16U16, "V16U16"},
    {D3DFMT_A2W10V10U10, "A2W10V10U10"}, {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE"}, {D3DFMT_D32, "D32"},
    {D3DFMT_D15S1, "D15S1"}, {D3DFMT_D24S8, "D24S8"}, {D3DFMT_D24X8, "D24X8"}, {D3DFMT_D24X4S4, "D24X4S4"},
    {D3DFMT_D16, "D16"}, {D3DFMT_L16, "L16"}, {D3DFMT_D32F_LOCKABLE, "D32F_LOCKABLE"}, {D3DFMT_D24FS8, "D24FS8"},
    {D3DFMT_VERTEXDATA, "VERTEXDATA"}, {D3DFMT_INDEX16, "INDEX16"}, {D3DFMT_INDEX32, "INDEX32"},
    {D3DFMT_Q16W16V16U16, "Q16W16V16U16"}, {D3DFMT_R16F, "R16F"}, {D3DFMT_G16R16F, "G16R16F"},
    {D3DFMT_A16B16G16R16F, "A16B16G16R16F"}, {D3DFMT_R32F, "R32F"}, {D3DFMT_G32R32F, "G32R32F"},
    {D3DFMT_A32B32G32R32F, "A32B32G32R32F"}, {D3DFMT_CxV8U8, "CxV8U8"}, {D3DFMT_UYVY, "UYVY"},
    {D3DFMT_R8G8_B8G8, "R8G8_B8G8"}, {D3DFMT_YUY2, "YUY2"}, {D3DFMT_G8R8_G8B8, "G8R8_G8B8"},
    {D3DFMT_DXT1, "DXT1"}, {D3DFMT_DXT2, "DXT2"}, {D3DFMT_DXT3, "DXT3"}, {D3DFMT_DXT4, "DXT4"},
    {D3DFMT_DXT5, "DXT5"}, {D3DFMT_MULTI2_ARGB8, "MULTI2_ARGB8"},
};

}  // namespace

const char* D3D_GetFormatName(D3DFORMAT format, int* bitsPerPixel) {
  for (const auto& f : kFormatNames) {
    if (f.format != format) continue;
    if (bitsPerPixel) {
      // Vertex data, the packed YUV formats, MULTI2_ARGB8 and the compressed formats report 0 bits
      // instead of a per-pixel size: UYVY, for example, yields the name "UYVY" and 0.
      bool none = format == D3DFMT_VERTEXDATA || format == D3DFMT_UYVY || format == D3DFMT_YUY2 ||
                  format == D3DFMT_MULTI2_ARGB8 || platform::gpu::IsCompressed(format);
      *bitsPerPixel = none ? 0 : static_cast<int>(platform::gpu::BitsPerPixel(format));
    }
    return f.name;
  }
  // An unlisted format still sets the caller's variable, so it never keeps an older value.
  if (bitsPerPixel) *bitsPerPixel = 0;
  return "Unknown";
}

void D3D_LogDisplayMode() {
  if (!g_d3dApp || !g_d3dApp->device) return;
  IDirect3DDevice9* device = g_d3dApp->device;
  const D3DPRESENT_PARAMETERS& p = g_d3dApp->presentParams;
  D3DDISPLAYMODE mode;
  device->GetDisplayMode(0, &mode);
  int bits = 0;
  D3D_GetFormatName(mode.Format, &bits);
  // Full screen names the display's mode in effect: the back buffer's size where the display
  // has a mode of it, else the desktop's, which the picture is fitted into.
  const bool own_size = p.Windowed || mode.Width == 0 || mode.Height == 0;
  // With a 1280x720 back buffer on a display running 1920x1080 at 32 bits and 60 Hz, full screen
  // logs 1920x1080x32:60Hz and a window logs 1280x720x32:60Hz. The depth and refresh rate come
  // from the display mode in both cases.
  LogPrint(p.Windowed ? "\r\nChanged windowed mode: %dx%dx%d:%dHz" : "\r\nChanged fullscreen mode: %dx%dx%d:%dHz",
           own_size ? p.BackBufferWidth : mode.Width, own_size ? p.BackBufferHeight : mode.Height, bits,
           mode.RefreshRate);
  D3DSURFACE_DESC desc;
  IDirect3DSurface9* surface = nullptr;
  // Describes whatever surface is bound as render target 0 at the time of the call.
  // GetRenderTarget adds a reference, which the Release below gives back; a reference kept on a
  // back buffer would make a later device reset fail.
  if (SUCCEEDED(device->GetRenderTarget(0, &surface))) {
    surface->GetDesc(&desc);
    LogPrint("Back Buffer: %dx%d(%s)", desc.Width, desc.Height, D3D_GetFormatName(desc.Format, nullptr));
    surface->Release();
  }
  // Without an automatic depth buffer the device is not asked at all and the line is left out. The
  // surface variable can be reused because its earlier reference has already been released.
  if (p.EnableAutoDepthStencil && SUCCEEDED(device->GetDepthStencilSurface(&surface))) {
    surface->GetDesc(&desc);
    LogPrint("Depth Buffer: %dx%d(%s)", desc.Width, desc.Height, D3D_GetFormatName(desc.Format, nullptr));
    surface->Release();
  }
}

void D3D_LogMemoryReport() {
  // Resets and the teardown run under this lock, so it is taken before the device pointer is
  // tested. Testing first would let the device go away between the test and the query.
  std::lock_guard lock(D3D_GraphicsLock());
  if (!g_d3dApp || !g_d3dApp->device) return;
  unsigned long long available = g_d3dApp->device->GetAvailableTextureMem();
  LogPrint("\r\n%-24s: %s", "AvailableTextureMem", FormatByteSize(static_cast<std::int64_t>(available)).c_str());
  // OpenGL has no portable memory query; the device's texture budget stands for each pool.
  const char* kinds[] = {"Video Memory", "Local Video Memory", "Non-Local Video Memory", "Texture Memory"};
  for (const char* kind : kinds) {
    // The comparison goes through std::string so that the text is compared and not the pointers.
    // The same figure is printed as total and as free: with 512 MB available, three of the lines
    // show that amount twice, and the non-local line shows zero twice.
    unsigned long long total = std::string(kind) == "Non-Local Video Memory" ? 0 : available;
    LogPrint("%-24s: %s(free: %s)", kind, FormatByteSize(static_cast<std::int64_t>(total)).c_str(),
             FormatByteSize(static_cast<std::int64_t>(total)).c_str());
  }
}
