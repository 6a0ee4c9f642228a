/*
 * Lists the quests on offer, asks for confirmation and reports the outcome to the script through
 * the variable "Result". OpenQuestBoard fills the list and BoardHandler opens OpenQuestConfirm on
 * a chosen quest. ConfirmHandler then either stores the quest id and releases the menus, or
 * returns to the board. Line ids steer both windows: on the board a positive id is a quest, 0 a
 * separator and a negative one the quit line.
 */
#include "dungeon/town/quest_board.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/text_literal.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/facility_window.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/town_input.h"
#include "gamedata/dun_tables.h"
#include "gamedata/help_texts.h"
#include "script/script_vars.h"

namespace {

// The record's name, cut at its field's end when the table left it unterminated.
std::string QuestName(const gamedata::dun_quest_row_t& row) {
  return std::string(row.name, strnlen(row.name, sizeof row.name));
}

// The 0 can't be mistaken for a quest, since OpenQuestBoard treats id 0 as a separator.
void LeaveBoard(CMenuWindow* board) {
  CloseMenuWindow(board);
  SetScriptVar("Result", 0);
}

std::int32_t BoardHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen: {
      SelectMenuItem* item = EventItem(menu, param);
      if (!item || (item->flags & kTownUnusable) || LineId(item) == 0) return 0;
      window->MarkItem(item);
      PlayTownSound("se001");
      if (LineId(item) < 0) {
        LeaveBoard(window);
        return 1;
      }
      const std::int32_t row = ChosenRow(menu, static_cast<std::int32_t>(param));
      OpenQuestConfirm(window, window->x + 2, row + 2, LineId(item));
      return 1;
    }
    case kEventCursor: {
      const std::int32_t id = LineId(EventItem(menu, param));
      // Separators and the quit line have no quest, so they skip the lookup and empty the balloon.
      // The level offset kept in param goes into the text as it does into the list line.
      const gamedata::dun_quest_row_t* row = id >= 1 ? gamedata::FindQuest(id) : nullptr;
      window->SetBalloonText(row ? gamedata::FormatQuestText(*row, window->param).c_str() : "");
      return 0;
    }
    case kEventCancel:
      PlayTownSound("se002");
      LeaveBoard(window);
      return 1;
    case kEventDestroy:
      // Pairs with AcquireMenuIcons in OpenQuestBoard, which opens the board without a parent.
      if (!window->parent) {
        ReleaseMenuIcons();
        ReleaseTownMenus();
      }
      return 0;
    default:
      return 0;
  }
}

std::int32_t ConfirmHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen: {
      const SelectMenuItem* item = EventItem(menu, param);
      if (!item) return 0;
      PlayTownSound("se001");
      if (LineId(item) == 1) {
        // The id is read from window before the menus are released. The board's destroy event
        // leaves "Result" alone, so the id survives the release.
        SetScriptVar("Result", window->param);
        ReleaseTownMenus();
        return 1;
      }
      CloseUnderParent(window);
      return 1;
    }
    case kEventCancel:
      CancelWindow(window, false);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

std::string QuestLine(std::int32_t level, const char* name) { return FormatText(Sjis("Lv%2d 『%s』"), level, name); }

CMenuWindow* OpenQuestBoard(std::int32_t levelOffset) {
  AcquireMenuIcons();
  const std::vector<std::int32_t> quests = QuestList();
  CMenuWindow* w = NewFacilityWindow(nullptr);
  w->param = levelOffset;
  MenuWindowLayout l;
  l.caption = Sjis("　　　　　クエスト一覧");
  l.x = 28, l.y = 4, l.width = 17, l.height = 18;
  l.handler = &BoardHandler;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  bool any = false;
  for (std::size_t i = 0; i < quests.size(); ++i) {
    const std::int32_t id = quests[i];
    if (id == 0) {
      // A separator at the very end is dropped: {3, 0, 5, 0} gives quest 3, a separator and quest
      // 5.
      if (i + 1 < quests.size()) AddFacilityLine(menu, 0, "----------------------------------", 0);
      continue;
    }
    const gamedata::dun_quest_row_t* row = gamedata::FindQuest(id);
    if (!row) {
      LogPrint("quest board: no quest %d; left out of the board", id);
      continue;
    }
    // A quest of level 5 with an offset of 10 is shown as Lv15.
    AddFacilityLine(menu, 0, QuestLine(row->level + levelOffset, QuestName(*row).c_str()).c_str(), id);
    any = true;
  }
  // Separators may already have been added even though no quest was, so the menu is emptied before
  // the notice line goes in.
  if (!any && menu) {
    menu->ClearItems();
    AddEmptyLine(menu, Sjis("クエストがありません"));
  }
  AddQuitLine(menu);
  w->CreateBalloon(2, 4, 24, 16);
  ActivateWithHelp(menu);
  return w;
}

CMenuWindow* OpenQuestConfirm(CMenuWindow* board, std::int32_t x, std::int32_t y, std::int32_t quest) {
  CMenuWindow* w = NewFacilityWindow(board);
  w->param = quest;
  MenuWindowLayout l;
  l.caption = Sjis("このクエストを受けますか？");
  l.x = x, l.y = y, l.width = 13, l.height = 2;
  l.handler = &ConfirmHandler;
  l.shiftX = -0.5f, l.shiftY = 0.5f;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  AddYesNo(menu);
  return w;
}
