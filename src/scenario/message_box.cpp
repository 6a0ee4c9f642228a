#include "scenario/message_box.h"

#include <algorithm>

#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/view.h"
#include "menu2/select_menu.h"
#include "platform/cp932.h"
#include "platform/input/key_codes.h"
#include "scenario/backlog.h"
#include "scenario/global_words.h"
#include "scenario/message_window.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_state.h"
#include "scenario/script_state.h"

namespace {

constexpr std::size_t kTextLimit = 4095;
constexpr std::uint32_t kHeadingColour = 0xFF0090FFu;

// Each box and the menu that was active before it.
std::vector<std::pair<CSelectMenu*, CSelectMenu*>>& Boxes() {
  static std::vector<std::pair<CSelectMenu*, CSelectMenu*>> boxes;
  return boxes;
}

CSelectMenu* PreviousMenu(CSelectMenu* box) {
  for (const auto& [menu, previous] : Boxes())
    if (menu == box) return previous;
  return nullptr;
}

void ResetWheel() { Scenario().wheelAccumulator = WheelResidual(); }

// The first line the cursor can stand on (a heading cannot take it), -1 when none can.
std::int32_t FirstChoosableLine(CSelectMenu* menu) {
  for (std::int32_t i = 0; i < menu->Count(); ++i)
    if (!(menu->GetItem(i)->flags & (kItemDisabled | kItemUnchoosable))) return i;
  return -1;
}

// Return, keypad Enter or the pad's first (or fourth) button pressed in this frame: what the
// text-list menus take as Enter.
bool ConfirmPressed() {
  return KeyTriggered(DIK_RETURN) || KeyTriggered(DIK_NUMPADENTER) || PadButtonTriggered(0) ||
         PadButtonTriggered(3);
}

std::int32_t Dismiss(CSelectMenu* menu) {
  if (IsBacklogOpen() || Scenario().inputBlockTime > 0.0) return 1;
  CSelectMenu* previous = PreviousMenu(menu);
  CSelectMenu::DeleteIfOpen(menu);
  CSelectMenu::ActivateIfOpen(previous);
  return 1;
}

}  // namespace

std::vector<MessageBoxLine> ParseMessageBoxText(const std::string& whole) {
  std::size_t limit = 0;  // a copy of at most 4095 bytes, cut between characters
  const char* end = whole.data() + whole.size();
  for (const char* p = whole.data(); p < end;) {
    const char* next = Cp932CharNext(p, end);
    if (static_cast<std::size_t>(next - whole.data()) > kTextLimit) break;
    p = next;
    limit = static_cast<std::size_t>(p - whole.data());
  }
  const std::string text = whole.substr(0, limit);
  std::vector<MessageBoxLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '/') {
      if (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
      continue;
    }
    if (i > start) {
      MessageBoxLine line;
      std::string piece = text.substr(start, i - start);
      if (piece[0] == '*') {
        line.flags = kItemNoBar | kItemDisabled;
        line.colour = kHeadingColour;
        piece.erase(0, 1);
      } else if (piece[0] == '+') {
        line.flags = kItemNoBar | kItemCentred;
        piece.erase(0, 1);
      } else {
        line.flags = kItemNoBar;
      }
      line.text = piece;
      lines.push_back(std::move(line));
    }
    start = i + 1;
  }
  return lines;
}

std::string StripBraceGroups(const std::string& text) {
  std::string out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == '{') {
      const char* q = p;
      while (q < end && *q != '}') q = Cp932CharNext(q, end);
      if (q >= end) break;  // unclosed: the rest is dropped
      p = q + 1;
      continue;
    }
    const char* next = Cp932CharNext(p, end);
    out.append(p, next);
    p = next;
  }
  return out;
}

CSelectMenu* ShowMessageBox(double y, const char* text, bool modal) {
  if (IsReplayActive()) return nullptr;
  const RECT view = CurrentView().rect;
  const int top = static_cast<int>((view.bottom - view.top) * y) + view.top;
  const int size = g_defaultFont.lfHeight > 0 ? static_cast<int>(g_defaultFont.lfHeight) : CellSize();
  CSelectMenu* previous = CSelectMenu::Active();
  CSelectMenu* menu = CSelectMenu::Create(kMenuAuto, top, kMenuAuto, kMenuAuto, static_cast<int>(1.2 * size),
                                          &MessageBoxHandler, 0, modal ? kMenuModal : kMenuDisabled);
  if (!menu) return nullptr;
  Boxes().push_back({menu, previous});
  std::string collected;
  for (const MessageBoxLine& line : ParseMessageBoxText(ExpandGlobalWords(text ? text : ""))) {
    SelectMenuItem item;
    std::string caption = line.text;
    item.caption = caption.data();
    item.flags = line.flags;
    item.colour = line.colour;
    menu->AddItem(item);
    collected += line.text + "\n";
  }
  // The cursor stands on a line Return can choose, so that Return (and the pad's first
  // button) closes the box as a click does; a box that opens with a heading would keep it on
  // the heading, where Return chooses nothing.
  if (const std::int32_t first = FirstChoosableLine(menu); first >= 0) menu->current = first;
  ResetWheel();
  PollInput();
  menu->Activate();
  AddBacklogEntry(StripBraceGroups(collected).c_str(), nullptr, nullptr, nullptr);
  return CSelectMenu::Exists(menu) ? menu : nullptr;
}

std::int32_t MessageBoxHandler(CSelectMenu* menu, int event, std::intptr_t parameter, std::uint32_t) {
  switch (event) {
    case kEventChosen:
    case kEventCancel:
      return Dismiss(menu);
    case kEventPageUp:
    case kEventUp:
      // On the first line the cursor can take (a heading above it cannot).
      if (menu->current <= std::max(0, FirstChoosableLine(menu)) && !IsBacklogOpen()) OpenBacklogAt(false);
      return 0;
    case kEventFrame:
      // A box of headings only (or of no line) has no line for Return to choose: the press
      // closes it all the same.
      if (FirstChoosableLine(menu) < 0 && ConfirmPressed()) Dismiss(menu);
      return 0;
    case kEventDown:
      if (menu->current >= menu->Count() - 1) return Dismiss(menu);
      return 0;
    case kEventWheel:
      if (IsBacklogOpen()) return 0;
      if (parameter < 0) {
        OpenBacklogAt(false);
        return 0;
      }
      return Dismiss(menu);
    case kEventDestroy: {
      auto& boxes = Boxes();
      boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [menu](const auto& b) { return b.first == menu; }),
                  boxes.end());
      ResetWheel();
      PollInput();
      return 0;
    }
    default:
      return 0;
  }
}
