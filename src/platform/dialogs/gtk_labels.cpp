/*
 * Turns CP932 menu texts and ARGB icon pixels into the forms GTK takes, and posts a stored message
 * when a menu item is activated. Both text scanners work on the CP932 bytes and step over whole
 * double-byte characters by the same lead-byte ranges. Conversion to UTF-8 comes last, once the
 * markers are rewritten.
 */
#include "platform/dialogs/gtk_labels.h"

#include <cstdint>

#include "platform/text_encoding.h"

namespace platform {

std::string GtkMnemonicLabel(std::string_view cp932) {
  std::string label;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const char c = cp932[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&' && i + 1 < cp932.size() && cp932[i + 1] == '&') {
      label += '&';
      ++i;
    } else if (c == '&') {
      label += '_';
    } else if (c == '_') {
      // GTK reads a single underscore as the mnemonic marker, so a literal one is doubled.
      label += "__";
    } else if (c == '\t') {
      label += "  ";
    } else {
      label += c;
      // "ダ" is 83 5F, and 5F is also '_': copying the pair whole keeps that byte from being
      // doubled.
      if (((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) && i + 1 < cp932.size())
        label += cp932[++i];
    }
  }
  return Cp932ToUtf8(label);
}

bool HasMnemonic(std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    if (cp932[i] == '&') {
      if (i + 1 < cp932.size() && cp932[i + 1] != '&') return true;
      ++i;  // "&&" is an ampersand
    } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      ++i;  // the trail byte is never a marker
    }
  }
  return false;
}

std::vector<unsigned char> IconRgba(HICON icon, int* width, int* height) {
  const std::vector<std::uint32_t>* argb = nullptr;
  std::vector<unsigned char> rgba;
  if (!GetIconPixels(icon, width, height, &argb)) return rgba;
  rgba.reserve(argb->size() * 4);
  for (std::uint32_t p : *argb) {
    // 0x80FF4020 gives FF 40 20 80.
    rgba.push_back(static_cast<unsigned char>(p >> 16));
    rgba.push_back(static_cast<unsigned char>(p >> 8));
    rgba.push_back(static_cast<unsigned char>(p));
    rgba.push_back(static_cast<unsigned char>(p >> 24));
  }
  return rgba;
}

void PostOnActivate(void*, void* data) {
  const auto* posted = static_cast<const PostedMessage*>(data);
  PostMessageA(posted->window, posted->message, posted->wParam, posted->lParam);
}

}  // namespace platform
