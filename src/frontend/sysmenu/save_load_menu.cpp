/*
 * Builds the save and load menus and shows their slots, ten to a page. The constructor works out
 * the pixel layout; build then loads fonts and pictures, makes the side menus and shows the first
 * page, and must run once a shared_ptr owns the object, because the widget callbacks take hold of
 * the menu through self(). show_page makes each page's grid on first use and moves current_page,
 * which the input filters and the tabs follow. A decided slot goes to an asynchronous save or
 * load, whose result closes the menu or leaves it open for another try.
 */
#include "frontend/sysmenu/save_load_menu.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/globals.h"
#include "core/log.h"
#include "core/text_literal.h"
#include "core/view.h"
#include "frontend/save_notify.h"
#include "frontend/sysmenu/system_menu_t.h"
#include "scenario/save_slots.h"
#include "scenario/system_flags.h"

namespace {

// The lit colour marks the tab of the shown page and the menu's own entry in the switch menu. The
// other tabs and entries are white.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kSaveLoadMenuLit = 0xFF7FF4FFu;
constexpr std::uint32_t kCentred = 0x10000;

// Rounds halves up, also below zero: 22.5 gives 23 and -2.5 gives -2.
float R(double v) { return static_cast<float>(std::floor(v + 0.5)); }

const char* const kTabCaptions[10] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "１０"};

}  // namespace

// Size and version are set after the clearing, which would wipe them.
void InitSaveHeader(SaveSlotHeader& header) {
  header = SaveSlotHeader{};
  header.header.size = save::kSaveHeaderSize;
  header.header.version = save::kSaveVersion;
}

// The title may fill its array without a terminator, so the length stops at the array's end.
std::string SlotLabel(const SaveSlotHeader& header) {
  const char* title = header.header.title;
  return std::string(title, strnlen(title, sizeof header.header.title));
}

