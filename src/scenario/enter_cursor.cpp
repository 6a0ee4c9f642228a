/*
 * Shows the mark of a waiting page, either as an animated sprite that also tells auto and skip
 * mode, or as a bobbing glyph when there is no sprite. The state lives in Scenario(): bit 1 of
 * cursorFlags (value 1) stops further attempts to make the sprite, and value 2 records that the
 * mark is wanted. PlaceEnterCursor makes or deletes the sprite, positions it and combines the wish
 * with the state of the message window. Mode changes run as a chain of one-shot animations, each
 * of whose end callbacks picks the next.
 */
#include "scenario/enter_cursor.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/timer.h"
#include "core/view.h"
#include "graphics/d3d_font.h"
#include "graphics/sprite/sprite.h"
#include "scenario/message_window.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_state.h"
#include "scenario/text_queue.h"

namespace {

constexpr std::uint32_t kPlayOnce = 25;
constexpr std::uint32_t kEnterCursorLoop = 0x18;
constexpr const char kGlyph[] = "\x81\xA5";  // "▼"

// -1 not looked up, 0 missing, 1 present.
int g_spriteFileState = -1;

// The lookup is done once and remembered, found or not, until ForgetEnterCursorFile resets it.
bool SpriteFileExists() {
  if (g_spriteFileState < 0) g_spriteFileState = LocateFile(GetResourcePath(11, "dibo"), nullptr, nullptr) ? 1 : 0;
  return g_spriteFileState == 1;
}

const char* Word(bool autoMode) { return autoMode ? "AUTO" : "SKIP"; }

bool Is(const ISprite* sprite, const std::string& name) { return sprite->animationName == name; }

// Declared early because this function and the end callback refer to each other.
void StartModeAnimation(ISprite* sprite, bool on);

// At the end of each one-shot animation: the loop or "STANDARD" follows; a mode that
// changed meanwhile starts the other transition.
std::int32_t OnModeAnimationEnd(ISprite* sprite, double, void*) {
  ScenarioState& s = Scenario();
  // Cleared before anything new starts: StartModeAnimation sets it again when another one-shot
  // follows, while a loop must run without it.
  sprite->endCallback = nullptr;
  const bool wasOn = sprite->animationName.ends_with("_BEGIN");
  const bool autoNow = AutoModeFlag != 0;
  const bool wantOn = autoNow || s.skipNow;
  // The second half catches a switch between the modes. If "SKIP_BEGIN" ends while auto is on,
  // both flags say on but the indicator still says skip, so "AUTO_BEGIN" starts directly, without
  // "SKIP_END".
  if (wantOn != wasOn || (wasOn && (autoNow != (s.indicatorShowsAuto != 0)))) {
    StartModeAnimation(sprite, wantOn);
    return 0;
  }
  // SetAnimation is given a new set of flags, so the present visibility is carried over; otherwise
  // changing animation could show a hidden mark or hide a shown one.
  const std::uint32_t visible = sprite->flags & kSpriteVisible;
  if (wasOn)
    sprite->SetAnimation(Word(s.indicatorShowsAuto != 0), kEnterCursorLoop | visible, 0.0);
  else
    sprite->SetAnimation("STANDARD", kEnterCursorLoop | visible, 0.0);
  s.modeShown = autoNow ? 1 : 0;
  return 0;
}

void StartModeAnimation(ISprite* sprite, bool on) {
  ScenarioState& s = Scenario();
  const std::uint32_t visible = sprite->flags & kSpriteVisible;
  // The word is updated only when a mode starts. When it ends, AutoModeFlag may already be 0, and
  // the kept value still gives "AUTO_END" after "AUTO".
  if (on) s.indicatorShowsAuto = AutoModeFlag ? 1 : 0;
  const std::string name = std::string(Word(s.indicatorShowsAuto != 0)) + (on ? "_BEGIN" : "_END");
  sprite->endCallback = OnModeAnimationEnd;
  // On failure no end is awaited, so the callback is removed. A mode that was ending then goes
  // straight to "STANDARD".
  if (!sprite->SetAnimation(name.c_str(), (kPlayOnce & ~kSpriteVisible) | visible, 0.0)) {
    sprite->endCallback = nullptr;
    if (!on) sprite->SetAnimation("STANDARD", kEnterCursorLoop | visible, 0.0);
  }
}

// Screen sprites are drawn at their offset, at depth 1.0.
void PlaceScreenSprite(ISprite* sprite, int x, int y) {
  sprite->offset[0] = static_cast<float>(x);
  sprite->offset[1] = static_cast<float>(y);
  sprite->offset[2] = 1.0f;
}

// The mark belongs to a page on screen: its window is shown and has a frame or text. A window
// hidden (by the reader, a message box, a battle) or never drawn (no window pictures) leaves
// no mark behind; the mark's own visibility comes back with the window.
bool MarkHasItsWindow() {
  const MessageWindow& w = CurrentMessageWindow();
  return w.state == 2 && (w.frame || w.lineIndex > 0);
}

bool CursorVisible() {
  const ISprite* sprite = Scenario().enterCursor;
  return sprite && (sprite->flags & kSpriteVisible);
}

}  // namespace

