// What a slot cell of the save and load menus holds and how those menus are drawn: the cells
// with their thumbnails and outlined texts, highlight rectangles, page tabs, tool and switch
// captions, the panel frame with its grid lines, the title, prompt and bin pictures and the
// ghost of a dragged slot. Everything goes straight to the device in screen space.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/cursor.h"
#include "core/log.h"
#include "core/result_names.h"
#include "core/text_literal.h"
#include "frontend/sysmenu/save_load_menu.h"
#include "graphics/d3d_camera.h"
#include "menu2/frame_appearance.h"
#include "menu2/render_scopes.h"
#include "scenario/save/thumbnail_texture.h"

namespace {

constexpr std::uint32_t kLit = 0xFF7FF4FFu;

// Pre-transformed vertices on whole pixels with the half-pixel rule.
float Px(float v) { return std::trunc(v) - 0.5f; }

// Texts are kept short of the field they came from even when a file held more.
constexpr std::size_t kLabelBytes = 127;

// A missing font or empty text measures 0 by 0, so callers can place lines without checking first.
SIZE Measure(const menu2::FontPtr& font, const std::string& text) {
  SIZE size{};
  if (font && !text.empty()) font->MeasureText(&size, text.c_str());
  return size;
}

// The offsets are the copies of a text that one Draw call lays down: four at two pixels, eight at
// one pixel, or the single unshifted one for the fill.
const D3DXVECTOR2 kWideOutline[4] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
const D3DXVECTOR2 kOutline[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
const D3DXVECTOR2 kOrigin[1] = {{0, 0}};

// Paints from back to front: a faint wide outline, the outline proper, then the fill over both. An
// outline of 0 leaves just the fill.
void DrawLine(D3DFont* font, int x, int y, const std::string& text, std::uint32_t colour, std::uint32_t outline) {
  if (!font || text.empty()) return;
  if (outline != 0) {
    // Divides the alpha by three and keeps the colour: 0xff303030 becomes 0x55303030, since 255 /
    // 3 = 85 = 0x55.
    const std::uint32_t faint = (((outline >> 24) / 3) << 24) | (outline & 0xFFFFFFu);
    font->colour = faint;
    font->Draw(x, y, kWideOutline, 4, text.c_str());
    font->colour = outline;
    font->Draw(x, y, kOutline, 8, text.c_str());
  }
  font->colour = colour;
  font->Draw(x, y, kOrigin, 1, text.c_str());
}

// The local time of a save ("%04d/%02d/%02d %02d:%02d:%02d").
std::string SaveTime(std::int64_t nanoseconds) {
  // The header's time is in nanoseconds; the division drops the fraction of a second.
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1000000000);
  std::tm local{};
  // A time that cannot be converted gives an empty string, which the cell drawing skips.
  if (!localtime_r(&seconds, &local)) return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The states both screen-space primitives draw with, each put back when the scope ends: the
// filter, alpha blending into the destination, no depth write and a depth test that passes.
struct QuadStates {
  // Construct this before binding a texture: its texture guard has to see the earlier binding in
  // order to put it back.
  QuadStates(IDirect3DDevice9* device, DWORD filter, DWORD destination_blend)
      : minFilter(D3DSAMP_MINFILTER, filter),
        magFilter(D3DSAMP_MAGFILTER, filter),
        source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
        destination(D3DRS_DESTBLEND, destination_blend),
        blending(D3DRS_ALPHABLENDENABLE, TRUE),
        zWrite(D3DRS_ZWRITEENABLE, FALSE),
        zFunc(D3DRS_ZFUNC) {
    DWORD func = 0;
    // Only a function that could be read and is not D3DCMP_NEVER is replaced. NEVER stays in
    // force, so with depth testing on it still hides the quad.
    if (SUCCEEDED(device->GetRenderState(D3DRS_ZFUNC, &func)) && func != D3DCMP_NEVER) zFunc.Set(D3DCMP_ALWAYS);
  }
  menu2::CSamplerStateGuard minFilter, magFilter;
  menu2::CRenderStateGuard source, destination, blending, zWrite, zFunc;
  menu2::CTextureGuard texture;
};

// The panel frame: the standard frame, then the grid's column divider, its row lines and the
// tab separators.
class frame_appearance_t : public menu2::CStandardFrameAppearance {
 public:
  // The lines are worked out once, from the layout, mode and page count of that moment, and no
  // reference to the menu is kept. A change to any of these needs a new appearance.
  frame_appearance_t(const save_load_menu_t& menu, float width, float height)
      : CStandardFrameAppearance(width, height) {
    const auto& l = menu.layout;
    const std::uint32_t colour = menu.is_save ? 0xff72869eu : 0xff9b7979u;
    auto R = [](double v) { return static_cast<float>(std::floor(v + 0.5)); };
    auto add = [&](float x0, float y0, float x1, float y1) {
      lines_.push_back({x0, y0, 0, 1, colour});
      lines_.push_back({x1, y1, 0, 1, colour});
    };
    const float W = static_cast<float>(l.cell_w), H = static_cast<float>(l.cell_h);
    // 2 * W / 2 is one cell width, so the divider falls between the two columns: with cells 300
    // wide and the grid at 20 it stands at 320, five rows tall.
    add(R(2 * W / 2 + l.grid_x), R(l.grid_y), R(2 * W / 2 + l.grid_x), R(5 * H + l.grid_y));
    // One line along the top of each of the five rows; none is added under the last.
    for (int r = 0; r < 5; ++r) add(R(l.grid_x), R(r * H + l.grid_y), R(2 * W + l.grid_x), R(r * H + l.grid_y));
    // One separator at the left edge of each tab, and none after the last tab.
    for (int t = 0; t < menu.page_count; ++t) {
      const float x = R(static_cast<float>(t * l.tab_size) + l.tab_left);
      add(x, R(l.tab_top), x, R(l.tab_h + l.tab_top));
    }
  }

 protected:
  void Draw(const menu2::SDrawContext& context) override {
    CStandardFrameAppearance::Draw(context);
    IDirect3DDevice9* device = menu2::ScopeDevice();
    if (!device || lines_.empty()) return;
    std::vector<menu2::SPlainVertex> v = lines_;
    // The stored vertices have depth 0; a copy takes the screen depth in force at this draw,
    // leaving the stored lines untouched.
    for (auto& p : v) p.z = g_screenQuadDepth;
    menu2::CTextureGuard texture;
    device->SetTexture(0, nullptr);
    device->SetFVF(menu2::kPlainFvf);
    // A line list takes two vertices per line, hence half the vertex count. With no texture bound,
    // the colour comes from the vertices.
    device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(v.size() / 2), v.data(), sizeof(menu2::SPlainVertex));
  }

 private:
  std::vector<menu2::SPlainVertex> lines_;
};

}  // namespace

