// The save and the load menu: full-screen browsers of the 110 save slots on pages of ten
// (the load menu has an eleventh page, "AUTO", with the automatic slots). Choosing a slot
// saves into it or loads from it through SaveAndNotify / LoadAndNotify; three tools, the
// Delete key and dragging a cell copy, move (exchange) and delete saves. Both menus are one
// class on the toplevel menu stack whose own widget is the page-tab strip; the page grids,
// the panel, the switch menu and the tool menu are its further widgets.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/sysmenu/toplevel.h"
#include "menu2/font_cache.h"
#include "menu2/grid_menu.h"
#include "menu2/menu_textures.h"
#include "scenario/save/slot_list.h"

// The cached header of one slot as the menus read it (the slot list's entry).
using SaveSlotHeader = save::SaveSlotEntry;
// An empty header: size 208, version 5, nothing else.
void InitSaveHeader(SaveSlotHeader& header);
// The header's label, never reading past its field.
std::string SlotLabel(const SaveSlotHeader& header);

// The longest prefix of `text` (whole CP932 characters) that `fits` accepts.
template <class Fits>
std::string CutToFit(std::string text, Fits fits);

// The content of one slot cell, kept in the menu's `cells` under its slot number.
struct slot_cell_t {
  bool has_save = false;
  bool choosable = false;
  std::int16_t tag = 1;  // 1 none, 4 quick slot, 5 newest save
  int slot = -1;
  struct line_t {
    std::string text;
    float x = 0, y = 0;
  };
  std::array<line_t, 5> lines;
  menu2::TexturePtr thumbnail;
  menu2::TexturePtr tag_picture;
  float rect[4] = {};  // x, y, width, height as last drawn
};

class save_load_menu_t : public toplevel_menu_t {
 public:
  static constexpr int kModeNormal = 0, kModeCopySource = 1, kModeMoveSource = 2, kModeDelete = 3,
                       kModeCopyTarget = 4, kModeMoveTarget = 5;
  static constexpr int kAutoPage = 10;

  save_load_menu_t(bool user_opened, bool carry_flag, int is_save, int first_page, int last_regular_page);
  ~save_load_menu_t() override;

  void build(const menu2::GridT* cursor);

  // The tab strip's decide (the base's menu is the strip).
  void on_select(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) override;
  virtual void on_slot_decided(int slot) = 0;
  virtual std::string prompt_text() const { return std::string(); }
  virtual bool read_slot_header(int slot, SaveSlotHeader& header) const = 0;
  virtual bool can_choose_slot(int slot, const SaveSlotHeader& header) const = 0;

  // Pages.
  std::shared_ptr<menu2::CMenu2> show_page(int page);
  int find_newest_slots();
  // Drops every page grid and shows the current page again with the cursor where it was.
  void rebuild_view();
  // Shows another page with the page grid's cursor on `cursor` (the same cell by default).
  void switch_page(int page, const menu2::GridT* cursor = nullptr);
  std::shared_ptr<menu2::CMenu2> current_grid() const;

  // Frame step: the watched keys, then dragging.
  void advance(menu2::CMenu2& menu, double step);
  void on_tab_cursor_moved(menu2::CMenu2& menu, const menu2::GridT& cell);
  void on_page_decided(int page, menu2::CMenu2& menu, bool decided, const menu2::GridT* cell);
  void on_switch_decided(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell);
  menu2::Input_ID filter_tab_input(menu2::CMenu2& menu, menu2::Input_ID id, bool repeat, bool no_mouse);
  menu2::Input_ID filter_page_input(int page, menu2::CMenu2& menu, menu2::Input_ID id, bool repeat, bool no_mouse);
  menu2::Input_ID filter_switch_input(menu2::CMenu2& menu, menu2::Input_ID id, bool repeat, bool no_mouse);
  menu2::Input_ID filter_tool_input(menu2::CMenu2& menu, menu2::Input_ID id, bool repeat, bool no_mouse);
  // Replaces this menu by the other one (save or load), when the system flags allow it.
  void open_other_menu(bool to_save);

