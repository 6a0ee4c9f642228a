// Text-list menus: creation and destruction, lines and their measurement, layout, cursor
// movement, focus and frame pictures.
#include "menu2/select_menu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/resource_path.h"
#include "core/view.h"
#include "core/input/di_application.h"
#include "core/log.h"
#include "core/text_literal.h"
#include "graphics/balloon/text_balloon.h"
#include "graphics/d3d_application.h"
#include "menu2/select_menu_state.h"
#include "platform/cp932.h"
#include "platform/text/text_extent.h"

namespace {

// The drawing surface the menus are placed on and kept inside: the back buffer that the
// view (the reference screen scaled into the client area) is centred in, the view and its
// two margins.
int ScreenWidth() { return static_cast<int>(CurrentView().rect.left + CurrentView().rect.right); }
// The lower margin equals the upper one, so a view from row 60 to row 1020 gives a height of 1080.
int ScreenHeight() { return static_cast<int>(CurrentView().rect.top + CurrentView().rect.bottom); }

LOGFONTA DefaultMenuFont() {
  LOGFONTA font{};
  // One byte less than the field is copied, so the zero from the initialiser always ends the name.
  std::strncpy(font.lfFaceName, Sjis("ＭＳ ゴシック"), sizeof(font.lfFaceName) - 1);
  font.lfWeight = FW_BOLD;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfHeight = 20;
  return font;
}

char* Duplicate(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

// The structure copy shares both strings with the source, so each is replaced by a duplicate;
// otherwise two items would free the same memory. FreeItem releases what is made here.
SelectMenuItem* CopyItem(const SelectMenuItem& item) {
  auto* copy = new SelectMenuItem(item);
  copy->caption = Duplicate(item.caption);
  copy->help = Duplicate(item.help);
  return copy;
}

void FreeItem(SelectMenuItem* item) {
  if (!item) return;
  delete[] item->caption;
  delete[] item->help;
  delete item;
}

// The caption without its colour tags (single-byte "[" to "]"), split into its lines.
std::vector<std::string> MeasuredLines(const char* caption) {
  // Starts with one empty line, so a null or empty caption still counts as one line.
  std::vector<std::string> lines(1);
  if (!caption) return lines;
  for (const char* p = caption; *p;) {
    const auto c = static_cast<unsigned char>(*p);
    // A two-byte character is taken whole because its second byte can equal "[": the long vowel
    // mark is 0x81 0x5B. The test of p[1] keeps a lone lead byte at the end from carrying the walk
    // past the terminator.
    if (IsCp932LeadByte(c) && p[1]) {
      lines.back().append(p, 2);
      p += 2;
    } else if (c == '[') {
      const char* close = p + 1;
      while (*close && *close != ']') close += (IsCp932LeadByte(static_cast<unsigned char>(*close)) && close[1]) ? 2 : 1;
      // A tag that is never closed swallows the rest: "ab[cd" is measured as "ab".
      p = *close ? close + 1 : close;
    } else if (c == '\n') {
      lines.emplace_back();
      ++p;
    } else {
      if (c != '\r') lines.back().push_back(static_cast<char>(c));
      ++p;
    }
  }
  return lines;
}

void ReleaseTexture(D3DTexture*& texture) {
  if (texture) texture->Release();
  texture = nullptr;
}

// Loads the five pictures base0ext … base4ext into `parts` (missing ones stay null).
void LoadFrameParts(const char* path, D3DTexture* parts[5]) {
  // The old pictures go first, so a null or empty path simply empties the five slots.
  for (int i = 0; i < 5; ++i) ReleaseTexture(parts[i]);
  if (!path || !*path || !g_d3dApp || !g_d3dApp->device) return;
  std::string whole(path);
  const std::size_t slash = whole.find_last_of('\\');
  std::size_t dot = whole.find_last_of('.');
  // A dot before the last backslash belongs to a folder name: "a.b\frame" has no extension and
  // gives "a.b\frame0".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = whole.size();
  const std::string base = whole.substr(0, dot), extension = whole.substr(dot);
  for (int i = 0; i < 5; ++i) {
    const std::string name = base + std::to_string(i) + extension;
    D3DTexture* texture = nullptr;
    if (FAILED(D3D_LoadTexture(name.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)) ||
        !texture || !texture->texture) {
      ReleaseTexture(texture);
      continue;
    }
    parts[i] = texture;
  }
}

}  // namespace

SelectMenuState& SelectMenus() {
  static SelectMenuState state = [] {
    SelectMenuState s;
    s.defaultFont = DefaultMenuFont();
    return s;
  }();
  return state;
}

void CloseHelpBalloon() {
  SelectMenuState& s = SelectMenus();
  if (!s.balloon) return;
  CTextBalloon* balloon = s.balloon;
  // The shared pointer is cleared before the balloon is closed, so a nested call finds none and
  // cannot delete it twice.
  s.balloon = nullptr;
  balloon->Close();
  delete balloon;
}

void ResetCursorTimers() {
  SelectMenuState& s = SelectMenus();
  s.pulseTime = 0;
  s.helpDelay = 500;
  CloseHelpBalloon();
}

const std::vector<CSelectMenu*>& CSelectMenu::Menus() { return SelectMenus().menus; }
CSelectMenu* CSelectMenu::Active() { return SelectMenus().active; }

// Compares addresses without reading through the pointer, so a menu already deleted may be asked
// about. A new menu at the same address would match too; Ref tells those apart.
bool CSelectMenu::Exists(const CSelectMenu* menu) {
  const auto& menus = SelectMenus().menus;
  return menu && std::find(menus.begin(), menus.end(), menu) != menus.end();
}

// The serial is read only from a menu found on the list, never through the remembered pointer,
// which may be dangling.
CSelectMenu* CSelectMenu::Ref::Get() const {
  if (!menu_) return nullptr;
  for (CSelectMenu* m : SelectMenus().menus)
    if (m == menu_) return m->serial_ == serial_ ? m : nullptr;
  return nullptr;
}

bool CSelectMenu::AllHidden() {
  for (const CSelectMenu* m : SelectMenus().menus)
    if (!(m->flags & kMenuHidden)) return false;
  return true;
}

CSelectMenu* CSelectMenu::Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 std::int32_t lineHeight, SelectMenuHandler handler, std::uint32_t user,
                                 std::uint32_t flags) {
  SelectMenuState& s = SelectMenus();
  static std::uint64_t lastSerial = 0;
  auto* menu = new CSelectMenu();
  // Serials start at 1, leaving 0 for an empty Ref.
  menu->serial_ = ++lastSerial;
  menu->wheelAccumulator = g_diApp ? g_diApp->wheelStep : 0;
  // On the list before Init runs, so Exists and Ref already find the menu when its handler gets
  // the created event.
  s.menus.push_back(menu);
  if (!s.definitionRead) {
    // Read silently: a missing or wrongly sized file leaves the definition zero.
    menu2::ReadFrameDefinition(&s.definition, false);
    // Set whatever the read gave, so the file is tried once per run and not for every menu.
    s.definitionRead = true;
  }
  // Init deletes the menu when the handler refuses it. The reference then yields null, where the
  // plain pointer would dangle.
  const Ref made(menu);
  menu->Init(x, y, width, height, lineHeight, handler, user, flags);
  return made.Get();
}