std::shared_ptr<menu2::CFrameAppearance> save_load_menu_t::make_frame_appearance() const {
  return std::make_shared<frame_appearance_t>(*this, layout.panel_w, layout.panel_h);
}

void set_cell_colour(menu2::CMenu2Item& cell, std::uint32_t argb) {
  cell.SetColor(argb);
  // The counter skips 0 when it wraps, so a cell that was changed never shows 0.
  if (++cell.changes == 0) cell.changes = 1;
}

// Marks the cells of every item as changed, for changes that the cells themselves do not record.
// The walk moves the menu's current item, hence the guard around it.
void touch_all_cells(menu2::CMenu2& menu) {
  menu2::CMenu2::SCurrentGuard guard(menu);
  for (int item = 0; item < static_cast<int>(menu.ItemCount()); ++item) {
    menu.SetCurrentItem(item);
    for (auto it = menu.CellsBegin(); it != menu.CellsEnd(); ++it)
      if (++it->changes == 0) it->changes = 1;
  }
  menu.dirty |= menu2::kDirtyParts | menu2::kDirtyLayout;
}

const menu2::TexturePtr& save_load_menu_t::empty_thumbnail() {
  // The flag is set before loading, so a picture that failed to load is not looked for again with
  // each cell; the result is then a null picture.
  if (!empty_thumbnail_tried) {
    empty_thumbnail_tried = true;
    empty_thumbnail_picture = menu2::LoadTexture("thumbnail_empty");
  }
  return empty_thumbnail_picture;
}

