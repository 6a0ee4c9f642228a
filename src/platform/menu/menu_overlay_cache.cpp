// The menu pictures are painted again only when what they show changed: the bar's and the
// open popups' items (texts, flags, submenus, pictures), the highlight, the popups' places and the
// window's width. Otherwise every Present lays the pictures of the last paint over the
// window.
#include <cstring>
#include <map>
#include <string>

#include "platform/menu/menu_model.h"
#include "platform/menu/menu_paint.h"

namespace platform::menu {
namespace {

void Put(std::string& out, const void* data, std::size_t size) {
  out.append(static_cast<const char*>(data), size);
}
template <class T>
void Put(std::string& out, const T& value) {
  Put(out, &value, sizeof value);
}

void PutItems(std::string& out, HMENU menu) {
  if (!IsMenu(menu)) return Put(out, 0);
  Put(out, menu->items.size());
  for (const MenuItem& item : menu->items) {
    Put(out, item.flags);
    Put(out, item.submenu != nullptr);
    Put(out, item.picture);
    Put(out, item.text.size());
    out += item.text;
  }
}

// Everything the painting reads, in one string.
std::string Signature(const WindowFrame& frame, int width) {
  std::string out;
  Put(out, width);
  Put(out, frame.view.bar_hot);
  Put(out, frame.view.active);
  Put(out, IsMenu(frame.menu) && !frame.menu->popup);
  PutItems(out, frame.menu);
  Put(out, frame.view.popups.size());
  for (const OpenPopup& popup : frame.view.popups) {
    Put(out, popup.rect);
    Put(out, popup.hot);
    Put(out, popup.items.size());
    if (!popup.items.empty()) Put(out, popup.items.data(), popup.items.size() * sizeof(RECT));
    PutItems(out, popup.menu);
  }
  return out;
}

struct Painted {
  std::string signature;
  std::vector<OverlayPiece> pieces;
};

}  // namespace

const std::vector<OverlayPiece>& MenuOverlayFor(const WindowFrame& frame, int width, bool* repainted) {
  static std::map<const WindowFrame*, Painted> painted;
  Painted& entry = painted[&frame];
  std::string signature = Signature(frame, width);
  const bool changed = entry.signature.empty() || signature != entry.signature;
  if (changed) {
    entry.pieces = PaintMenuOverlay(frame, width);
    entry.signature = std::move(signature);
  }
  if (repainted) *repainted = changed;
  return entry.pieces;
}

}  // namespace platform::menu
