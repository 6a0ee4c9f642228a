// Click selection: the reader picks one of several pictures of the scenario screen with
// the mouse, the arrow keys or the pad. Targets with one code act as one group: they hover,
// animate and answer together. The answer goes to "Code" and the selection history.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct SelectionTarget {
  std::string item;                          // a sprite item or a layer item
  int code = 0;
  std::map<int, std::string> animations;     // 0 normal, 1 hovered, 2 chosen, 3 hover start, 4 hover end
};

// What the click selection needs of the scenario's items (null: no item exists, so
// `_setlink` adds nothing).
class ClickTargetItems {
 public:
  virtual ~ClickTargetItems() = default;
  virtual bool HasSprite(const std::string& name) = 0;
  // The sprite's position and its current bounding rectangle (empty when it has none).
  virtual POINT SpritePosition(const std::string& name) = 0;
  virtual RECT SpriteBounds(const std::string& name) = 0;
  // Plays an animation looping, or once with an end hook (null: no hook); an empty name
  // stops the animation.
  virtual void PlaySprite(const std::string& name, const std::string& animation, bool once,
                          std::function<void()> onEnd) = 0;
  virtual void ClearSpriteEndHook(const std::string& name) = 0;
  // A layer item's centre and half size; false when there is none.
  virtual bool LayerRect(const std::string& name, POINT* centre, SIZE* half) = 0;
  virtual void SetLayerEmphasis(const std::string& name, double value) = 0;
  // The items whose names begin with "_" (hover marks).
  virtual std::vector<std::string> HoverMarks() = 0;
  // The hovered target's mark vanishes at once; every other mark shows and fades again.
  virtual void HideMark(const std::string& name) = 0;
  virtual void ReshowMark(const std::string& name) = 0;
  // The start point of the first move track of an item whose name begins with `prefix`.
  virtual bool MoveTrackStart(const std::string& prefix, POINT* at) = 0;
};
void SetClickTargetItems(ClickTargetItems* items);
ClickTargetItems* GetClickTargetItems();
// The scenario's own items (the provider until another is set), and the frame's step that
// runs the end hooks of their animations that ended.
ClickTargetItems* ScenarioClickTargets();
void RunClickSelectionEndHooks();

const std::vector<SelectionTarget>& SelectionTargets();
bool ClickSelectionActive();
bool ClickSelectionCancellable();
int HoveredTarget();

// `_setlink` and `_startlink`.
void AddSelectionTarget(const char* item, int code, const char* const* animations);
// A selection with no target that may not be cancelled does not start: "Code" becomes -1 (a
// recorded answer, as a cancel's) and the log says why.
void StartClickSelection(bool cancellable, const char* cursorTarget);

void HoverTargetGroup(int index);
void UnhoverTargetGroup();
// A target index, or -1 to cancel.
void ChooseTarget(int index);
// The scenario process's window-message steps.
void HoverAtPointer(POINT client);
void MoveHoverByKey(int virtualKey);
// Return chooses, Escape and Space cancel, arrows move the hover; true when handled.
bool ClickSelectionKey(int virtualKey);
// Each frame: a key held since the selection started counts again once it was let go.
void ForgetReleasedStartKeys();
// The pointer kind the scenario asks for: the selectable-item shape while a click
// selection waits (and over its targets), else the ordinary one.
int ScenarioCursorKind();
// Left chooses the hovered target, right cancels.
void ClickSelectionButton(bool left);
// Each frame while targets exist: the pad sends arrow, Return and Space key messages.
void EmulateKeysFromPad(double step);
// Empties the targets and ends the selection (the display is cleared or reset).
void ClearClickSelection();
// Whether the sprite is one of the targets' sprites.
bool IsClickSelectionTarget(const void* sprite);