  // Copying, moving and deleting.
  bool set_mode(int new_mode, bool rescan, int source);
  void choose_slot(int slot, int mode_to_return);
  void on_tool_decided(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell);
  void cancel();
  void answer_delete(int slot, bool from_drag, int mode_to_return, int answer);
  void answer_copy(int destination, int source, bool from_drag, int mode_to_return, int answer);
  void move_slot(int destination, int source, bool from_drag, int mode_to_return);
  void press_delete_key();
  void step_drag();

  // Cells and drawing.
  void make_slot_cell(slot_cell_t& cell, menu2::CMenu2& grid, int slot, int tag);
  void draw_slot_cell(float x, float y, const float size[2], int state, const slot_cell_t& cell, bool ghost,
                      std::uint32_t text_colour) const;
  void draw_slot_item(const menu2::CMenu2& menu, const menu2::SDrawParam& param);
  void draw_tab_item(const menu2::CMenu2& menu, const menu2::SDrawParam& param) const;
  void draw_tool_item(const menu2::CMenu2& menu, const menu2::SDrawParam& param) const;
  void draw_switch_item(const menu2::CMenu2& menu, const menu2::SDrawParam& param) const;
  void draw_overlay(const menu2::CMenu2& menu) const;
  void draw_drag_ghost(const menu2::CMenu2& menu) const;
  const menu2::TexturePtr& empty_thumbnail();
  // The panel's frame: the standard frame with the grid and tab lines.
  std::shared_ptr<menu2::CFrameAppearance> make_frame_appearance() const;

  // 1 in the save menu, 0 in the load menu (the toplevel predicates read `is_save_flag`).
  int is_save;
  bool is_save_flag;
  bool carry_flag;
  float thumb_aspect = 16.0f / 9.0f;
  int auto_pages = 1;
  int page_count;
  int columns = 2, rows = 5;

  // Layout (screen pixels; see the constructor).
  struct layout_t {
    float scale = 1;
    int label_reserve = 0, tab_height = 0;
    int font_grid = 0, font_panel = 0, font_tools = 0, font_line0 = 0, font_small = 0, font_prompt = 0;
    int text_offset1 = 0, text_offset2 = 0;
    int cell_w = 0, cell_h = 0;
    int grid_w = 0, grid_h = 0;
    float tab_left = 0, tab_top = 0, tab_w = 0, tab_h = 0;
    int tab_size = 0;
    float panel_x = 0, panel_y = 0, panel_w = 0, panel_h = 0;
    float title_x = 0, title_y = 0;
    float switch_x = 0, switch_y = 0, switch_row = 0;
    float tool_x = 0, tool_y = 0;
    float bin_x = 0, bin_y = 0;
    float grid_x = 0, grid_y = 0;
    int thumb_w = 0, thumb_h = 0;
    float thumb_margin = 0;
    float prompt_centre = 0, prompt_top = 0;
  } layout;

  bool can_switch = false;
  int first_page;
  std::shared_ptr<menu2::CMenu2> panel, switch_menu, tool_menu;
  std::vector<std::shared_ptr<menu2::CMenu2>> pages;
  std::map<int, slot_cell_t> cells;
  int newest_regular_slot = -1, newest_auto_slot = -1;
  int current_page = -1;
  int last_regular_page;
  std::array<bool, 12> key_latch{};

  menu2::FontPtr line_fonts[5];
  menu2::FontPtr prompt_font;
  std::uint32_t text_colours[5] = {0xffffffffu, 0xffc0ffc0u, 0xffffffffu, 0xffffff80u, 0xffffff80u};
  std::uint32_t outline_colours[5] = {0xff000000u, 0xff000000u, 0xff000000u, 0, 0xff000000u};
  menu2::TexturePtr new_picture, quick_picture, title_picture, bin_picture, empty_thumbnail_picture;
  bool empty_thumbnail_tried = false;
  int bin_rect[4] = {};

  int mode = kModeNormal;
  int source_slot = -1, pending_target = -1, pending_load = -1;
  int drag_slot = -1, drag_mode = 0, mode_before_drag = 0;
  int press_x = 0, press_y = 0;
  menu2::GridT press_cell{-1, -1};
  int grab_x = 0, grab_y = 0;
  bool over_bin = false;
  bool press_consumed = true, press_recorded = true;
  std::string prompt;