// The load menu has an eleventh page, index 10, for slots 100 to 109. Only layout and state are
// set here; build adds the panel, the side menus and the pages.
save_load_menu_t::save_load_menu_t(bool user_opened, bool carry_flag, int is_save, int first_page,
                                   int last_regular_page)
    : toplevel_menu_t(user_opened),
      is_save(is_save),
      is_save_flag(is_save != 0),
      carry_flag(carry_flag),
      page_count(is_save ? 10 : 11),
      first_page(first_page),
      last_regular_page(last_regular_page) {
  const ViewState& view = CurrentView();
  const double s = view.scale, ox = view.rect.left, oy = view.rect.top;
  layout_t& l = layout;
  l.scale = static_cast<float>(s);
  // Sizes are given for a 1024 by 576 view and scaled. At scale 1 a cell is 360 by 88, the grid
  // 720 by 440, and the panel 464 high with its 24-pixel tab row.
  l.cell_w = static_cast<int>(R(360 * s));
  l.cell_h = static_cast<int>(R(88 * s));
  l.tab_height = static_cast<int>(R(24 * s));
  l.label_reserve = static_cast<int>(R(60 * s));
  l.grid_w = 2 * l.cell_w;
  l.grid_h = 5 * l.cell_h;
  l.font_grid = l.font_line0 = static_cast<int>(R(15 * s));
  l.font_panel = static_cast<int>(R(16 * s));
  l.font_tools = l.font_prompt = static_cast<int>(R(20 * s));
  l.font_small = static_cast<int>(R(12 * s));
  l.text_offset1 = static_cast<int>(R(30 * s));
  l.text_offset2 = static_cast<int>(R(12 * s));
  l.panel_w = static_cast<float>(l.grid_w);
  l.panel_h = static_cast<float>(l.grid_h + l.tab_height);
  // At scale 1 with the view at the origin, x is 304 * 0.67 = 203.68, rounded to 204, and y is 112
  // * 0.5 + 12 = 68.
  l.panel_x = R(ox + s * (1024 - l.grid_w / s) * 0.67);
  l.panel_y = R(oy + s * (576 - l.panel_h / s) * 0.5 + 12 * s);
  const float X = l.panel_x, Y = l.panel_y;
  l.tab_left = X + static_cast<float>(l.label_reserve);
  l.tab_top = static_cast<float>(Y - 4 * s);
  l.tab_w = static_cast<float>(l.grid_w - l.label_reserve);
  l.tab_h = static_cast<float>(l.tab_height);
  // At scale 1 the strip is 660 wide, so a tab gets 66 with 10 pages and 60 with 11.
  l.tab_size = static_cast<int>(l.tab_w / static_cast<float>(page_count));
  l.grid_x = X;
  l.grid_y = R(Y + l.tab_height);
  // Both columns of texts are measured by the longest caption's byte length (6).
  l.switch_x = R(X - R(20 * s) * 6 + (s - 1) * 48);
  l.switch_y = Y;
  l.switch_row = static_cast<float>(R(20 * s) * 1.2);
  l.tool_x = l.switch_x;
  // Leaves room for three tool rows above the panel's lower edge: at scale 1 they take 72 pixels,
  // so they start at 68 + 464 - 72 = 460.
  l.tool_y = static_cast<float>(Y + l.panel_h - std::trunc(R(20 * s) * 3 * 1.2 + 0.5));
  l.bin_x = std::trunc(X + l.grid_w + 16.0f);
  l.bin_y = static_cast<float>(std::trunc(Y + l.panel_h - (s - 1) * 32));
  // Not yet final: build and make_panel move it left once the title picture is loaded.
  l.title_x = static_cast<float>(ox + (X - ox) * 0.45);
  l.title_y = R(oy + 16 * s);
  l.prompt_centre = static_cast<float>(0.55 * g_presentParams.BackBufferWidth);
  l.prompt_top = static_cast<float>(Y - R(20 * s) - ((s - 1) * 0.5 + 1) * 36);
  // At scale 1 the picture is 75 high in a cell of 88, which leaves a margin of 6.5 above and
  // below.
  l.thumb_h = static_cast<int>(0.85 * l.cell_h + 0.5);
  l.thumb_w = static_cast<int>(thumb_aspect * 0.85 * l.cell_h + 0.5);
  l.thumb_margin = static_cast<float>(l.cell_h - l.thumb_h) / 2.0f;

  // Only a menu the user opened can switch, and only while the other kind is allowed. It decides
  // whether the switch menu takes input at all.
  can_switch = user_opened && GetSystemFlag(is_save ? kSystemFlagLoadAllowed : kSystemFlagSaveAllowed);
  // The entries start as null, and show_page fills each one when its page is first shown.
  pages.resize(static_cast<std::size_t>(page_count));
}

save_load_menu_t::~save_load_menu_t() {
  // The widgets go before the pictures and fonts their callbacks draw with.
  pages.clear();
  panel.reset();
  switch_menu.reset();
  tool_menu.reset();
  menu_widget.reset();
  // Grid items carry slot_cell_t addresses (see cell_at), so the cells must outlive the grids.
  cells.clear();
}

// Null before a shared_ptr owns the menu and once its last owner is gone. The input callbacks hold
// the result while they run, so a handler that closes the menu does not destroy the object under
// itself.
std::shared_ptr<save_load_menu_t> save_load_menu_t::self() {
  return std::static_pointer_cast<save_load_menu_t>(weak_from_this().lock());
}

// The header is overwritten in either case: a slot out of range gets a blank one and false.
// Otherwise the result says whether the slot is in use.
bool save_load_menu_t::read_cached_header(int slot, SaveSlotHeader& header) const {
  if (slot < 0 || slot >= save::kSlotCount) {
    InitSaveHeader(header);
    return false;
  }
  header = save::SaveSlots().Entry(slot);
  return header.used;
}

