/*
 * Shows a short notice under a menu and hands the input back when it is dismissed.
 * OpenMessageWindow turns the text into menu lines, puts the mouse pointer on the last one and
 * activates the menu. From then on MessageWindowHandler does the work: it turns a confirm press
 * into a chosen event, and closes the window on a choice or a cancel.
 */
#include "dungeon/town/message_window.h"

#include <string>
#include <vector>

#include "core/cursor.h"
#include "dungeon/town/town_input.h"
#include "gamedata/help_texts.h"

CMenuWindow* OpenMessageWindow(CMenuWindow* parent, std::int32_t y, const char* text) {
  // Notices are short; a longer text is cut at 4095 bytes.
  std::string copy = text ? std::string(text).substr(0, 4095) : std::string();
  // The pieces are views into copy, so copy has to stay alive and unchanged until the loop below
  // ends.
  const std::vector<std::string_view> pieces = gamedata::SplitHelpLines(copy);
  if (pieces.empty()) return nullptr;
  if (parent && !IsMenuWindowOpen(parent)) parent = nullptr;
  auto* w = new CMenuWindow(parent);
  MenuWindowLayout l;
  l.x = -1, l.y = y, l.width = -1, l.height = static_cast<std::int32_t>(pieces.size());
  l.handler = &MessageWindowHandler;
  l.user = w;
  l.menuFlags = kMenuDisabled;
  CSelectMenu* menu = w->Open(l);
  if (!menu) return w;
  for (std::string_view piece : pieces) {
    const std::string line(piece);
    SelectMenuItem item;
    item.flags = 15;
    item.caption = const_cast<char*>(line.c_str());
    item.colour = 0xFFFFFFFFu;
    menu->AddItem(item);
  }
  w->SetLayer(parent ? parent->ChildLayer() : 0);
  RECT last{};
  if (menu->GetItemRect(&last, menu->Count() - 1))
    MousePointerTarget = POINT{(last.left + last.right) / 2, last.bottom - 1};
  menu->Activate();
  return w;
}

std::int32_t MessageWindowHandler(CSelectMenu* menu, int event, std::intptr_t, CMenuWindow* window) {
  switch (event) {
    case kEventFrame:
      return TownConfirmPressed() ? menu->Notify(kEventChosen, menu->current) : 0;
    case kEventChosen:
    case kEventCancel:
      if (!window || !TownClickAllowed()) return 0;
      PlayTownSound("se001");
      // The parent is reached through window, so it is woken before window is closed.
      if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->UnmarkAndActivate();
      CloseMenuWindow(window);
      return 1;
    default:
      return 0;
  }
}
