// The base of every on-screen element of the menu toolkit that takes part in input and
// drawing. A widget lists itself in the widget list when it is made and leaves it when it
// goes; the list decides its group, focus, input and drawing order.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>

#include "menu2/input_event.h"

namespace menu2 {

class CWidget : public std::enable_shared_from_this<CWidget> {
 public:
  // FLT_MIN for a coordinate means not set: the widget is centred on the screen.
  CWidget(float x = FLT_MIN, float y = FLT_MIN);
  virtual ~CWidget();
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;

  // Moves the mouse pointer onto the widget's point of interest; true when done.
  virtual bool PlacePointer(bool immediate, bool force);
  virtual void Draw() = 0;
  // Handles one input event; returns the new dispatch flags.
  virtual std::uint32_t Input(const InputEvent& event, std::uint32_t flags) = 0;
  virtual void SetTopGroup(bool top);
  virtual void SetFocus(bool focus);
  // Whether the widget is one of the menus that the focus moves of a group pass between.
  virtual bool TakesFocusMoves() const { return false; }

  void SetEnabled(bool enabled);
  bool BringToFront();
  void BringGroupToFront();
  bool JoinGroupOf(const CWidget* other);
  bool IsGroupHead() const;
  void RequestPointerPlacement();
  void CancelPointerPlacement() { placementRequest = 0; }
  // Stamps the widget with the list's frame counter, then draws it.
  void DrawStamped();

  int serialId;
  std::int32_t dirty = -1;
  bool visible = true;
  bool enabled = true;
  int placementRequest = 1;  // 0 none, 1 animated, 2 immediate
  bool placementForce = false;
  float x, y;
  int group;
  bool inTopGroup = false;
  unsigned drawnFrame = 0;
};

}  // namespace menu2