// The order matters: headers are read before the pages that show them, and pictures are loaded
// before the menus whose places depend on their size.
void save_load_menu_t::build(const menu2::GridT* cursor) {
  // Treats every watched key as already down, so the key press that opened the menu cannot also
  // turn a page or delete.
  key_latch.fill(true);
  save::SaveSlots().ReadSlotHeaders(true);
  UpdateSaveSlotMenu(nullptr);  // the quick-save mark too
  const layout_t& l = layout;
  line_fonts[0] = menu2::GetFont(l.font_line0, 0, false, 0);
  line_fonts[1] = menu2::GetFont(l.font_small, 1, false, 0);
  line_fonts[2] = menu2::GetFont(l.font_grid, 1, false, 0);
  line_fonts[3] = menu2::GetFont(l.font_small, 0, false, 0);
  line_fonts[4] = menu2::GetFont(l.font_grid, 1, false, 0);
  prompt_font = menu2::GetFont(l.font_prompt, 1, false, 0);

  const char* title = is_save ? "save" : "load";
  menu2::PrefetchTextures({"new", "quick", title, "bin"});
  new_picture = menu2::LoadTexture("new");
  quick_picture = menu2::LoadTexture("quick");
  title_picture = menu2::LoadTexture(title);
  bin_picture = menu2::LoadTexture("bin");
  const float s = l.scale;
  // Moves the title left by 0.425 of its scaled width: a picture 400 wide at scale 1 moves by 170.
  if (title_picture) layout.title_x -= 0.425f * static_cast<float>(title_picture->sourceWidth) * s;
  if (bin_picture) {
    // The rectangle is left, top, right, bottom. At scale 1, with bin_x 940, bin_y 532 and a
    // picture of 64 by 64, it is 972, 500, 1036, 564.
    const float w = static_cast<float>(bin_picture->sourceWidth), h = static_cast<float>(bin_picture->sourceHeight);
    bin_rect[0] = static_cast<int>(l.bin_x + w * s / 2);
    bin_rect[1] = static_cast<int>(l.bin_y - h * s / 2);
    bin_rect[2] = static_cast<int>(static_cast<float>(bin_rect[0]) + w * s);
    bin_rect[3] = static_cast<int>(static_cast<float>(bin_rect[1]) + h * s);
  }
  make_panel();
  make_switch_menu();
  make_tool_menu();
  set_up_tab_strip();
  // The switch menu may be null, hence the test. Pointer requests are dropped here because the
  // code below chooses which widget gets the pointer.
  for (menu2::CMenu2* m : {menu_widget.get(), panel.get(), switch_menu.get(), tool_menu.get()})
    if (m) m->CancelPointerPlacement();
  menu_widget->BringToFront();

  const bool given = first_page >= 0 && first_page < 11;
  int page = given ? first_page : find_newest_slots();
  // The page is already known, but the call is still needed: it sets the newest slots that
  // show_page marks, so it must come before it.
  if (given) find_newest_slots();
  // A page 10 given to the save menu becomes 9, its last page.
  page = std::clamp(page, 0, page_count - 1);
  std::shared_ptr<menu2::CMenu2> grid = show_page(page);
  // With no page given, the focus goes to the grid of the newest save, and the strip's cursor
  // follows to its tab.
  if (!given && grid) {
    grid->RequestPointerPlacement();
    grid->BringToFront();
    menu_widget->SetCursor({page, 0}, false);
  }
  if (cursor && grid) grid->SetCursor(*cursor, false);
  prompt = prompt_text();
  // With a page given, as on a switch from the other menu, the focus goes to the switch menu, so
  // the user can switch straight back.
  if (given && switch_menu && can_switch) {
    switch_menu->BringToFront();
    switch_menu->CancelPointerPlacement();
  }
  LogPrint("%s menu: opened on page %d", is_save ? "save" : "load", page + 1);
}

// The panel is a backdrop without input: it draws the frame, the overlay and the page label. The
// label cell is label_reserve wide, so it ends where the tab strip begins.
void save_load_menu_t::make_panel() {
  const layout_t& l = layout;
  panel = menu2::CMenu2::CreateMenu({l.panel_x, l.panel_y}, {l.panel_w, l.panel_h}, nullptr);
  panel->frame = make_frame_appearance();
  panel->PostDraw = [this](const menu2::CMenu2& m) { draw_overlay(m); };
  panel->SetEnabled(false);
  panel->showScrollBars = panel->showArrows = panel->showCursor = false;
  SetMenuFontSize(*panel, l.font_panel);
  panel->AddCell(MakeCell(0x1A, Sjis("ページ"), kSaveLoadMenuLit, 0, ""));
  panel->SetCellSize(static_cast<float>(l.label_reserve), static_cast<float>(l.tab_height));
  // The title stands left of the panel, less half of the frame's own margin.
  if (title_picture) {
    const menu2::SDrawContext at(l.panel_x, l.panel_y);
    // The content and outer rectangles differ by the frame's margin, so a left margin of 16 moves
    // the title by 8.
    const menu2::SRectF content = panel->frame->GetContentRect(at);
    const menu2::SRectF outer = panel->frame->GetOuterRect(at);
    layout.title_x = R(layout.title_x - (content.left - outer.left) / 2);
  }
}

