/*
 * Builds a choice from script commands, shows it and hands the reader's answer back to the script.
 * ChoiceParam adds lines one by one to a pending menu; ChoiceSelect adds its own, activates the
 * menu and lets go of it. From then on ChoiceHandler receives its events and writes the script
 * variables, the records and the backlog. All of them share the one ChoiceState, where `building`
 * is the menu still under construction and `showing` tells that a choice is open. During a replay
 * no menu is made and the answers come from the recorded selections.
 */
#include "scenario/choice_menu.h"

#include <algorithm>
#include <string>

#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "menu2/select_menu.h"
#include "scenario/backlog.h"
#include "scenario/read_records.h"
#include "scenario/enter_cursor.h"
#include "scenario/interface_sound.h"
#include "scenario/message_window.h"
#include "scenario/page_commands.h"
#include "scenario/reader_keys.h"
#include "scenario/snapshots.h"
#include "scenario/scenario_state.h"
#include "scenario/script_state.h"
#include "scenario/system_flags.h"
#include "script/script_system.h"
#include "script/script_vars.h"

namespace {

constexpr char kSelectionSpeaker[] = "\x91\x49\x91\xf0";             // "選択"
constexpr char kCancelLine[] = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";  // "キャンセル"
constexpr std::uint32_t kHeadingColour = 0xFF0090FFu;

// A default font height of zero or below gives the cell size instead, so line heights stay usable
// for the layout.
int MessageFontSize() { return g_defaultFont.lfHeight > 0 ? static_cast<int>(g_defaultFont.lfHeight) : CellSize(); }
int ChoiceLineHeight() { return static_cast<int>(1.2 * MessageFontSize()); }

void ResetWheel() { Scenario().wheelAccumulator = WheelResidual(); }

// Sets the variables and adds to the selection history in one go, so that a later replay finds one
// record for each choice. The replay branch of ChoiceSelect sets the variables itself and must not
// come through here, or it would record its answers again.
void Answer(int result, int code) {
  SetScriptVar("Result", result);
  SetScriptVar("Code", code);
  RecordSelection(result, code);
}

// The menu of `_param` while it is still open, else a new one.
CSelectMenu* PendingMenu() {
  ChoiceState& c = Choices();
  // The stored pointer is checked against the open menus before use, as the menu may have been
  // deleted in the meantime.
  if (!c.building || !CSelectMenu::Exists(c.building)) c.building = CreateChoiceMenu();
  return c.building;
}

}  // namespace

ChoiceState& Choices() {
  static ChoiceState state;
  return state;
}

CSelectMenu* CreateChoiceMenu() {
  ChoiceState& c = Choices();
  CSelectMenu* menu =
      CSelectMenu::Create(kMenuAuto, kMenuAuto, kMenuAuto, kMenuAuto, ChoiceLineHeight(), &ChoiceHandler, 0, 0);
  const float ax = c.anchorX, ay = c.anchorY;
  // The position applies to one menu only: it moves into that menu's anchor entry and the centre
  // becomes the default again, even if creation failed. The colour stays set on success, because
  // ChoiceParam and ChoiceSelect still give it to their lines.
  c.anchorX = c.anchorY = 0.5f;
  if (!menu) {
    c.colour = 0xFFFFFFFFu;
    return nullptr;
  }
  c.anchors.push_back({menu, ax, ay});
  LOGFONTA font = g_defaultFont;
  font.lfHeight = MessageFontSize();
  menu->SetFont(font);
  menu->frameColour = c.colour;
  SetEnterCursorVisible(false);
  return menu;
}

