/*
 * Keeps one text balloon on the menu grid. Create closes any earlier balloon, builds the new one
 * from a placeholder whose text supplies the height, then moves it to its cells. SetText fills it
 * afterwards and does nothing when creation failed. The free balloon is one such holder in a
 * function static, and replacing or resetting that holder closes its balloon.
 */
#include "dungeon/town/menu_balloon.h"

#include <memory>
#include <string>

#include "dungeon/town/menu_labels.h"
#include "dungeon/town/menu_window.h"
#include "graphics/balloon/text_balloon.h"

namespace {

std::unique_ptr<MenuBalloon>& FreeBalloon() {
  static std::unique_ptr<MenuBalloon> balloon;
  return balloon;
}

}  // namespace

MenuBalloon::~MenuBalloon() { Close(); }

void MenuBalloon::Close() {
  if (!balloon_) return;
  // The member is cleared first, so the holder already counts as empty while the balloon closes.
  CTextBalloon* b = balloon_;
  balloon_ = nullptr;
  b->Close();
  delete b;
}

bool MenuBalloon::Create(const char* placeholder, std::int32_t x, std::int32_t y, std::int32_t w) {
  Close();
  const MenuGrid g = CurrentMenuGrid();
  LOGFONTA font = MenuFont(static_cast<LONG>(16.0 * g.scale));
  balloon_ = CTextBalloon::CreateWithText(0, 0, placeholder, &font);
  if (!balloon_) return false;
  balloon_->noTail = 1;
  balloon_->literalSlash = 1;
  const LONG height = balloon_->rect.bottom - balloon_->rect.top;
  // At scale 1, cell 11 begins 176 pixels right of the view's left edge, and 42 cells are 672
  // pixels wide.
  balloon_->rect.left = g.left + static_cast<LONG>(16.0 * g.scale * x);
  balloon_->rect.top = g.top + y * g.rowHeight;
  balloon_->rect.right = balloon_->rect.left + static_cast<LONG>(16.0 * g.scale * w);
  balloon_->rect.bottom = balloon_->rect.top + height;
  return true;
}

void MenuBalloon::SetText(const char* text) {
  if (balloon_) balloon_->SetText(text);
}

const char* BalloonPlaceholder(std::int32_t lines) {
  static std::string text;
  text.clear();
  // Four lines give three breaks. The static buffer is overwritten by the next call.
  for (std::int32_t i = 1; i < lines; ++i) text += "\n ";
  return text.c_str();
}

void SetMenuBalloon(const char* text) {
  auto& held = FreeBalloon();
  held = std::make_unique<MenuBalloon>();
  held->Create(BalloonPlaceholder(4), 11, 25, 42);
  held->SetText(text);
}

void ClearMenuBalloon() { FreeBalloon().reset(); }

const MenuBalloon* CurrentMenuBalloon() { return FreeBalloon().get(); }