void CSelectMenu::Init(std::int32_t px, std::int32_t py, std::int32_t pw, std::int32_t ph, std::int32_t lh,
                       SelectMenuHandler handler, std::uint32_t user, std::uint32_t givenFlags) {
  SelectMenuState& s = SelectMenus();
  flags = givenFlags | kMenuCursorMoved;
  x = px;
  y = py;
  width = pw;
  height = ph;
  lineHeight = lh;
  handler_ = handler;
  user_ = user;
  if (!(givenFlags & kMenuKeepKeys) && !(givenFlags & (kMenuDisabled | kMenuInactive))) s.keyLock = true;
  // Laid out before the event so the handler sees valid rectangles, and again at the end, because
  // the edges depend on the frame pictures that are set in between.
  Layout();
  if (Notify(kEventCreated, 0) != 0) {
    Delete(this);
    return;
  }
  if (s.defaultFrame[0]) {
    for (int i = 0; i < 5; ++i) {
      if (!s.defaultFrame[i]) continue;
      // The pictures are shared, not copied: each menu holds its own count, which ReleaseFrame
      // gives back. Replacing the default frame later therefore leaves open menus as they are.
      ++s.defaultFrame[i]->refCount;
      frameParts[i] = s.defaultFrame[i];
    }
  }
  SetFont(s.defaultFont);
  Layout();
}

// The order matters. The flag makes a Delete from the destroy handler do nothing, and leaving the
// list first makes Exists and every Ref report the menu as gone during that event. Focus passes on
// last, once the pictures and lines are released.
CSelectMenu::~CSelectMenu() {
  destroying_ = true;
  SelectMenuState& s = SelectMenus();
  auto& menus = s.menus;
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
  Notify(kEventDestroy, 0);
  ReleaseFrame();
  ClearItems();
  if (s.active == this) Deactivate();
}