// Has three outcomes: a working menu if switching is possible, no menu if the title picture
// already names the screen, or else a disabled label with the name. Users of switch_menu must
// therefore test both the pointer and can_switch.
void save_load_menu_t::make_switch_menu() {
  const layout_t& l = layout;
  const float s = l.scale;
  // Puts the menu below the title picture: at scale 1, with title_y 16 and a picture 100 high, it
  // starts at 16 + 100 + 32 = 148.
  if (title_picture)
    layout.switch_y = static_cast<float>(l.title_y + static_cast<float>(title_picture->sourceHeight) +
                                         ((s - 1) * 2.5 + 1) * 32);
  if (can_switch) {
    switch_menu = menu2::CMenu2::CreateMenu(
        {l.switch_x, layout.switch_y}, {FLT_MIN, FLT_MIN},
        [this](menu2::CMenu2& m, bool decided, const menu2::GridT* cell) {
          auto keep = self();
          if (keep) on_switch_decided(m, decided, cell);
        });
    switch_menu->ItemDraw = [this](const menu2::CMenu2& m, const menu2::SDrawParam& p) { draw_switch_item(m, p); };
    switch_menu->InputFilter = [this](menu2::CMenu2& m, menu2::Input_ID id, bool repeat, bool no_mouse) {
      auto keep = self();
      return keep ? filter_switch_input(m, id, repeat, no_mouse) : menu2::Input_None;
    };
    SetMenuFontSize(*switch_menu, l.font_tools);
    // The values 1 and 0 are what on_switch_decided compares with is_save, so keep them in step.
    switch_menu->AddCell(MakeCell(kCentred, Sjis("セーブ"), is_save ? kSaveLoadMenuLit : kWhite, 1, ""));
    switch_menu->AddCell(MakeCell(kCentred, Sjis("ロード"), is_save ? kWhite : kSaveLoadMenuLit, 0, ""));
    // The cursor starts on the other menu's entry: row 1 (load) in the save menu, row 0 (save) in
    // the load menu.
    switch_menu->SetCursor({0, is_save ? 1 : 0}, false);
    return;
  }
  if (title_picture) return;
  switch_menu = menu2::CMenu2::CreateMenu({l.switch_x, l.panel_y}, {FLT_MIN, static_cast<float>(R(20 * s))}, nullptr);
  switch_menu->SetEnabled(false);
  switch_menu->showCursor = false;
  SetMenuFontSize(*switch_menu, l.font_tools);
  switch_menu->AddCell(MakeCell(0x1001A, Sjis(is_save ? "セーブ" : "ロード"), kSaveLoadMenuLit, 0, ""));
}

// Made for both kinds of menu, whatever can_switch says. The values 1, 2 and 3 tell copy, move and
// delete apart.
void save_load_menu_t::make_tool_menu() {
  const layout_t& l = layout;
  tool_menu = menu2::CMenu2::CreateMenu({l.tool_x, l.tool_y}, {FLT_MIN, FLT_MIN},
                                        [this](menu2::CMenu2& m, bool decided, const menu2::GridT* cell) {
                                          auto keep = self();
                                          if (keep) on_tool_decided(m, decided, cell);
                                        });
  tool_menu->ItemDraw = [this](const menu2::CMenu2& m, const menu2::SDrawParam& p) { draw_tool_item(m, p); };
  tool_menu->InputFilter = [this](menu2::CMenu2& m, menu2::Input_ID id, bool repeat, bool no_mouse) {
    auto keep = self();
    return keep ? filter_tool_input(m, id, repeat, no_mouse) : menu2::Input_None;
  };
  SetMenuFontSize(*tool_menu, l.font_tools);
  tool_menu->AddCell(MakeCell(kCentred, Sjis("コピー"), kWhite, 1, ""));
  tool_menu->AddCell(MakeCell(kCentred, Sjis("移動"), kWhite, 2, ""));
  tool_menu->AddCell(MakeCell(kCentred, Sjis("削除"), kWhite, 3, ""));
}

