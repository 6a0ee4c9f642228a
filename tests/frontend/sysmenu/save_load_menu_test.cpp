// The save and load menus over a set of saves: pages, tabs and tags, the newest save's page,
// the modes of the copy, move and delete tools, the questions they ask and what they do to
// the slots, a move that fails midway, the Delete key, and dragging onto the bin.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/text_literal.h"
#include "frontend/sysmenu/messagebox.h"
#include "frontend/sysmenu/save_load_menu.h"
#include "menu2/widgets.h"
#include "platform/dialogs/message_box.h"
#include "scenario/save/game_save.h"
#include "scenario/save/slot_files.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/slot_menu_text.h"
#include "frontend/save_point_fixture.h"
#include "scenario/scenario_fixture.h"
#include "scenario/script_state.h"

namespace {

using Menu = std::shared_ptr<save_load_menu_t>;

class SaveLoadMenuTest : public SavePointTest {
 protected:
  void SetUp() override {
    SavePointTest::SetUp();
    Put("bmp/bin.png", ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/content/bmp/bin.png"));
    SetSystemFlagValue(kSystemFlagLoadAllowed, true);
  }
  void TearDown() override {
    save::SetSlotFileFault(nullptr);
    SavePointTest::TearDown();
  }

  // Saves the current game as `title` into `slot`, written `age` seconds ago.
  void Occupy(int slot, const char* title, int age = 100) {
    save::PushGameData(title, nullptr, false);
    ASSERT_EQ(save::SaveGameData(save::kSaveSlotCommandBase + slot, false, true), 0);
    save::PushGameData("current game", nullptr, false);
    std::filesystem::last_write_time(DiskPath(slot),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  std::string DiskPath(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "save%03d.dat", slot + 1);
    return folder_.File("home") + "/PellumorWorks/Vostrel/save/" + name;
  }
  static std::string Title(int slot) {
    const save::SaveSlotEntry& e = save::SaveSlots().Entry(slot);
    return e.used ? e.header.title : "";
  }

  static Menu Open(bool save) {
    Menu menu = save ? make_save_menu(true, false) : make_load_menu(true, false);
    PushToplevelMenu(menu);
    return menu;
  }
  static bool OnStack(const Menu& menu) {
    for (const auto& m : ToplevelMenus())
      if (m == menu) return true;
    return false;
  }
  // The text lines of the newest box joined by "|", or "" without one.
  static std::string Box() {
    for (const auto& m : ToplevelMenus())
      if (auto* box = dynamic_cast<messagebox_t*>(m.get())) {
        std::string text;
        for (const menu2::CMenu2Item& c : *box->menu_widget->GetCurrentCells())
          if (c.value == 0) text += (text.empty() ? "" : "|") + c.caption;
        return text;
      }
    return "";
  }
  static void Answer(int result) {
    for (const auto& m : ToplevelMenus())
      if (auto box = std::dynamic_pointer_cast<messagebox_t>(m)) {
        box->finish(result);
        return;
      }
    FAIL() << "no box";
  }
  // Decides the slot's cell as the grid does: a cell that cannot be chosen passes no cell.
  static void Choose(save_load_menu_t& menu, int slot) {
    menu.switch_page(slot / 10);
    std::shared_ptr<menu2::CMenu2> grid = menu.current_grid();
    ASSERT_TRUE(grid);
    const menu2::GridT at{(slot % 10) / 5, slot % 5};
    const menu2::CMenu2Item* item = grid->GetCell(at);
    ASSERT_TRUE(item);
    menu.on_page_decided(slot / 10, *grid, true, (item->flags & menu2::kCellDecideNoCell) ? nullptr : &at);
  }
  static void Tool(save_load_menu_t& menu, int id) {
    const menu2::GridT at{0, id - 1};
    menu.on_tool_decided(*menu.tool_menu, true, &at);
  }
  static void Cancel(save_load_menu_t& menu) { menu.cancel(); }
  static const slot_cell_t& Cell(save_load_menu_t& menu, int slot) {
    menu.switch_page(slot / 10);
    return menu.cells.at(slot);
  }
  // One frame step of the menu with these keys held.
  static void Step(save_load_menu_t& menu, std::initializer_list<BYTE> keys) {
    std::fill(std::begin(g_diApp->keys), std::end(g_diApp->keys), 0);
    for (BYTE k : keys) g_diApp->keys[k] = 0x80;
    menu2::GetWidgets().CurrentGroup();  // the widget list sorted, as each frame's input pass leaves it
    menu.advance(*menu.menu_widget, 1.0 / 60);
  }
};

TEST_F(SaveLoadMenuTest, PagesTabsTagsAndTheNewestSavesPage) {
  Occupy(0, "quick", 1);  // the quick slot is the newest, but does not count
  Occupy(23, "alpha", 10);
  Occupy(37, "beta", 10);  // as new as 23: the lower slot is the newest
  Occupy(41, "gamma", 50);
  Occupy(104, "auto", 5);
  std::filesystem::last_write_time(DiskPath(37), std::filesystem::last_write_time(DiskPath(23)));

  Menu save = Open(true);
  EXPECT_EQ(save->page_count, 10);
  EXPECT_EQ(save->menu_widget->ItemCount(), 10u);
  EXPECT_EQ(save->current_page, 2);
  EXPECT_EQ(save->newest_regular_slot, 23);
  EXPECT_EQ(save->newest_auto_slot, 104);
  EXPECT_EQ(Cell(*save, 23).tag, 5);
  EXPECT_EQ(Cell(*save, 37).tag, 1);
  EXPECT_EQ(Cell(*save, 0).tag, 4);
  EXPECT_EQ(Cell(*save, 23).lines[1].text, "alpha");
  EXPECT_EQ(Cell(*save, 24).lines[1].text, Sjis("データ無し"));
  EXPECT_EQ(Cell(*save, 23).lines[0].text, "024");
  // Column by column: the second column of page 4 starts with slot 45.
  save->switch_page(4);
  EXPECT_EQ(reinterpret_cast<const slot_cell_t*>(save->current_grid()->GetCell({1, 0})->value)->slot, 45);
  EXPECT_FALSE(save->show_page(10));  // no automatic page here
  // Every regular slot can be saved into.
  EXPECT_TRUE(Cell(*save, 24).choosable);
  EXPECT_TRUE(Cell(*save, 23).choosable);
  CloseAllToplevelMenus();

  Menu load = Open(false);
  EXPECT_EQ(load->page_count, 11);
  EXPECT_EQ(load->menu_widget->ItemCount(), 11u);
  EXPECT_TRUE(Cell(*load, 23).choosable);
  EXPECT_FALSE(Cell(*load, 24).choosable);  // an empty regular slot is refused
  EXPECT_TRUE(Cell(*load, 104).choosable);
  EXPECT_TRUE(Cell(*load, 105).choosable);  // automatic slots are loaded without a question
  EXPECT_EQ(Cell(*load, 104).tag, 5);
}

TEST_F(SaveLoadMenuTest, NoSavesOpensOnTheFirstPageAndKeysHeldAtOpeningWaitForARelease) {
  g_diApp->keys[DIK_1 + 4] = 0x80;  // "5" is held as the menu opens
  Menu load = Open(false);
  EXPECT_EQ(load->current_page, 0);
  Step(*load, {DIK_1 + 4});
  EXPECT_EQ(load->current_page, 0);
  Step(*load, {});
  Step(*load, {DIK_1 + 4});
  EXPECT_EQ(load->current_page, 4);
  Step(*load, {DIK_MINUS});
  EXPECT_EQ(load->current_page, 10);
  Step(*load, {DIK_0});
  EXPECT_EQ(load->current_page, 9);
  CloseAllToplevelMenus();

  Menu save = Open(true);
  Step(*save, {});
  Step(*save, {DIK_MINUS});  // the save menu has no automatic page
  EXPECT_EQ(save->current_page, 0);
}

TEST_F(SaveLoadMenuTest, ModeTransitions) {
  Occupy(23, "alpha");
  struct Step {
    char action;  // 't' tool, 'c' choose slot, 'x' cancel, 's' the switch menu's own cell
    int value;
    int mode, source;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool closes = false;  // the last cancel closes the menu
  };
  const Case cases[] = {
      {"copy: source, then the tool again starts over, then off",
       {{'t', 1, 1, -1}, {'c', 23, 4, 23}, {'t', 1, 1, -1}, {'t', 1, 0, -1}}},
      {"move dropped on itself ends the move", {{'t', 2, 2, -1}, {'c', 23, 5, 23}, {'c', 23, 0, -1}}},
      {"copy chosen on itself ends the copy", {{'t', 1, 1, -1}, {'c', 23, 4, 23}, {'c', 23, 0, -1}}},
      {"an empty source is refused", {{'t', 1, 1, -1}, {'c', 24, 1, -1}}},
      {"cancel steps back: destination, source, normal, closed",
       {{'t', 1, 1, -1}, {'c', 23, 4, 23}, {'x', 0, 1, -1}, {'x', 0, 0, -1}, {'x', 0, 0, -1}},
       true},
      {"cancel in a move destination goes back to the move source", {{'t', 2, 2, -1}, {'c', 23, 5, 23}, {'x', 0, 2, -1}}},
      {"delete, then cancel", {{'t', 3, 3, -1}, {'x', 0, 0, -1}}},
      {"another tool replaces the mode", {{'t', 3, 3, -1}, {'t', 2, 2, -1}}},
      {"the own switch cell ends a mode", {{'t', 1, 1, -1}, {'c', 23, 4, 23}, {'s', 0, 0, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseAllToplevelMenus();
    Menu menu = Open(true);
    ASSERT_TRUE(menu->switch_menu);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(i);
      switch (s.action) {
        case 't': Tool(*menu, s.value); break;
        case 'c': Choose(*menu, s.value); break;
        case 'x': Cancel(*menu); break;
        case 's': {
          const menu2::GridT own{0, 0};  // "セーブ" in the save menu
          menu->on_switch_decided(*menu->switch_menu, true, &own);
          break;
        }
      }
      EXPECT_EQ(menu->mode, s.mode);
      EXPECT_EQ(menu->source_slot, s.source);
    }
    EXPECT_EQ(OnStack(menu), !c.closes);
    EXPECT_EQ(Box(), "");
  }
}

TEST_F(SaveLoadMenuTest, CopyAsksOnlyOverASaveMoveExchangesAndDeleteAsks) {
  Occupy(23, "alpha");
  Occupy(37, "beta");
  Occupy(40, "gamma");
  Menu menu = Open(false);

  // Copy onto an empty slot: no question.
  Tool(*menu, 1);
  Choose(*menu, 23);
  Choose(*menu, 5);
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(Title(5), "alpha");
  EXPECT_EQ(menu->mode, 1);
  EXPECT_TRUE(Cell(*menu, 5).has_save);  // the view was read again

  // Copy onto a save asks with both labels; no keeps it, yes overwrites.
  Choose(*menu, 23);
  Choose(*menu, 37);
  EXPECT_EQ(Box(), Sjis("024『alpha』を|038『beta』に|上書きコピーします。よろしいですか？"));
  EXPECT_EQ(menu->pending_target, 37);
  Answer(IDNO);
  EXPECT_EQ(Title(37), "beta");
  EXPECT_EQ(menu->pending_target, -1);
  Choose(*menu, 37);  // still choosing the destination
  Answer(IDYES);
  EXPECT_EQ(Title(37), "alpha");
  EXPECT_EQ(menu->mode, 1);

  // A move onto a save exchanges the two without a question; onto an empty slot it moves.
  Tool(*menu, 2);
  Choose(*menu, 40);
  Choose(*menu, 23);
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(Title(23), "gamma");
  EXPECT_EQ(Title(40), "alpha");
  EXPECT_EQ(menu->mode, 2);
  Choose(*menu, 23);
  Choose(*menu, 50);
  EXPECT_EQ(Title(50), "gamma");
  EXPECT_EQ(Title(23), "");
  EXPECT_FALSE(std::filesystem::exists(DiskPath(23)));

  // Delete asks; no keeps the save, yes removes it and stays in the delete mode.
  Tool(*menu, 3);
  Choose(*menu, 50);
  EXPECT_EQ(Box(), Sjis("051『gamma』を|削除します。よろしいですか？"));
  Answer(IDNO);
  EXPECT_EQ(Title(50), "gamma");
  EXPECT_EQ(menu->mode, 3);
  Choose(*menu, 50);
  Answer(IDYES);
  EXPECT_EQ(Title(50), "");
  EXPECT_FALSE(std::filesystem::exists(DiskPath(50)));
  EXPECT_EQ(menu->mode, 3);
  Choose(*menu, 50);  // nothing left to delete
  EXPECT_EQ(Box(), "");

  // An automatic save can be copied from, never moved or deleted.
  Occupy(102, "auto");
  save::SaveSlots().ReadSlotHeaders(true);
  Tool(*menu, 1);  // the copy tool re-reads the view
  Tool(*menu, 1);
  Tool(*menu, 1);
  EXPECT_TRUE(Cell(*menu, 102).choosable);
  Choose(*menu, 102);
  Choose(*menu, 60);
  EXPECT_EQ(Title(60), "auto");
  Tool(*menu, 2);
  EXPECT_FALSE(Cell(*menu, 102).choosable);
  Tool(*menu, 3);
  EXPECT_FALSE(Cell(*menu, 102).choosable);
}

TEST_F(SaveLoadMenuTest, AMoveWhoseSecondFileStepFailsLeavesBothSlotsAsTheyWere) {
  Occupy(23, "alpha");
  Occupy(40, "gamma");
  const std::string a = ScratchFolder::Read(DiskPath(23)), b = ScratchFolder::Read(DiskPath(40));
  Menu menu = Open(true);
  Tool(*menu, 2);
  Choose(*menu, 23);
  int step = 0;
  save::SetSlotFileFault([&](const std::string&) { return step++ == 1; });
  Choose(*menu, 40);
  save::SetSlotFileFault(nullptr);
  EXPECT_GT(step, 1);
  EXPECT_EQ(ScratchFolder::Read(DiskPath(23)), a);
  EXPECT_EQ(ScratchFolder::Read(DiskPath(40)), b);
  EXPECT_EQ(Title(23), "alpha");
  EXPECT_EQ(Title(40), "gamma");
  // Back to choosing the destination for the same source.
  EXPECT_EQ(menu->mode, 5);
  EXPECT_EQ(menu->source_slot, 23);
  // The files as they stand on disk say the same.
  save::SaveSlots().ReadSlotHeaders(true);
  EXPECT_EQ(Title(23), "alpha");
  EXPECT_EQ(Title(40), "gamma");
}

TEST_F(SaveLoadMenuTest, TheDeleteKeyAsksForTheSlotUnderTheCursor) {
  Occupy(23, "alpha");
  Menu menu = Open(true);
  std::shared_ptr<menu2::CMenu2> grid = menu->current_grid();
  grid->BringToFront();
  grid->SetCursor({0, 3}, false);
  Step(*menu, {});
  Step(*menu, {DIK_DELETE});
  EXPECT_EQ(Box(), Sjis("024『alpha』を|削除します。よろしいですか？"));
  Answer(IDYES);
  EXPECT_EQ(Title(23), "");
  EXPECT_EQ(menu->mode, 0);  // back to the mode the key was pressed in
  // On an empty slot the key is refused.
  Step(*menu, {});
  Step(*menu, {DIK_DELETE});
  EXPECT_EQ(Box(), "");
}

TEST_F(SaveLoadMenuTest, DroppingOnTheBinDeletesARegularSaveRefusesAnAutomaticOneAndOnItselfEndsTheMove) {
  Occupy(23, "alpha");
  Occupy(104, "auto");
  Menu menu = Open(false);
  ASSERT_TRUE(menu->bin_picture);
  ASSERT_LT(menu->bin_rect[0], menu->bin_rect[2]);
  const POINT bin{(menu->bin_rect[0] + menu->bin_rect[2]) / 2, (menu->bin_rect[1] + menu->bin_rect[3]) / 2};
  // A drag under way: released over the bin.
  auto drop = [&](int slot) {
    menu->switch_page(slot / 10);
    menu->drag_slot = slot;
    menu->drag_mode = 5;
    menu->mode_before_drag = 0;
    menu->set_mode(5, false, slot);
    pointer_.at = bin;
    g_diApp->mouse.buttons[0] = 0;
    menu->step_drag();
  };
  drop(104);
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(Title(104), "auto");
  EXPECT_EQ(menu->mode, 0);
  EXPECT_EQ(menu->drag_slot, -1);
  // Dropped on its own cell: the move ends in the normal mode, whatever the mode before.
  menu->set_mode(2, false, -1);
  menu->switch_page(2);
  std::shared_ptr<menu2::CMenu2> grid = menu->current_grid();
  grid->SetCursor({0, 3}, false);
  grid->BringToFront();
  menu2::GetWidgets().CurrentGroup();
  menu->drag_slot = 23;
  menu->drag_mode = 5;
  menu->mode_before_drag = 2;
  menu->set_mode(5, false, 23);
  const RECT own = CursorCellRect(*menu->current_grid());
  pointer_.at = {(own.left + own.right) / 2, (own.top + own.bottom) / 2};
  menu->step_drag();
  EXPECT_EQ(menu->mode, 0);
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(Title(23), "alpha");
  drop(23);
  EXPECT_EQ(Box(), Sjis("024『alpha』を|削除します。よろしいですか？"));
  Answer(IDYES);
  EXPECT_EQ(Title(23), "");
  EXPECT_EQ(menu->mode, 0);
}

// The newest menu of a kind on the stack.
template <class Kind>
std::shared_ptr<Kind> Newest() {
  for (const auto& m : ToplevelMenus())
    if (auto k = std::dynamic_pointer_cast<Kind>(m)) return k;
  return nullptr;
}

TEST_F(SaveLoadMenuTest, SwitchingMenusKeepsThePageOrReturnsToTheLastRegularOne) {
  Menu load = Open(false);
  load->switch_page(6);
  load->switch_page(10);  // the automatic page
  const menu2::GridT cursor{1, 2};
  load->current_grid()->SetCursor(cursor, false);
  const menu2::GridT save_cell{0, 0};
  load->on_switch_decided(*load->switch_menu, true, &save_cell);
  EXPECT_FALSE(OnStack(load));
  auto save = Newest<save_menu_t>();
  ASSERT_TRUE(save);
  EXPECT_EQ(save->current_page, 6);  // the regular page seen last
  EXPECT_EQ(save->current_grid()->GetCursor(), cursor);
  save->switch_page(3);
  const menu2::GridT load_cell{0, 1};
  save->on_switch_decided(*save->switch_menu, true, &load_cell);
  auto again = Newest<load_menu_t>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->current_page, 3);
  // With saving forbidden the switch to the save menu is refused with a notice.
  SetSystemFlagValue(kSystemFlagSaveAllowed, false);
  again->on_switch_decided(*again->switch_menu, true, &save_cell);
  EXPECT_EQ(Box(), Sjis("セーブ禁止です。"));
  EXPECT_TRUE(OnStack(again));
}

TEST_F(SaveLoadMenuTest, ArrowsAndPageKeysStepThroughThePages) {
  Menu load = Open(false);
  std::shared_ptr<menu2::CMenu2> grid = load->current_grid();
  using menu2::Input_ID;
  struct Case {
    menu2::GridT from;
    int page;
    Input_ID id;
    bool repeat;
    int to_page;
    menu2::GridT to;  // the new page grid's cursor
  };
  const Case cases[] = {
      // left on the first column: the previous page, on its last column; wraps on a fresh press
      {{0, 2}, 4, menu2::Input_Left, false, 3, {1, 2}},
      {{0, 2}, 0, menu2::Input_Left, false, 10, {1, 2}},
      {{0, 2}, 0, menu2::Input_Left, true, 0, {0, 2}},
      // right on the last column: the next page, on its first column
      {{1, 4}, 10, menu2::Input_Right, false, 0, {0, 4}},
      // page keys and the wheel keep the cell; the wheel does not wrap
      {{1, 1}, 5, menu2::Input_PageDown, false, 6, {1, 1}},
      {{1, 1}, 10, menu2::Input_PageDown, false, 0, {1, 1}},
      {{1, 1}, 10, menu2::Input_WheelDown, false, 10, {1, 1}},
      {{1, 1}, 4, menu2::Input_End, false, 10, {1, 1}},
      {{1, 1}, 4, menu2::Input_Home, false, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " id " + std::to_string(c.id));
    load->switch_page(c.page, &c.from);
    std::shared_ptr<menu2::CMenu2> g = load->current_grid();
    EXPECT_EQ(load->filter_page_input(c.page, *g, c.id, c.repeat, true), static_cast<Input_ID>(-1));
    EXPECT_EQ(load->current_page, c.to_page);
    EXPECT_EQ(load->current_grid()->GetCursor(), c.to);
  }
  // Inside the grid the toolkit moves the cursor itself.
  load->switch_page(2);
  const menu2::GridT middle{0, 2};
  load->current_grid()->SetCursor(middle, false);
  EXPECT_EQ(load->filter_page_input(2, *load->current_grid(), menu2::Input_Down, false, true), menu2::Input_None);
}

TEST(SaveLoadMenuText, LabelsAreCutAtWholeCharacters) {
  // "ab" then three double-byte characters (CP932 lead bytes 0x82 and 0xE0).
  const std::string label = std::string("ab") + "\x82\xA0" + "\xE0\x40" + "\x82\xA2";
  auto upTo = [](std::size_t n) { return [n](const std::string& t) { return t.size() <= n; }; };
  EXPECT_EQ(CutToFit(label, upTo(8)), label);
  EXPECT_EQ(CutToFit(label, upTo(7)), std::string("ab") + "\x82\xA0" + "\xE0\x40");
  EXPECT_EQ(CutToFit(label, upTo(5)), std::string("ab") + "\x82\xA0");
  EXPECT_EQ(CutToFit(label, upTo(1)), "a");
  EXPECT_EQ(CutToFit(label, upTo(0)), "");
  // A lead byte at the very end (a cut file) counts as one character.
  EXPECT_EQ(CutToFit(std::string("ab\x82"), upTo(2)), "ab");
}

}  // namespace
