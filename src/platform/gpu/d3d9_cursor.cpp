// The device's hardware cursor, shown as the pointer's picture by the window system.
#include <vector>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/pixel_format.h"
#include "platform/video/pointer_picture.h"

HRESULT IDirect3DDevice9::SetCursorProperties(UINT hot_x, UINT hot_y, IDirect3DSurface9* bitmap) {
  if (!bitmap) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  bitmap->GetDesc(&desc);
  // The hot spot must lie inside the picture: a 32 by 32 bitmap takes 0 to 31 on both axes.
  if (desc.Format != D3DFMT_A8R8G8B8 || hot_x >= desc.Width || hot_y >= desc.Height) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  if (FAILED(bitmap->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
  // Goes row by row because the locked rows are Pitch bytes apart, which may be more than the
  // pixels need, while the picture is passed on as tightly packed rows.
  for (UINT y = 0; y < desc.Height; ++y)
    platform::gpu::ToArgb(desc.Format, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                          desc.Width, pixels.data() + static_cast<std::size_t>(y) * desc.Width);
  bitmap->UnlockRect();
  platform::SetDeviceCursorPicture(pixels.data(), static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                                   static_cast<int>(hot_x), static_cast<int>(hot_y));
  return D3D_OK;
}

// The picture follows the system pointer by itself.
void IDirect3DDevice9::SetCursorPosition(int, int, DWORD) {}

// Returns the state before the call, not the new one, so a caller can restore it later. The
// picture call is made even when the state does not change.
BOOL IDirect3DDevice9::ShowCursor(BOOL show) {
  BOOL previous = cursor_shown_ ? TRUE : FALSE;
  cursor_shown_ = show != FALSE;
  platform::ShowDeviceCursorPicture(cursor_shown_);
  return previous;
}