// Sets up the menu_widget that already exists instead of making a new one. Its OnAdvance is also
// what drives the watched keys and the drag, through advance.
void save_load_menu_t::set_up_tab_strip() {
  const layout_t& l = layout;
  menu2::CMenu2& strip = *menu_widget;
  strip.OnCursorMove = [this](menu2::CMenu2& m, const menu2::GridT& cell) {
    auto keep = self();
    if (keep) on_tab_cursor_moved(m, cell);
  };
  strip.OnAdvance = [this](menu2::CMenu2& m, double step) {
    auto keep = self();
    if (keep) advance(m, step);
  };
  strip.ItemDraw = [this](const menu2::CMenu2& m, const menu2::SDrawParam& p) { draw_tab_item(m, p); };
  strip.InputFilter = [this](menu2::CMenu2& m, menu2::Input_ID id, bool repeat, bool no_mouse) {
    auto keep = self();
    return keep ? filter_tab_input(m, id, repeat, no_mouse) : menu2::Input_None;
  };
  strip.x = l.tab_left;
  strip.y = l.tab_top;
  // x and y are written directly, so the position must be marked as changed by hand.
  strip.dirty |= menu2::kDirtyPosition;
  strip.SetSize(l.tab_w, l.tab_h);
  strip.showFrame = strip.showScrollBars = strip.showArrows = false;
  strip.SetItemCount(static_cast<unsigned>(page_count));
  strip.SetCellSize(static_cast<float>(l.tab_size), l.tab_h);
  SetMenuFontSize(strip, l.font_panel);
  for (int i = 0; i < page_count; ++i) {
    // Each page becomes one item with a single cell, so a cell's column is its page number and its
    // row is 0. on_select and show_page rely on this.
    menu2::CMenu2::SCurrentGuard guard(strip);
    strip.SetCurrentItem(i);
    const char* caption = i < 10 ? Sjis(kTabCaptions[i]) : "AUTO";
    // The length is in bytes: a full-width digit takes two in Shift-JIS, so the caption for 10
    // counts as four and is still centred.
    strip.AddCell(MakeCell(std::strlen(caption) < 5 ? kCentred : 0x20000, caption, kWhite,
                           static_cast<std::uintptr_t>(i), ""));
  }
}

// Marks the newest regular and the newest auto slot, but only the regular one picks the page: slot
// 37 gives page 3, and no save gives page 0. Slot 0 is left out of the search and gets its own tag
// in show_page.
int save_load_menu_t::find_newest_slots() {
  newest_regular_slot = newest_auto_slot = -1;
  auto newest = [this](int first, int last) {
    int best = -1;
    std::int64_t best_time = 0;
    for (int slot = first; slot <= last; ++slot) {
      SaveSlotHeader h;
      InitSaveHeader(h);
      if (!read_slot_header(slot, h)) continue;
      // A later slot takes the mark only when its time is strictly later.
      if (best < 0 || h.fileTime > best_time) {
        best = slot;
        best_time = h.fileTime;
      }
    }
    return best;
  };
  newest_regular_slot = newest(1, 99);
  newest_auto_slot = newest(100, 109);
  return newest_regular_slot < 0 ? 0 : newest_regular_slot / 10;
}

// Null before the first page is shown, so callers must test the result or pass it to focus, which
// accepts null.
std::shared_ptr<menu2::CMenu2> save_load_menu_t::current_grid() const {
  if (current_page < 0 || current_page >= page_count) return nullptr;
  return pages[static_cast<std::size_t>(current_page)];
}