// Fills `cell` from the slot's file and adds a grid cell that points to it. The grid keeps the
// address of `cell`, not a copy, so `cell` must stay where it is for as long as that grid cell is
// used.
void save_load_menu_t::make_slot_cell(slot_cell_t& cell, menu2::CMenu2& grid, int slot, int tag) {
  const layout_t& l = layout;
  const float W = static_cast<float>(l.cell_w), H = static_cast<float>(l.cell_h), m = l.thumb_margin;
  const float tw = static_cast<float>(l.thumb_w);
  SaveSlotHeader header;
  InitSaveHeader(header);
  // Starts from a blank cell, so no thumbnail, text or rectangle of an earlier slot survives a
  // refill.
  cell = slot_cell_t{};
  cell.has_save = read_slot_header(slot, header);
  cell.slot = slot;
  cell.tag = static_cast<std::int16_t>(tag);
  if (cell.has_save) {
    D3DTexture* texture = nullptr;
    std::string label;
    // On success the texture passes to the cell's pointer. A texture that came with an error code
    // is released here, as nothing else would hold it.
    if (save::LoadSaveThumbnail(slot, &texture, &label) == 0 && texture) cell.thumbnail = menu2::AdoptTexture(texture);
    else if (texture) texture->Release();
    // A label wider than the room beside the thumbnail loses whole characters at its end.
    const float room = W - static_cast<float>(l.text_offset2) - tw - 2 * m;
    if (label.size() > kLabelBytes) label = CutToFit(label, [](const std::string& t) { return t.size() <= kLabelBytes; });
    // `room` is the gap between the label's start and the thumbnail's left edge: a width of 400,
    // offset of 40, thumbnail of 100 and margin of 4 leave 252.
    cell.lines[2].text = CutToFit(label, [&](const std::string& t) {
      return static_cast<float>(Measure(line_fonts[2], t).cx) <= room;
    });
    cell.lines[3].text = SaveTime(header.fileTime);
    // Normal mode decides by slot and header. A copy may start from any slot in the list, while
    // the remaining modes accept regular slots only.
    switch (mode) {
      case kModeNormal: cell.choosable = can_choose_slot(slot, header); break;
      case kModeCopySource: cell.choosable = slot < save::kSlotCount; break;
      default: cell.choosable = slot < save::kRegularSlots; break;
    }
    cell.lines[1].text = SlotLabel(header);
  } else {
    // An empty slot can be the target of a copy or move but not its source, as there is nothing to
    // take from it.
    cell.choosable = mode == kModeNormal ? can_choose_slot(slot, header)
                     : mode == kModeCopyTarget || mode == kModeMoveTarget ? slot < save::kRegularSlots
                                                                          : false;
    cell.lines[1].text = Sjis("データ無し");
  }
  if (tag == 4) cell.tag_picture = quick_picture;
  if (tag == 5) cell.tag_picture = new_picture;
  char number[16];
  std::snprintf(number, sizeof number, "%03d", slot + 1);
  cell.lines[0].text = number;
  // The word stands in only when the tag's picture is missing, so picture and word never overlap.
  cell.lines[4].text = cell.tag_picture ? "" : tag == 4 ? "Quick" : tag == 5 ? "New" : "";

  const float big = static_cast<float>(l.font_line0), small = static_cast<float>(l.font_small);
  const SIZE time = Measure(line_fonts[3], cell.lines[3].text);
  const SIZE tagText = Measure(line_fonts[4], cell.lines[4].text);
  cell.lines[0].x = m;
  // Raises the larger number by the difference in font size, so that it ends level with the text
  // beside it: margin 4 and sizes 24 and 16 give y 0 against 8, and both end at 24.
  cell.lines[0].y = 2 * m - (big - small);
  cell.lines[1].x = static_cast<float>(l.text_offset1) + m;
  cell.lines[1].y = 2 * m;
  cell.lines[2].x = static_cast<float>(l.text_offset2) + m;
  cell.lines[2].y = ((H - m) - 2 * m) / 2 + 2.75f * l.scale;
  // Aligned to the right: the time ends one margin short of the thumbnail, whatever its measured
  // width.
  cell.lines[3].x = (W - tw - 2 * m) - static_cast<float>(time.cx);
  cell.lines[3].y = (H - m) - static_cast<float>(time.cy);
  cell.lines[4].x = m;
  cell.lines[4].y = (H - m) - static_cast<float>(tagText.cy);
  if (!cell.thumbnail) cell.thumbnail = empty_thumbnail();

  // A slot that cannot be chosen still gets its grey cell, so the rows keep their places. The
  // value is the address that draw_slot_item turns back into the slot cell.
  grid.AddCell(MakeCell(cell.choosable ? 0 : menu2::kCellDecideNoCell, cell.lines[1].text.c_str(),
                        cell.choosable ? 0xFFFFFFFFu : 0xFF808080u, reinterpret_cast<std::uintptr_t>(&cell), ""));
  grid.dirty |= menu2::kDirtyParts | menu2::kDirtyLayout;
}