void CSelectMenu::Delete(CSelectMenu* menu) {
  if (!menu || menu->destroying_) return;
  delete menu;
}

bool CSelectMenu::DeleteIfOpen(CSelectMenu* menu) {
  if (!Exists(menu)) return false;
  delete menu;
  return true;
}

// The destructor takes the menu off the list, so the last entry is read anew each time; menus that
// a destroy handler creates are deleted as well.
void CSelectMenu::DeleteAll() {
  while (!SelectMenus().menus.empty()) delete SelectMenus().menus.back();
}

void CSelectMenu::ReleaseFrame() {
  for (D3DTexture*& part : frameParts) ReleaseTexture(part);
}

void CSelectMenu::SetFrame(const char* path) { LoadFrameParts(path, frameParts), Layout(); }

void CSelectMenu::SetDefaultFrame(const char* path) { LoadFrameParts(path, SelectMenus().defaultFrame); }

void CSelectMenu::SetDefaultFontHeight(LONG h) { SelectMenus().defaultFont.lfHeight = h; }

void CSelectMenu::SetFont(const LOGFONTA& record) {
  logFont = record;
  D3DFont* made = nullptr;
  // A failed call may still hand back a font object; it is released and the menu is left without a
  // font.
  if (g_d3dApp && g_d3dApp->device && FAILED(D3D_GetFont(&made, &logFont, 256, 0)) && made) {
    made->Release();
    made = nullptr;
  }
  if (font) font->Release();
  font = made;
}

// Without a handler the answer is 0, which lets creation and focus changes go ahead.
std::int32_t CSelectMenu::Notify(int event, std::intptr_t parameter) {
  return handler_ ? handler_(this, event, parameter, user_) : 0;
}

void CSelectMenu::Layout() {
  const menu2::SFrameDefinition& d = SelectMenus().definition;
  auto half = [](D3DTexture* t, bool across) {
    return t ? static_cast<std::int32_t>(across ? t->sourceWidth : t->sourceHeight) / 2 : 0;
  };
  // A size from the definition counts only where its picture is loaded. With a zero size, half the
  // picture is used: a 32 pixel wide side gives an edge of 16.
  if (d.edgeWidth != 0) {
    edgeWidth = frameParts[1] ? d.edgeWidth : 0;
    cornerWidth = frameParts[3] ? d.edgeWidth : 0;
  } else {
    edgeWidth = half(frameParts[1], true);
    // Corners take the edge's size so that both line up; the corner picture is measured only when
    // there is no edge.
    cornerWidth = edgeWidth != 0 ? edgeWidth : half(frameParts[3], true);
  }
  if (d.edgeHeight != 0) {
    edgeHeight = frameParts[2] ? d.edgeHeight : 0;
    cornerHeight = frameParts[3] ? d.edgeHeight : 0;
  } else {
    edgeHeight = half(frameParts[2], false);
    cornerHeight = edgeHeight != 0 ? edgeHeight : half(frameParts[3], false);
  }
  const std::int32_t w = width == kMenuAuto ? contentWidth : width;
  const std::int32_t h = height == kMenuAuto ? contentHeight : height;
  const std::int32_t screenWidth = ScreenWidth(), screenHeight = ScreenHeight();
  std::int32_t left = x == kMenuAuto ? (screenWidth - w) / 2 : x;
  std::int32_t top = y == kMenuAuto ? (screenHeight - h) / 2 : y;
  // The far side is corrected first and the near side last, so a menu too large for the screen
  // keeps its left and top edges visible. With screen 640, width 700 and edge 16, left becomes -76
  // and then 16.
  if (left + w + edgeWidth > screenWidth) left = screenWidth - w - edgeWidth;
  if (left - edgeWidth < 0) left = edgeWidth;
  if (top + h + edgeHeight > screenHeight) top = screenHeight - h - edgeHeight;
  if (top - edgeHeight < 0) top = edgeHeight;
  contentRect = RECT{left, top, left + w, top + h};
  frameRect = RECT{left - edgeWidth, top - edgeHeight, left + w + edgeWidth, top + h + edgeHeight};
}