// Returns null for a page out of range and changes nothing then. Pages made earlier are kept
// hidden and come back with their cells as they were; rebuild_view is the way to make them afresh.
std::shared_ptr<menu2::CMenu2> save_load_menu_t::show_page(int p) {
  if (p < 0 || p >= page_count) return nullptr;
  if (p == current_page) return pages[static_cast<std::size_t>(p)];
  if (std::shared_ptr<menu2::CMenu2> old = current_grid()) {
    old->visible = false;
    old->SetEnabled(false);
    if (menu2::CMenu2Item* tab = menu_widget->GetCell({current_page, 0})) set_cell_colour(*tab, kWhite);
  }
  current_page = p;
  // Page 10 is not recorded, so a switch from it to the save menu can return to the last regular
  // page.
  if (p < 10) last_regular_page = p;
  std::shared_ptr<menu2::CMenu2>& grid = pages[static_cast<std::size_t>(p)];
  if (!grid) {
    const layout_t& l = layout;
    // The callback holds its own copy of p, so each grid keeps reporting its own page whatever
    // current_page becomes.
    grid = menu2::CMenu2::CreateMenu(
        {l.grid_x, l.grid_y}, {static_cast<float>(l.grid_w), static_cast<float>(l.grid_h)},
        [this, p](menu2::CMenu2& m, bool decided, const menu2::GridT* cell) {
          auto keep = self();
          if (keep) on_page_decided(p, m, decided, cell);
        });
    grid->JoinGroupOf(menu_widget.get());
    // Only the first page of a menu opened afresh takes the pointer (build asks for it).
    grid->CancelPointerPlacement();
    grid->PostDraw = [this](const menu2::CMenu2& m) { draw_drag_ghost(m); };
    grid->ItemDraw = [this](const menu2::CMenu2& m, const menu2::SDrawParam& param) { draw_slot_item(m, param); };
    grid->InputFilter = [this, p](menu2::CMenu2& m, menu2::Input_ID id, bool repeat, bool no_mouse) {
      auto keep = self();
      return keep ? filter_page_input(p, m, id, repeat, no_mouse) : menu2::Input_None;
    };
    grid->SetItemCount(2);
    grid->SetCellSize(static_cast<float>(l.cell_w), static_cast<float>(l.cell_h));
    SetMenuFontSize(*grid, l.font_grid);
    if (grid->frame) grid->frame->SetAlpha(1.0f);
    // The panel behind draws the frame and the grid lines.
    grid->showFrame = grid->showScrollBars = grid->showArrows = false;
    for (int c = 0; c < columns; ++c) {
      menu2::CMenu2::SCurrentGuard guard(*grid);
      grid->SetCurrentItem(c);
      for (int r = 0; r < rows; ++r) {
        // Slots run down each column first. With five rows, page 3, column 1, row 2 is 30 + 5 + 2
        // = 37.
        const int n = p * 10 + c * rows + r;
        // Slot 0 takes tag 4 and the newest regular and auto slots take 5. The tag is fixed when
        // the cell is made, so the newest slots must be known by then.
        const int tag = n == 0 ? 4 : n == newest_regular_slot || n == newest_auto_slot ? 5 : 1;
        make_slot_cell(cells[n], *grid, n, tag);
      }
    }
    touch_all_cells(*grid);
  }
  if (!grid->enabled) grid->SetEnabled(true);
  grid->visible = true;
  menu_widget->SetCurrentItem(p);
  if (menu2::CMenu2Item* tab = menu_widget->GetCell({p, 0})) set_cell_colour(*tab, kSaveLoadMenuLit);
  return grid;
}

// The cursor is read before show_page moves current_page. The new page takes over the old cell
// position unless the caller gives another.
void save_load_menu_t::switch_page(int page, const menu2::GridT* cursor) {
  menu2::GridT at{0, 0};
  if (std::shared_ptr<menu2::CMenu2> old = current_grid()) at = old->GetCursor();
  if (cursor) at = *cursor;
  if (std::shared_ptr<menu2::CMenu2> grid = show_page(page)) grid->SetCursor(at, false);
}