// A negative `blend` adds the colour to what lies beneath, weighted by its alpha; any other value
// covers it in the usual way.
void DrawColourRect(const float size[2], int state, float x, float y, std::uint32_t colour, int blend) {
  IDirect3DDevice9* device = menu2::ScopeDevice();
  if (!device) return;
  // Halves each channel and keeps the alpha. The mask removes the bit shifted in from the
  // neighbouring channel: 0xff0000 becomes 0x7f0000.
  if (state == 2) colour = (colour & 0xFF000000u) | ((colour >> 1) & 0x7F7F7Fu);
  // The left and top edges start one pixel further in than a textured quad's: x 10 and width 50
  // give 10.5 to 59.5, which leaves the cell's first column and row free.
  const float l = std::trunc(x + 1) - 0.5f, t = std::trunc(y + 1) - 0.5f;
  const float r = Px(x + size[0]), b = Px(y + size[1]);
  const float z = g_screenQuadDepth;
  const menu2::SPlainVertex v[4] = {{l, t, z, 1, colour}, {r, t, z, 1, colour}, {l, b, z, 1, colour}, {r, b, z, 1, colour}};
  const QuadStates states(device, D3DTEXF_POINT, blend < 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  device->SetTexture(0, nullptr);
  device->SetFVF(menu2::kPlainFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(menu2::SPlainVertex));
}

void DrawTexturedQuad(const menu2::TexturePtr& texture, float alpha, float colour, const float size[2], int state,
                      float x, float y) {
  IDirect3DDevice9* device = menu2::ScopeDevice();
  if (!texture || !texture->texture || !device) return;
  // `colour` scales the brightness: 0.4 gives 102 normally and 51 in state 2. The clamps keep
  // factors outside 0 to 1 from spilling into other channels.
  const int k = state == 2 ? 128 : 255;
  const int a = std::clamp(static_cast<int>(255 * alpha), 0, 255);
  const int c = std::clamp(static_cast<int>(static_cast<float>(k) * colour), 0, 255);
  const D3DCOLOR argb = static_cast<D3DCOLOR>(a) << 24 | static_cast<D3DCOLOR>(c) << 16 |
                        static_cast<D3DCOLOR>(c) << 8 | static_cast<D3DCOLOR>(c);
  // The picture may fill only part of its texture: 200 pixels in a texture of 256 end at u =
  // 0.78125, so the padding is not stretched into the quad.
  const float u = texture->textureWidth ? static_cast<float>(texture->imageWidth) / texture->textureWidth : 1.0f;
  const float v = texture->textureHeight ? static_cast<float>(texture->imageHeight) / texture->textureHeight : 1.0f;
  const float l = Px(x), t = Px(y), r = Px(x + size[0]), b = Px(y + size[1]);
  const float z = g_screenQuadDepth;
  const menu2::STexturedVertex q[4] = {
      {l, t, z, 1, argb, 0, 0}, {r, t, z, 1, argb, u, 0}, {l, b, z, 1, argb, 0, v}, {r, b, z, 1, argb, u, v}};
  const QuadStates states(device, D3DTEXF_LINEAR, D3DBLEND_INVSRCALPHA);
  const HRESULT hr = device->SetTexture(0, texture->texture);
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  device->SetFVF(menu2::kTexturedFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(menu2::STexturedVertex));
}

// Draws one slot in layers: a backing or mark, the thumbnail, the text lines, then the tag
// picture. Everything is placed relative to x and y, so the grid and the drag ghost share it. A
// `text_colour` of 0 lets the state choose the colour.
void save_load_menu_t::draw_slot_cell(float x, float y, const float size[2], int state, const slot_cell_t& cell,
                                      bool ghost, std::uint32_t text_colour) const {
  const layout_t& l = layout;
  const float m = l.thumb_margin;
  float alpha = 1.0f, colour = 1.0f;
  if (ghost) {
    // A ghost gets a dark backing and a half-transparent thumbnail, and none of the marks for
    // source, target or load.
    DrawColourRect(size, 0, x, y, 0xa0000000u, 0);
    alpha = 0.5f;
    colour = cell.choosable ? 1.0f : 0.4f;
  } else {
    const int slot = cell.slot;
    // Negative numbers mean that no slot is marked. A pending target is red even when the same
    // slot is also the source.
    if ((source_slot >= 0 && source_slot == slot) || (pending_target >= 0 && pending_target == slot) ||
        (pending_load >= 0 && pending_load == slot))
      DrawColourRect(size, state, x, y, pending_target == slot ? 0xa0ff0000u : 0x64c0ff00u, -1);
    // An empty slot that cannot be chosen is dimmed only while a drag is under way; one holding a
    // save is dimmed at once.
    if (!cell.choosable && (cell.has_save || drag_slot >= 0)) colour = 0.4f;
  }
  const float thumb[2] = {static_cast<float>(l.thumb_w), static_cast<float>(l.thumb_h)};
  DrawTexturedQuad(cell.thumbnail, alpha, colour, thumb, state, x + static_cast<float>(l.cell_w) - thumb[0] - m, y + m);
  const std::uint32_t text = text_colour != 0 ? text_colour : state == 2 ? 0xff7f7f7fu : 0xffffffffu;
  // The index picks text, font, fill and outline together, so the order of lines in make_slot_cell
  // must match these arrays.
  for (std::size_t i = 0; i < cell.lines.size(); ++i) {
    const slot_cell_t::line_t& line = cell.lines[i];
    if (line.text.empty()) continue;
    const std::uint32_t outline = state == 2 ? 0xff303030u : outline_colours[i];
    // Plain white stands for "no special colour" and gives way to the line's own. Any other
    // colour, such as the grey of a slot that cannot be chosen, covers all the lines.
    const std::uint32_t fill = text == 0xffffffffu ? text_colours[i] : text;
    DrawLine(line_fonts[i].get(), static_cast<int>(x + line.x), static_cast<int>(y + line.y), line.text, fill, outline);
  }
  if (cell.tag_picture) {
    const float w = static_cast<float>(cell.tag_picture->sourceWidth), h = static_cast<float>(cell.tag_picture->sourceHeight);
    const float picture[2] = {w * l.scale, h * l.scale};
    // Lines the picture's bottom edge up with the thumbnail's, whatever the height of the picture.
    DrawTexturedQuad(cell.tag_picture, 1.0f, 1.0f, picture, state, x + m, y + static_cast<float>(l.thumb_h) + m - h * l.scale);
  }
}

void save_load_menu_t::draw_slot_item(const menu2::CMenu2&, const menu2::SDrawParam& param) {
  if (!param.cell) return;
  auto* cell = reinterpret_cast<slot_cell_t*>(param.cell->value);
  if (!cell) return;
  // Remembers where the cell was drawn; draw_drag_ghost takes its size from here, so a cell needs
  // one ordinary draw before its ghost has a size.
  cell->rect[0] = param.x;
  cell->rect[1] = param.y;
  cell->rect[2] = param.width;
  cell->rect[3] = param.height;
  const float size[2] = {param.width, param.height};
  const int state = std::clamp(param.state, 0, 2);
  draw_slot_cell(param.x, param.y, size, state, *cell, false, param.cell->colours[state]);
}

namespace {
// Four black copies, each one pixel off, go down before the coloured text so that it stays on top.
// The caller must have checked `param.cell`.
void OutlinedCaption(const menu2::SDrawParam& param, std::uint32_t colour) {
  const float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& o : offsets) param.cell->DrawText(param, 0xff000000u, o);
  param.cell->DrawText(param, colour, nullptr);
}
}  // namespace