 protected:
  // The slot's header from the slot list (both menus read it alike).
  bool read_cached_header(int slot, SaveSlotHeader& header) const;

 private:
  std::shared_ptr<save_load_menu_t> self();
  void make_panel();
  void make_switch_menu();
  void make_tool_menu();
  void set_up_tab_strip();
  void recolour_tools();
  // The common part of the three input filters: page steps and moves between the menus.
  menu2::Input_ID common_filter(menu2::CMenu2& menu, menu2::Input_ID id, bool repeat, bool no_mouse);
  void focus(menu2::CMenu2* target, bool no_mouse);
  // Back to a mode after a refused or ended operation, the view rebuilt.
  void return_to_mode(int mode_to_return, bool rescan);
  // After a copy or move: on to `next_mode`, or back to `retry_mode` (from a drag: the mode
  // before it), the view read again.
  void after_operation(bool done, int source, bool from_drag, int mode_to_return, int next_mode, int retry_mode);
  // A question answered no: from a drag back to the mode before it.
  void declined(bool from_drag, int mode_to_return);
  // The chosen cell of a decide; a cancel runs `cancel`, a decide without a cell is refused.
  const menu2::CMenu2Item* decided_cell(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell);
  const slot_cell_t* cell_at(menu2::CMenu2& grid, const menu2::GridT& at);
  bool page_keys_usable() const;
  void step_keys();
};

class save_menu_t final : public save_load_menu_t {
 public:
  save_menu_t(bool user_opened, bool carry_flag, int first_page, int last_regular_page)
      : save_load_menu_t(user_opened, carry_flag, 1, first_page, last_regular_page) {}
  void on_slot_decided(int slot) override;
  bool read_slot_header(int slot, SaveSlotHeader& header) const override { return read_cached_header(slot, header); }
  bool can_choose_slot(int slot, const SaveSlotHeader&) const override { return slot >= 0 && slot < 100; }
};

class load_menu_t final : public save_load_menu_t {
 public:
  load_menu_t(bool user_opened, bool carry_flag, int first_page, int last_regular_page)
      : save_load_menu_t(user_opened, carry_flag, 0, first_page, last_regular_page) {}
  void on_slot_decided(int slot) override;
  bool read_slot_header(int slot, SaveSlotHeader& header) const override { return read_cached_header(slot, header); }
  bool can_choose_slot(int slot, const SaveSlotHeader& header) const override {
    return (slot >= 0 && slot < 100 && header.used) || (slot >= 100 && slot <= 109);
  }
};

std::shared_ptr<save_load_menu_t> make_save_menu(bool user_opened, bool carry_flag);
std::shared_ptr<save_load_menu_t> make_save_menu(bool user_opened, bool carry_flag, int first_page,
                                                 int last_regular_page, const menu2::GridT* cursor);
std::shared_ptr<save_load_menu_t> make_load_menu(bool user_opened, bool carry_flag);
std::shared_ptr<save_load_menu_t> make_load_menu(bool user_opened, bool carry_flag, int first_page,
                                                 int last_regular_page, const menu2::GridT* cursor);

// Steps the change counter of every cell of the menu whose shown colour differs from the
// wanted one, so that the toolkit draws it anew; the current item is kept.
void touch_all_cells(menu2::CMenu2& menu);
void set_cell_colour(menu2::CMenu2Item& cell, std::uint32_t argb);

// Screen-space primitives of the menus: a textured quad (nothing without a texture) and a
// flat rectangle (additive when `blend` is negative). State 2 dims the colour.
void DrawTexturedQuad(const menu2::TexturePtr& texture, float alpha, float colour, const float size[2], int state,
                      float x, float y);
void DrawColourRect(const float size[2], int state, float x, float y, std::uint32_t colour, int blend);

template <class Fits>
std::string CutToFit(std::string text, Fits fits) {
  while (!text.empty() && !fits(text)) {
    // Step back one whole character: find where the last one starts.
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size();) {
      last = i;
      const auto c = static_cast<unsigned char>(text[i]);
      const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
      i += lead && i + 1 < text.size() ? 2 : 1;
    }
    text.resize(last);
  }
  return text;
}