std::int32_t CSelectMenu::AddItem(const SelectMenuItem& item) {
  items_.push_back(CopyItem(item));
  // lineFonts_ grows in step with items_, one slot for each line, empty until a font is put there.
  lineFonts_.push_back(nullptr);
  SelectMenuItem* added = items_.back();
  KeepShownCaption(added);
  // A zero height means that no font was set yet: the line is stored unmeasured and the content
  // width stays as it is.
  if (logFont.lfHeight != 0) {
    platform::text::FontRequest request;
    request.face = logFont.lfFaceName;
    request.em = std::abs(static_cast<int>(logFont.lfHeight));
    request.bold = logFont.lfWeight >= 600;
    request.italic = logFont.lfItalic != 0;
    request.antialias = logFont.lfQuality != NONANTIALIASED_QUALITY;
    // Measured with the faces that draw the text; a caption with line breaks is as wide as
    // its widest line.
    int measuredWidth = 0, measuredHeight = 0;
    for (const std::string& line : MeasuredLines(added->caption)) {
      int w = 0, h = 0;
      if (platform::text::MeasureTextExtent(request, line, &w, &h) != platform::text::Status::Ok) {
        LogPrint("AddItem error.");
        return -1;
      }
      measuredWidth = std::max(measuredWidth, w);
      measuredHeight = std::max(measuredHeight, h);
    }
    int n = 1;
    for (const char* p = added->caption; p && *p; ++p) n += *p == '\n';
    if (measuredHeight != 0 && n >= 2) {
      // A caption with breaks sets the row height for the whole menu, with 0.8 of a line as
      // spacing: two lines of 20 give 2.8 * 20 = 56.
      lineHeight = static_cast<std::int32_t>((n + 0.8) * measuredHeight);
      linesPerItem = std::max(linesPerItem, n);
    }
    added->extent = RECT{0, 0, measuredWidth, lineHeight};
    contentWidth = std::max(contentWidth, measuredWidth);
  }
  // Every line is one line height tall, so the lines added before a taller caption grow too.
  contentHeight = Count() * lineHeight;
  Layout();
  return Count() - 1;
}

void CSelectMenu::SetItem(std::int32_t index, const SelectMenuItem& item) {
  if (index < 0) index = current;
  if (index < 0 || index >= Count()) return;
  // Copied before the old line is freed, so the argument may be the very item GetItem returned for
  // this index.
  SelectMenuItem* copy = CopyItem(item);
  KeepShownCaption(copy);
  // The new caption is not measured: the line keeps the old extent, and the content width does not
  // change.
  copy->extent = items_[static_cast<std::size_t>(index)]->extent;
  FreeItem(items_[static_cast<std::size_t>(index)]);
  items_[static_cast<std::size_t>(index)] = copy;
}

void CSelectMenu::KeepShownCaption(SelectMenuItem* item) const {
  if (!font || !item->caption) return;
  // The back buffer: the view is centred in it. A caption is measured and drawn every frame,
  // so what of it cannot show there is not kept (a script's choice may be any length).
  const RECT& view = CurrentView().rect;
  const std::string shown =
      font->ShownText(item->caption, view.left + view.right, view.top + view.bottom, kCaptionLineBytes);
  // Equal length is taken to mean that nothing was cut, and the existing string is kept.
  if (shown.size() == std::strlen(item->caption)) return;
  delete[] item->caption;
  item->caption = Duplicate(shown.c_str());
}