void save_load_menu_t::draw_tab_item(const menu2::CMenu2&, const menu2::SDrawParam& param) const {
  if (!param.cell) return;
  const int page = static_cast<int>(param.cell->value);
  const int state = std::clamp(param.state, 0, 2);
  const std::uint32_t colour = param.cell->colours[state];
  const float size[2] = {param.width, param.height};
  // A page holds ten slots, so page 2 covers slots 20 to 29. The page holding the source is marked
  // ahead of the current one, which shows where a copy or move began after the page is turned.
  if (source_slot >= 0 && source_slot >= page * 10 && source_slot < page * 10 + 10) {
    DrawColourRect(size, state, param.x, param.y, 0x64c0ff00u, -1);
  } else if (page == current_page) {
    DrawColourRect(size, state, param.x, param.y, 0x6400ffa0u, -1);
  } else {
    param.cell->DrawText(param, colour, nullptr);
    return;
  }
  // The outline follows the current page, not the mark: a source page that is not open keeps a
  // plain caption.
  if (page == current_page)
    OutlinedCaption(param, colour);
  else
    param.cell->DrawText(param, colour, nullptr);
}

void save_load_menu_t::draw_tool_item(const menu2::CMenu2&, const menu2::SDrawParam& param) const {
  if (!param.cell) return;
  const int id = static_cast<int>(param.cell->value);
  const int state = std::clamp(param.state, 0, 2);
  const std::uint32_t colour = param.cell->colours[state];
  // A tool stays lit through both steps: choosing the target of a copy still lights tool 1, and
  // that of a move tool 2.
  if (id == mode || (mode == kModeCopyTarget && id == 1) || (mode == kModeMoveTarget && id == 2)) {
    const float size[2] = {param.width, param.height};
    DrawColourRect(size, state, param.x, param.y, 0x6400ffa0u, -1);
    OutlinedCaption(param, colour);
    return;
  }
  param.cell->DrawText(param, colour, nullptr);
}

