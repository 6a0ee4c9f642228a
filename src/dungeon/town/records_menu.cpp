/*
 * Shows two read-only lists: the titles earned, with a help balloon for the line under the cursor,
 * and four battle records. Each open function fills a child list window and names the handler that
 * then runs it. Both handlers leave through Close, which gives the input back to the parent if
 * that is still open.
 */
#include "dungeon/town/records_menu.h"

#include <algorithm>

#include "core/text_literal.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/town_input.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"
#include "gamedata/quest_state.h"

namespace {

// Wakes the parent first, because it is reached through window, and returns 1 so that handlers can
// pass the result straight on.
std::int32_t Close(CMenuWindow* window) {
  if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->UnmarkAndActivate();
  CloseMenuWindow(window);
  return 1;
}

}  // namespace

CMenuWindow* OpenTitlesWindow(CMenuWindow* parent, std::int32_t x) {
  const std::vector<std::int32_t>& earned = gamedata::QuestState().feats;
  const std::string caption = FormatText(Sjis("　%s　　　　　　　　　[ffffff]%3d個"), GetMenuLabel(48),
                                         static_cast<int>(earned.size()));
  CMenuWindow* w = OpenChildListWindow(parent, nullptr, caption.c_str(), x, 14, 17, &TitlesHandler);
  CSelectMenu* menu = w->CurrentMenu();
  std::int32_t lines = 0;
  for (std::int32_t id : earned) {
    const gamedata::dun_feat_row_t* row = gamedata::FindFeat(id);
    if (!row) continue;
    // The precision stops the read at the end of the name field, so a name that fills it without a
    // terminator is still printed correctly.
    AddMenuLine(menu, id, 0, FormatText(" %.*s", static_cast<int>(sizeof row->name), row->name).c_str());
    // Counts the lines really added; an earned id without a table row is skipped above and doesn't
    // count.
    ++lines;
  }
  FinishListWindow(w, lines, Sjis("なし"));
  return w;
}

std::int32_t TitlesHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen:
      if (!TownClickAllowed()) return 0;
      PlayTownSound("se001");
      return Close(window);
    case kEventCancel:
      PlayTownSound("se002");
      return Close(window);
    case kEventCursor: {
      const std::int32_t id = MenuLineId(menu, param);
      // Ids of 0 or less are not looked up, and the balloon then gets a null text.
      const gamedata::dun_feat_row_t* row = id > 0 ? gamedata::FindFeat(id) : nullptr;
      window->SetBalloonText(row ? gamedata::FormatFeatText(*row).c_str() : nullptr);
      return 0;
    }
    case kEventDestroy:
      LeaveToParent(window);
      return 0;
    default:
      return 0;
  }
}

std::string RecordLine(std::int32_t line, std::int32_t value) {
  struct Row {
    const char* format;
    std::int32_t cap;
  };
  static const Row rows[] = {
      {"戦闘勝利回数 …… %d回", 99999},
      {"連続ヒット数 …… %dHIT", 999},
      {"連続KILL数 ……… %dKILL", 999},
      {"最高ダメージ …… %d", 99999},
  };
  if (line < 0 || line > 3) return {};
  return FormatText(Sjis(rows[line].format), std::min(value, rows[line].cap));
}

CMenuWindow* OpenRecordsWindow(CMenuWindow* parent, std::int32_t x) {
  const std::string caption = FormatText(Sjis("　%s"), GetMenuLabel(49));
  CMenuWindow* w = OpenChildListWindow(parent, nullptr, caption.c_str(), x, 14, 4, &RecordsHandler);
  CSelectMenu* menu = w->CurrentMenu();
  // The order has to match the rows in RecordLine, since the index alone pairs a value with its
  // text and cap.
  const std::int32_t values[] = {gamedata::GetWinCount(), gamedata::GetMaxHitCount(), gamedata::GetMaxKillCount(),
                                 gamedata::GetMaxDamage()};
  for (std::int32_t i = 0; i < 4; ++i) AddMenuLine(menu, 0, 11, RecordLine(i, values[i]).c_str());
  if (menu) menu->Activate();
  return w;
}

std::int32_t RecordsHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen:
      if (param < 0 || !TownClickAllowed()) return 0;
      PlayTownSound("se001");
      return Close(window);
    case kEventCancel:
      if (!TownClickAllowed()) return 0;
      PlayTownSound("se002");
      return Close(window);
    case kEventFrame:
      // Sends the confirm press through the chosen event, so it meets the same checks as a click.
      return TownConfirmPressed() && menu ? menu->Notify(kEventChosen, menu->current) : 0;
    case kEventDestroy:
      LeaveToParent(window);
      return 0;
    default:
      return 0;
  }
}