SelectMenuItem* CSelectMenu::GetItem(std::int32_t index) {
  if (index < 0) index = current;
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

// Drops the menu's font along with the lines. Until SetFont is called again captions are not
// shortened, though AddItem still measures with the kept logFont. The cursor and scroll values are
// not reset.
void CSelectMenu::ClearItems() {
  for (D3DFont*& f : lineFonts_)
    if (f) f->Release();
  lineFonts_.clear();
  if (font) font->Release();
  font = nullptr;
  for (SelectMenuItem* item : items_) FreeItem(item);
  items_.clear();
  contentWidth = contentHeight = 0;
  Layout();
}

bool CSelectMenu::GetItemRect(RECT* out, std::int32_t index) const {
  if (index < 0) index = current;
  if (!out || index < 0 || index >= Count()) return false;
  const std::int32_t top = contentRect.top + index * lineHeight - scroll;
  out->left = contentRect.left;
  out->right = contentRect.right;
  out->top = std::max(top, contentRect.top);
  out->bottom = std::min(top + lineHeight, contentRect.bottom);
  if (out->bottom < out->top) out->bottom = out->top;
  return true;
}

void CSelectMenu::ClampScroll() {
  if (height == kMenuAuto) {
    scroll = 0;
    return;
  }
  // Content shorter than the view makes the difference negative; the outer max turns that into 0.
  scroll = std::max(0, std::min(scroll, contentHeight - height));
}

bool CSelectMenu::MoveCursor(std::int32_t step) {
  if (flags & (kMenuDisabled | kMenuInactive)) return false;
  const std::int32_t count = Count();
  const std::int32_t before = current;
  if (count == 0) {
    current = 0;
  } else {
    std::int32_t next = current + step;
    if (flags & kMenuWrap) {
      while (next < 0) next += count;
      next %= count;
    } else {
      next = std::clamp(next, 0, count - 1);
    }
    // The target cannot be chosen, so the walk goes on in the direction of the step to the next
    // enabled line.
    if (items_[static_cast<std::size_t>(next)]->flags & kItemDisabled) {
      int direction = step < 0 ? -1 : 1;
      // Only a single step may go round the end while searching, and only once; page-sized steps
      // turn back there instead.
      bool wrapAllowed = (flags & kMenuWrap) && std::abs(step) == 1;
      std::int32_t i = next;
      // Every line is seen at most twice before the walk is back where it started.
      for (int guard = 0; guard < 2 * count + 4; ++guard) {
        i += direction;
        if (i < 0 || i >= count) {
          if (wrapAllowed) {
            i = (i + count) % count;
            wrapAllowed = false;
          } else {
            direction = -direction;
            i += direction;
            continue;
          }
        }
        if (i == before || !(items_[static_cast<std::size_t>(i)]->flags & kItemDisabled)) break;
      }
      // The walk can also run out of tries, so its result is checked again before it is used as an
      // index; failing that, the cursor does not move.
      next = (i >= 0 && i < count && (i == before || !(items_[static_cast<std::size_t>(i)]->flags & kItemDisabled)))
                 ? i
                 : before;
    }
    current = next;
  }
  ResetCursorTimers();
  const std::int32_t view = ViewHeight();
  if (current * lineHeight < scroll) scroll = current * lineHeight;
  if ((current + 1) * lineHeight > scroll + view) scroll = (current + 1) * lineHeight - view;
  // When all lines fit, an offset of a row or more is dropped. The first test guards the division.
  if (lineHeight > 0 && count <= HeightSetting() / lineHeight && scroll >= lineHeight) scroll = 0;
  if (current != before) {
    // The handler may delete this menu, so no member is touched afterwards until the reference
    // confirms that it is still open.
    const Ref self(this);
    Notify(kEventCursor, current);
    if (!self) return true;
    if ((flags & (kMenuPointerFollows | kMenuMovedByKeys)) && SelectMenus().dragMode == 0) flags |= kMenuCursorMoved;
  }
  return true;
}

void CSelectMenu::Activate() {
  SelectMenuState& s = SelectMenus();
  if (s.active == this) return;
  const Ref self(this);
  if (CSelectMenu* old = s.active) {
    const Ref before(old);
    // The old menu's handler may have deleted it while losing focus, so it is checked before it is
    // told that its cursor is gone (-1). An answer other than 0 suppresses that second event.
    if (old->Notify(kEventFocusLost, reinterpret_cast<std::intptr_t>(this)) == 0 && before)
      old->Notify(kEventCursor, -1);
  }
  if (!self) return;
  // Set only after the old menu was told, so during those events Active still gives the old menu,
  // unless its handler changed that.
  s.active = this;
  if (Notify(kEventFocusTaken, current) == 0 && self) Notify(kEventCursor, current);
  if (!self) return;
  ResetCursorTimers();
  flags |= kMenuCursorMoved;
  wheelAccumulator = g_diApp ? g_diApp->wheelStep : 0;
}

bool CSelectMenu::ActivateIfOpen(CSelectMenu* menu) {
  if (!Exists(menu)) return false;
  menu->Activate();
  return true;
}

void CSelectMenu::LockHeldKeys() { SelectMenus().keyLock = true; }

void CSelectMenu::Deactivate() {
  SelectMenuState& s = SelectMenus();
  // Cleared first, so that the Activate below sends no focus events to the menu that is stepping
  // down.
  s.active = nullptr;
  for (auto it = s.menus.rbegin(); it != s.menus.rend(); ++it) {
    CSelectMenu* m = *it;
    // Searched from the newest backwards; a menu without lines cannot take the focus.
    if (m != this && m->Count() > 0 && !(m->flags & (kMenuHidden | kMenuDisabled | kMenuInactive))) {
      m->Activate();
      // The search must end here: handlers run by Activate may change the list and invalidate the
      // iterator.
      break;
    }
  }
  ResetCursorTimers();
}

LRESULT CSelectMenu::OnWindowMessage(UINT message) {
  if (message == WM_MOUSEMOVE && !SelectMenus().menus.empty()) OnMouseMove();
  // A null path loads nothing and only releases the default pictures; open menus keep the counts
  // they hold.
  if (message == WM_DESTROY) LoadFrameParts(nullptr, SelectMenus().defaultFrame);
  return 0;
}