// Throws away all grids and shows the current page again, so its cells are made from the present
// slot data. Cursor and front position are kept; the other pages are made again when next shown.
void save_load_menu_t::rebuild_view() {
  menu2::GridT at{0, 0};
  bool was_front = false;
  std::shared_ptr<menu2::CMenu2> old = current_grid();
  if (old) {
    old->UpdateLayout();
    at = old->GetCursor();
    was_front = old->IsGroupHead();
  }
  const int page = current_page < 0 ? 0 : current_page;
  // Without this, show_page would take the page as already shown and return its emptied entry.
  current_page = -1;
  for (auto& grid : pages) {
    if (grid) {
      // Hidden and disabled first, because reset only gives up this menu's share of the grid.
      grid->visible = false;
      grid->SetEnabled(false);
    }
    grid.reset();
  }
  std::shared_ptr<menu2::CMenu2> grid = show_page(page);
  if (!grid) return;
  grid->SetCursor(at, false);
  if (was_front) grid->BringToFront();
}

// A negative slot closes the menu without saving. On result 0 a menu the user opened closes the
// whole system menu, and another closes only itself.
void save_menu_t::on_slot_decided(int slot) {
  if (slot < 0) {
    close(false);
    return;
  }
  pending_target = slot;
  // A weak pointer lets the menu go away while the save runs; the callback then does nothing.
  std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
  SaveAndNotify(slot, 0, user_opened, 0, 0, false, [weak](int result) {
    std::shared_ptr<toplevel_menu_t> menu = weak.lock();
    if (!menu) return;
    if (result != 0) {
      // After a failure or a refusal the menu stays open, and the slot is no longer pending.
      static_cast<save_menu_t&>(*menu).pending_target = -1;
    } else if (menu->user_opened) {
      CloseSystemMenus(true);
    } else {
      menu->close(false);
    }
  });
}

// Works like the save side, except that a successful load closes all system menus whoever opened
// this one.
void load_menu_t::on_slot_decided(int slot) {
  if (slot < 0) {
    close(false);
    return;
  }
  pending_load = slot;
  std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
  LoadAndNotify(
      slot, 0, user_opened, 0, 0, false,
      [weak](int result) {
        std::shared_ptr<toplevel_menu_t> menu = weak.lock();
        if (!menu) return;
        if (result != 0)
          static_cast<load_menu_t&>(*menu).pending_load = -1;
        else
          CloseSystemMenus(true);
      },
      false);
}

namespace {
// build cannot be part of the constructor: self() gives null until make_shared has returned.
template <class Menu>
std::shared_ptr<save_load_menu_t> Make(bool user_opened, bool carry_flag, int first_page, int last_regular_page,
                                       const menu2::GridT* cursor) {
  auto menu = std::make_shared<Menu>(user_opened, carry_flag, first_page, last_regular_page);
  menu->build(cursor);
  return menu;
}
}  // namespace

// Page -1 makes build open on the page with the newest regular save.
std::shared_ptr<save_load_menu_t> make_save_menu(bool user_opened, bool carry_flag) {
  return Make<save_menu_t>(user_opened, carry_flag, -1, 0, nullptr);
}
// For opening on a known page and cell. The cursor is only read during the call, so it may point
// to a local.
std::shared_ptr<save_load_menu_t> make_save_menu(bool user_opened, bool carry_flag, int first_page,
                                                 int last_regular_page, const menu2::GridT* cursor) {
  return Make<save_menu_t>(user_opened, carry_flag, first_page, last_regular_page, cursor);
}
// Here too -1 asks for the newest regular save, so a newer auto save does not bring up page 10.
std::shared_ptr<save_load_menu_t> make_load_menu(bool user_opened, bool carry_flag) {
  return Make<load_menu_t>(user_opened, carry_flag, -1, 0, nullptr);
}
// Unlike the save menu, this one can open on page 10.
std::shared_ptr<save_load_menu_t> make_load_menu(bool user_opened, bool carry_flag, int first_page,
                                                 int last_regular_page, const menu2::GridT* cursor) {
  return Make<load_menu_t>(user_opened, carry_flag, first_page, last_regular_page, cursor);
}