// Runs again after each added line, as the size depends on the lines. It relies on the menu's
// entry in `anchors`; without one the menu is centred.
void PlaceChoiceMenu(CSelectMenu* menu) {
  if (!CSelectMenu::Exists(menu)) return;
  if (!GetMessageWindow(CurrentMessageWindowIndex()).frame) SetupMessageFrame();
  const RECT view = CurrentView().rect;
  const MessageWindow& w = CurrentMessageWindow();
  // The menu is centred in the view, so what the message window takes below must be left free
  // above too. With a view from 0 to 600 and a window top at 450, the result is 300: the height of
  // the band from 150 to 450.
  const int bottom = IsMessageWindowActive()
                         ? 2 * static_cast<int>(std::min(w.anchor[1].y, w.anchor[2].y)) - view.bottom
                         : static_cast<int>(view.bottom);
  const int L = std::max(1, ChoiceLineHeight());
  const int n = menu->Count();
  // The menu is never taller than its answers (blank rows under them would stand over the
  // message window's text), and at least one line is always shown, so that a crowded screen
  // still offers the choice.
  const int k = std::max(1, (bottom - static_cast<int>(view.top)) / L - 4);
  menu->height = std::max(1, std::min(k, n)) * L;
  menu->width = kMenuAuto;
  // This first layout works out contentWidth, which the x position below needs; the second one
  // applies the final position.
  menu->Layout();
  float ax = 0.5f, ay = 0.5f;
  for (const ChoiceState::Anchor& a : Choices().anchors)
    if (a.menu == menu) ax = a.x, ay = a.y;
  const unsigned bw = g_presentParams.BackBufferWidth, bh = g_presentParams.BackBufferHeight;
  // The anchor shifts the centred menu by a share of the view: 0.25 in a view 800 wide moves it
  // 200 to the left, and 0.5 leaves it centred.
  menu->x = static_cast<std::int32_t>((bw - static_cast<unsigned>(menu->contentWidth)) / 2) +
            static_cast<int>((view.right - view.left) * (ax - 0.5f));
  menu->y = static_cast<std::int32_t>((bh - static_cast<unsigned>(menu->height)) / 2) +
            static_cast<int>((view.bottom - view.top) * (ay - 0.5f));
  menu->Layout();
}

// Returns 1 when the event settled the choice and 0 otherwise. The item belongs to the menu, so
// its code and caption must be used before the menu is deleted, which is why deletion comes after
// the records.
std::int32_t ChoiceHandler(CSelectMenu* menu, int event, std::intptr_t parameter, std::uint32_t) {
  ChoiceState& c = Choices();
  switch (event) {
    case kEventChosen: {
      // A click outside the lines reports index -1: no answer.
      const int index = static_cast<int>(parameter);
      const SelectMenuItem* item = index >= 0 ? menu->GetItem(index) : nullptr;
      if (!item) return 0;
      const int code = static_cast<int>(item->user);
      const char* script = GetCurrentScriptName();
      RecordChoice(script ? script : "", c.number, code);
      Answer(index, code);
      if (item->caption && *item->caption) AddBacklogEntry(item->caption, kSelectionSpeaker, "", "");
      LogPrint("choice %d: answer %d (code %d)", c.number, index, code);
      PlayInterfaceSound("se001");
      CSelectMenu::DeleteIfOpen(menu);
      return 1;
    }
    case kEventCancel:
      // A choice that may not be cancelled ignores the event and stays open.
      if (!c.cancellable) return 0;
      Answer(-1, -1);
      AddBacklogEntry(kCancelLine, kSelectionSpeaker, "", "");
      LogPrint("choice %d: cancelled", c.number);
      PlayInterfaceSound("se002");
      CSelectMenu::DeleteIfOpen(menu);
      ResetWheel();
      PollInput();
      return 1;
    // Clears the shared state without writing an answer, so a menu deleted without a decision
    // leaves "Result" and "Code" as they were.
    case kEventDestroy: {
      c.showing = 0;
      // Another menu may already be under construction, so only a pointer to this very menu is
      // cleared.
      if (c.building == menu) c.building = nullptr;
      MessageWindow& w = CurrentMessageWindow();
      w.lineIndex = -1;
      c.anchors.erase(std::remove_if(c.anchors.begin(), c.anchors.end(),
                                     [menu](const ChoiceState::Anchor& a) { return a.menu == menu; }),
                      c.anchors.end());
      ResetWheel();
      PollInput();
      w.speaker.clear();
      return 0;
    }
    default:
      return 0;
  }
}

// Leading marks can be combined and are stripped from the caption: "!*Title" preselects the line,
// gives it the heading colour, disables it and shows " Title ". The first character that is no
// mark ends the scan, so marks further on are plain text.
void ChoiceParam(const char* text, int code, const char* note) {
  if (IsReplayActive()) return;
  CSelectMenu* menu = PendingMenu();
  if (!menu) return;
  SelectMenuItem item;
  item.colour = Choices().colour;
  bool selected = false;
  const char* p = text ? text : "";
  for (;; ++p) {
    const char ch = *p;
    // An empty text, or one of marks only, discards the whole pending menu together with the lines
    // added before it. The next call starts a new one.
    if (ch == '\0') {
      CSelectMenu::Delete(menu);
      Choices().building = nullptr;
      return;
    }
    if (ch == '!') {
      selected = true;
    } else if (ch == '*') {
      item.colour = kHeadingColour;
      item.flags |= kItemDisabled;
    } else if (ch == '+') {
      item.flags |= kItemCentred;
    } else if (ch == '@') {
      item.colour = kHeadingColour;
      item.flags |= kItemUnchoosable;
    } else {
      break;
    }
  }
  std::string caption = std::string(" ") + p + " ";
  item.caption = caption.data();
  std::string help = note ? note : "";
  item.help = help.empty() ? nullptr : help.data();
  item.user = static_cast<std::uint32_t>(code);
  const std::int32_t index = menu->AddItem(item);
  if (selected && index >= 0) menu->current = index;
  PlaceChoiceMenu(menu);
}