void save_load_menu_t::draw_switch_item(const menu2::CMenu2&, const menu2::SDrawParam& param) const {
  if (param.cell) param.cell->DrawText(param, param.cell->colours[std::clamp(param.state, 0, 2)], nullptr);
}

void save_load_menu_t::draw_drag_ghost(const menu2::CMenu2& menu) const {
  // A negative `drag_slot` means no drag. Menus other than the group's head draw no ghost.
  if (drag_slot < 0 || !menu.IsGroupHead()) return;
  auto it = cells.find(drag_slot);
  // The dragged slot may have no cell at the moment; then there is nothing to draw.
  if (it == cells.end()) return;
  const POINT at = GetCursorPlatform().PointerPosition();
  const float size[2] = {it->second.rect[2], it->second.rect[3]};
  // The grab offsets are added to the pointer, so the ghost keeps its place relative to it:
  // pointer 300 and offset -20 put the left edge at 280.
  draw_slot_cell(static_cast<float>(at.x + grab_x), static_cast<float>(at.y + grab_y), size, 0, it->second, true, 0);
}

// Draws what lies outside the grid cells, with depth off so that the order of calls decides what
// is on top. The ghost comes last and therefore passes over the title, prompt and bin.
void save_load_menu_t::draw_overlay(const menu2::CMenu2& menu) const {
  const layout_t& l = layout;
  menu2::CRenderStateGuard zEnable(D3DRS_ZENABLE, FALSE);
  menu2::CRenderStateGuard zWrite(D3DRS_ZWRITEENABLE, FALSE);
  menu2::CRenderStateGuard alphaTest(D3DRS_ALPHATESTENABLE, TRUE);
  // With a reference of 0, only fully transparent pixels are dropped; soft edges still blend.
  menu2::CRenderStateGuard alphaFunc(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  menu2::CRenderStateGuard alphaRef(D3DRS_ALPHAREF, 0);
  if (title_picture) {
    const float size[2] = {static_cast<float>(title_picture->sourceWidth) * l.scale,
                           static_cast<float>(title_picture->sourceHeight) * l.scale};
    DrawTexturedQuad(title_picture, 1.0f, 1.0f, size, 0, l.title_x, l.title_y);
  }
  if (!prompt.empty() && prompt_font) {
    const SIZE size = Measure(prompt_font, prompt);
    // Centres the measured text: a centre of 400 and a width of 150 start it at 325.
    const int x = static_cast<int>(l.prompt_centre - static_cast<float>(size.cx) / 2);
    const int y = static_cast<int>(l.prompt_top);
    prompt_font->colour = 0xff000000u;
    prompt_font->Draw(x, y, kOutline, 8, prompt.c_str());
    prompt_font->colour = 0xffc8ffffu;
    prompt_font->Draw(x, y, kOrigin, 1, prompt.c_str());
  }
  if (bin_picture) {
    // Sized from the picture's source dimensions and the menu's scale; only the position comes
    // from `bin_rect`.
    const float size[2] = {static_cast<float>(bin_picture->sourceWidth) * l.scale,
                           static_cast<float>(bin_picture->sourceHeight) * l.scale};
    DrawTexturedQuad(bin_picture, 1.0f, 1.0f, size, 0, static_cast<float>(bin_rect[0]),
                     static_cast<float>(bin_rect[1]));
  }
  draw_drag_ghost(menu);
}