void ForgetEnterCursorFile() { g_spriteFileState = -1; }

void DeleteEnterCursor() {
  ScenarioState& s = Scenario();
  delete s.enterCursor;
  s.enterCursor = nullptr;
}

// True means that nothing failed, not that a sprite exists: it is also returned when the glyph is
// to be used.
bool CreateEnterCursor() {
  ScenarioState& s = Scenario();
  // With 3, EnsureEnterCursor stops trying and the mark counts as wanted. Once a sprite is to be
  // made this becomes 0, so a failed ISprite::Create is tried again on the next call.
  s.cursorFlags = 3;
  if (!s.cursorEnabled || s.cursorWithoutSprite || !SpriteFileExists()) return true;
  DeleteEnterCursor();
  s.cursorFlags = 0;
  ISprite* sprite = ISprite::Create("dibo");
  if (!sprite) return false;
  const double m = CurrentView().scale;
  const POINT at = CurrentMessageWindow().anchor[0];
  PlaceScreenSprite(sprite, at.x, at.y);
  sprite->scale[0] = sprite->scale[1] = sprite->scale[2] = static_cast<float>(m);
  sprite->filter = m == 1.0 ? 1 : 2;
  sprite->SetAnimation("STANDARD", kEnterCursorLoop, 0.0);
  s.enterCursor = sprite;
  return true;
}

void EnsureEnterCursor() {
  ScenarioState& s = Scenario();
  if (s.enterCursor || (s.cursorFlags & 1)) return;
  // A sprite made late (after a load, a reset or a settings change) shows the mark as it was
  // shown before: a page that already waits has no typing left to show it again.
  const bool shown = (s.cursorFlags & 2) != 0;
  // The wish was read beforehand because CreateEnterCursor overwrites cursorFlags.
  if (CreateEnterCursor() && shown) SetEnterCursorVisible(true);
}

// The wish is recorded even without a sprite, since the glyph and a sprite made later both follow
// it. PlaceEnterCursor sets the sprite's flag again from this wish and the window.
void SetEnterCursorVisible(bool visible) {
  ScenarioState& s = Scenario();
  if (s.enterCursor) {
    if (visible)
      s.enterCursor->flags |= kSpriteVisible;
    else
      s.enterCursor->flags &= ~kSpriteVisible;
  }
  if (visible)
    s.cursorFlags |= 2;
  else
    s.cursorFlags &= ~2;
}

void ShowModeOn() {
  ScenarioState& s = Scenario();
  ISprite* sprite = s.enterCursor;
  if (!CursorVisible()) return;
  const bool autoMode = AutoModeFlag != 0;
  // A loop or opening already under way is not restarted by repeated calls. If it is the opening
  // of the other mode, OnModeAnimationEnd makes the switch when it finishes.
  if (Is(sprite, autoMode ? "AUTO" : "SKIP") || Is(sprite, "AUTO_BEGIN") || Is(sprite, "SKIP_BEGIN")) return;
  StartModeAnimation(sprite, true);
}

