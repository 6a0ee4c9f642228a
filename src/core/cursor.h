// The game's own mouse cursor: the requested kind, its animated picture from the current
// cursor set built either as the device's hardware cursor or as a texture that the frame
// tick draws last, and the auto-move that glides the pointer to a target at 60 steps a
// second. The cursor sets themselves are in core/cursor_definitions.h.
#pragma once

#include "platform/win_types.h"

// The kind the game asks for (menus also write it directly): 0 hides the cursor, 1 is the
// ordinary cursor, 2 over a selectable item; 14 means the column-0 picture.
extern int g_cursorKind;
constexpr int kCursorKindNone = 0;
constexpr int kCursorKindRebuild = 14;

// The client point the pointer glides to while "CursorAutoMove" is on; x < 0 means none.
extern POINT MousePointerTarget;

// What the cursor reads of the window system. The engine's own reaches the main window;
// tests install a fake.
class CursorPlatform {
 public:
  virtual ~CursorPlatform() = default;
  virtual bool Framed();
  // Framed mode: the pointer lies inside the window's rectangle.
  virtual bool PointerInWindow();
  virtual bool DisguiseActive();
  // In client coordinates: the pixels of the presented picture (the back buffer), framed or
  // full screen.
  virtual POINT PointerPosition();
  virtual void MovePointer(POINT client);
  // The system cursor over the game window: the arrow, or none.
  virtual void SetSystemCursor(bool arrow);
};
CursorPlatform& GetCursorPlatform();
// Null goes back to the engine's own.
void SetCursorPlatform(CursorPlatform* platform);

// Kind 14 rebuilds the images at once and keeps the requested kind; any other kind is
// shown by the next DrawCursor.
void SetCursorKind(int kind);
// Advances the animation by `step` seconds and rebuilds the picture when the kind, the
// set or the frame changed. False in framed mode while the pointer is outside the window,
// without a device, or when the device refused the picture (logged, images released).
bool DrawCursor(double step);
// The device cursor's wanted visibility; the device is told only on a change unless forced.
void ShowDeviceCursor(bool show, bool force);
void ReleaseCursorImages();

// One 1/60 s step of the glide toward MousePointerTarget (or just noting the pointer).
void MoveCursorToward();
// True while a glide runs and the pointer (client point) stands where its last step put it:
// the pointer was moved by the program, not by the user.
bool PointerOnGlide(POINT client);
// Runs the glide in fixed 1/60 s steps whatever the frame rate.
void UpdateCursorAutoMove(double step);

// The frame tick's cursor step: DrawCursor, the glide, and the software cursor drawn at the
// pointer minus its hot spot (not while a dialog is shown over the game).
void DrawFrameCursor(double step, bool dialogMode);

// True when the current set has a picture (so the system cursor is hidden over the game).
bool CursorImageApplies();
// The "HWCursor" setting.
bool HardwareCursorEnabled();

// What the cursor has built, for the window procedure and tests.
struct CursorStatus {
  int shownKind;
  int builtSet;
  int frame;
  bool wantedVisible;
  bool deviceVisible;
  double animationTime;
  bool hasImage;
  bool hasHardwareCursor;
  bool hasSoftwareCursor;
  POINT autoMoveTarget;
  double autoMoveX, autoMoveY;
};
CursorStatus GetCursorStatus();