void ChoiceSelect(int number, bool cancellable, int cursor, const char* const* texts) {
  RequestSaveSnapshot(false);
  if (IsReplayActive()) {
    SelectionRecord record;
    const bool answered = NextReplayAnswer(&record);
    // With no recorded answer left, the variables keep their earlier values and the script goes on
    // after a log entry.
    if (answered) {
      SetScriptVar("Result", record.result);
      SetScriptVar("Code", record.code);
    } else {
      LogPrint("Script Loading Error. select(%d)", number);
    }
    // The question stood with the answers and went with them: its lines must not join the
    // next page's (on the saved page they are recorded as the page's text; a page passed on
    // the way is not). An answer given from the history is no answer of the reader's: only
    // the menu's decision records one, so the replay adds none to the backlog, on the saved
    // page either.
    FlushPendingLines();
    FinishBacklogMessage();
    CurrentMessageWindow().lineIndex = -1;
    CurrentMessageWindow().speaker.clear();
    return;
  }
  CSelectMenu* menu = PendingMenu();
  ChoiceState& c = Choices();
  if (!menu) return;
  c.cancellable = cancellable;
  c.showing = 1;
  for (int i = 0; i < 16 && texts[i] && *texts[i]; ++i) {
    SelectMenuItem item;
    std::string caption = std::string(" ") + texts[i] + " ";
    item.caption = caption.data();
    item.colour = c.colour;
    // The code of these lines is their place in `texts`, while the result is the index in the
    // whole menu. With two lines from ChoiceParam ahead of them, the first text gives result 2 and
    // code 0.
    item.user = static_cast<std::uint32_t>(i);
    menu->AddItem(item);
  }
  // Nothing could ever answer a choice with no answer (from `_param` or here) that the reader
  // may not cancel: it answers as a cancel at once (recorded, so that a replay's answers stay
  // in step) and says so.
  if (!cancellable && menu->Count() == 0) {
    LogPrint("choice %d: _select has no answer to choose and may not be cancelled; it answers -1", number);
    Answer(-1, -1);
    CSelectMenu::DeleteIfOpen(menu);
    c.building = nullptr;
    c.showing = 0;
    FlushPendingLines();
    return;
  }
  c.number = number;
  menu->Activate();
  PlaceChoiceMenu(menu);
  // Position 0 counts as not given, so a line preselected with '!' keeps the cursor. A position
  // past the last line is ignored too.
  if (cursor > 0 && CSelectMenu::Exists(menu) && cursor < menu->Count()) {
    menu->current = cursor;
    menu->flags |= kMenuCursorMoved;
  }
  // The menu lives on and belongs to its handler now; clearing the pointer makes the next
  // ChoiceParam start a new menu instead of adding to the one on screen.
  c.building = nullptr;
  ShowMessageWindow();
  // Unless the setting keeps them, the automatic and skip modes end here, so they do not carry on
  // once the choice is answered.
  if (!g_Settings.MsgSkipLowCancel) {
    SetSystemFlagValue(kSystemFlagAutoMode, false);
    SetSystemFlagValue(kSystemFlagSkipMode, false);
    SetSystemFlagValue(kSystemFlagSkipping, false);
  }
  FlushPendingLines();
}

// Takes effect with the next menu created; one already pending keeps the anchor it was created
// with.
void SetChoiceMenuPos(double x, double y) {
  Choices().anchorX = static_cast<float>(x);
  Choices().anchorY = static_cast<float>(y);
}

// Each part is cut to its low 8 bits, so 256 becomes 0 rather than full. Lines added later use the
// colour, also in a menu already pending.
void SetChoiceMenuColour(int a, int r, int g, int b) {
  Choices().colour = static_cast<std::uint32_t>(a & 255) << 24 | static_cast<std::uint32_t>(r & 255) << 16 |
                     static_cast<std::uint32_t>(g & 255) << 8 | static_cast<std::uint32_t>(b & 255);
}

bool IsChoiceShowing() { return Choices().showing != 0; }

bool SelectMenuHoldsScript() { return CSelectMenu::Active() != nullptr && !CSelectMenu::AllHidden(); }

bool AllSelectMenusHidden() { return CSelectMenu::AllHidden(); }

// Forgets the pointers and anchors and restores the default colour and position, but deletes no
// menu.
void ResetChoices() { Choices() = ChoiceState{}; }