void ShowModeOff() {
  ScenarioState& s = Scenario();
  ISprite* sprite = s.enterCursor;
  if (!CursorVisible()) return;
  const std::string word = Word(s.indicatorShowsAuto != 0);
  if (Is(sprite, word + "_END") || Is(sprite, "STANDARD")) return;
  // With no animation set there is no mode to close, so the standing loop starts at once; the mark
  // is known to be visible here.
  if (sprite->animationName.empty()) {
    sprite->SetAnimation("STANDARD", kEnterCursorLoop | kSpriteVisible, 0.0);
    return;
  }
  StartModeAnimation(sprite, false);
}

// Without a draw point, the end of the text is returned as it is. Otherwise the draw point is
// scaled to the view, and the window's origin is taken off.
POINT GetEnterCursorPosition() {
  const TextQueue& q = TextQueueState();
  if (q.drawPointX == kNoDrawPoint) return {q.endX, q.endY};
  const MessageWindow& w = CurrentMessageWindow();
  const double m = CurrentView().scale;
  const int font = CellSize();
  const int lift = static_cast<int>(1.99 * m);
  const int left = CurrentView().rect.left, top = CurrentView().rect.top;
  POINT p;
  p.x = q.endX + static_cast<int>(q.drawPointX * m + left) - w.originX - lift;
  // The first term raises the mark: for a cell size of 24, -26.4 is cut to -26, and 4 * -26 / 9
  // gives -11 in whole numbers.
  p.y = static_cast<int>(4 * static_cast<int>(-1.1 * font) / 9) + static_cast<int>(q.drawPointY * m + top) + q.endY -
        lift - w.originY;
  return p;
}

void PlaceEnterCursor() {
  ScenarioState& s = Scenario();
  if (!s.cursorEnabled || s.cursorWithoutSprite) {
    DeleteEnterCursor();
  } else {
    EnsureEnterCursor();
  }
  if (!s.cursorEnabled) return;
  const MessageWindow& w = CurrentMessageWindow();
  POINT at = w.anchor[0];
  const int fontSize = CellSize();
  // During skipping the mark stays at the window's anchor even if it normally follows the text.
  if (s.cursorFollowsText && !s.skipNow) {
    const POINT end = GetEnterCursorPosition();
    at.x = end.x + CurrentView().rect.left;
    at.y = end.y + TextLayerTop();
    if (s.enterCursor) at.y += static_cast<int>(static_cast<int>(1.1 * fontSize) * 0.35);
  }
  // Worked out afresh on each call, so hiding the window hides the mark without losing the wish to
  // show it.
  const bool shown = (s.cursorFlags & 2) && MarkHasItsWindow();
  if (s.enterCursor) {
    PlaceScreenSprite(s.enterCursor, at.x, at.y);
    if (shown)
      s.enterCursor->flags |= kSpriteVisible;
    else
      s.enterCursor->flags &= ~kSpriteVisible;
    return;
  }
  if (!shown) return;
  D3DFont* font = MessageFont(CurrentMessageWindowIndex());
  if (!font) return;
  const double m = CurrentView().scale;
  // Negative, so it moves the glyph up by a cell and left by half of one: a cell size of 24 gives
  // -26 down the y axis and -13 across.
  const int c = static_cast<int>(-1.1 * fontSize);
  const double t = static_cast<double>(static_cast<std::int64_t>(GetElapsedTime() * 1000.0));
  // The absolute sine keeps the offset from 0 to 4 pixels at scale 1, always downward, repeating
  // about every 1046 ms.
  const int bob = static_cast<int>(4 * m * std::fabs(std::sin(t / 333.0)));
  // The font belongs to the message window's text, so its colour is put back after the glyph is
  // drawn in white.
  const D3DCOLOR old = font->colour;
  font->colour = 0xFFFFFFFF;
  D3DFont::DrawAt(font, at.x + c / 2, at.y + c + bob, kGlyph);
  font->colour = old;
}
