/*
 * Maps window geometry to drawable pixels, blits the menu pictures over the back buffer and copies
 * the finished picture out on request. Both the client area and the overlay take their factors
 * from Scale, since menus and frames are measured in window pixels while GL works in drawable
 * pixels with the origin at the bottom. A capture is a handshake through the globals below: a
 * request sets a flag, the next present fills the buffer, and a take empties it.
 */
#include "platform/gpu/gl_window_overlay.h"

#include <algorithm>

#include "platform/gpu/gl_api.h"

#include "platform/menu/menu_paint.h"
#include "platform/video/window_native.h"

namespace platform::gpu {
namespace {

// At most one of the two flags is set: asking clears ready, and the present that serves the
// request swaps them over.
bool g_capture_asked = false;
bool g_capture_ready = false;
int g_capture_w = 0, g_capture_h = 0;
std::vector<std::uint32_t> g_capture;

// Drawable pixels per window pixel.
void Scale(HWND window, int dw, int dh, double* sx, double* sy, int* ww, int* wh) {
  *sx = *sy = 1.0;
  *ww = dw;
  *wh = dh;
  NativeWindow* n = NativeOf(window);
  // Without a native window the results stay at scale 1 and the drawable's own size.
  if (!n) return;
  SDL_GetWindowSize(n->sdl, ww, wh);
  // A window of zero size would divide by zero, so it keeps scale 1. Otherwise a 2560 wide
  // drawable on a 1280 wide window gives 2.0.
  if (*ww > 0 && *wh > 0) {
    *sx = static_cast<double>(dw) / *ww;
    *sy = static_cast<double>(dh) / *wh;
  }
}

}  // namespace

DrawableArea ClientAreaInDrawable(HWND window, int dw, int dh) {
  WindowFrame* frame = FrameOf(window);
  if (!frame) return DrawableArea{0, 0, dw, dh};
  double sx, sy;
  int ww, wh;
  Scale(window, dw, dh, &sx, &sy, &ww, &wh);
  const RECT client = ShownClientAreaOf(window);
  // GL counts rows from the bottom, so the lower edge becomes y. With dh 640, scale 2 and a client
  // area from 20 to 320, top is 40 and bottom 640, giving y 0 and height 600.
  int top = static_cast<int>(client.top * sy), bottom = static_cast<int>(client.bottom * sy);
  return DrawableArea{static_cast<int>(client.left * sx), dh - bottom, static_cast<int>((client.right - client.left) * sx),
                      std::max(bottom - top, 0)};
}

void WindowOverlay::Draw(HWND window, int dw, int dh) {
  WindowFrame* frame = FrameOf(window);
  if (!frame || (!frame->menu && frame->view.popups.empty())) return;
  double sx, sy;
  int ww, wh;
  Scale(window, dw, dh, &sx, &sy, &ww, &wh);
  bool repainted = false;
  const auto& pieces = menu::MenuOverlayFor(*frame, ww, &repainted);
  if (pieces.empty()) return;
  // The pictures are uploaded when the menu painted them anew, or when this context has no
  // copies of them yet (the menu's paint outlives a device).
  const bool upload = repainted || textures_.size() != pieces.size();
  // Texture i belongs to piece i, so a changed count replaces the whole set, and upload is then
  // true for every piece that has an area.
  if (textures_.size() != pieces.size()) {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    textures_.assign(pieces.size(), 0);
    glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  }
  if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& piece = pieces[i];
    int w = piece.rect.right - piece.rect.left, h = piece.rect.bottom - piece.rect.top;
    if (w <= 0 || h <= 0) continue;
    if (upload) {
      glBindTexture(GL_TEXTURE_2D, textures_[i]);
      // Only level 0 is supplied; ending the chain there makes the texture complete without
      // mipmaps.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // Stored as given (blue, green, red, alpha), the window's order: the blit below is a copy.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, piece.pixels.data());
      ++g_menuOverlayUploads;
    }
    // Edges are scaled one by one rather than as a position plus a size, so pieces that share an
    // edge in window pixels still meet after truncation.
    int x0 = static_cast<int>(piece.rect.left * sx), x1 = static_cast<int>(piece.rect.right * sx);
    int top = dh - static_cast<int>(piece.rect.top * sy), bottom = dh - static_cast<int>(piece.rect.bottom * sy);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[i], 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Row 0 of the picture is its top: flip while copying.
    glBlitFramebuffer(0, 0, w, h, x0, top, x1, bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

// Emptying the list and zeroing the name lets a later Draw create and upload everything again, and
// makes a second call harmless.
void WindowOverlay::Destroy() {
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  textures_.clear();
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  framebuffer_ = 0;
}

void CaptureNextPresent() {
  g_capture_asked = true;
  g_capture_ready = false;
}

bool TakePresentCapture(std::vector<std::uint32_t>& pixels, int* width, int* height) {
  if (!g_capture_ready) return false;
  // The buffer is moved out, so each capture can be taken once; on false the outputs are left
  // untouched.
  pixels = std::move(g_capture);
  *width = g_capture_w;
  *height = g_capture_h;
  g_capture_ready = false;
  return true;
}

void KeepPresentCaptureIfAsked(int dw, int dh) {
  if (!g_capture_asked) return;
  g_capture_asked = false;
  std::vector<std::uint32_t> rows(static_cast<size_t>(dw) * dh);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The back buffer must be read before the swap, because its contents are undefined afterwards.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, dw, dh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  g_capture.assign(rows.size(), 0);
  // glReadPixels delivers the bottom row first, so output row 0 comes from row dh - 1.
  for (int y = 0; y < dh; ++y)
    std::copy_n(rows.data() + static_cast<size_t>(dh - 1 - y) * dw, dw, g_capture.data() + static_cast<size_t>(y) * dw);
  g_capture_w = dw;
  g_capture_h = dh;
  g_capture_ready = true;
}

}  // namespace platform::gpu
