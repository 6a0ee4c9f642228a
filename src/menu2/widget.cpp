/*
 * Ties a widget's lifetime to the shared list, taking an id and a place in the current top group
 * on construction and giving both up on destruction, and hands group and focus changes on to the
 * list.
 */
#include "menu2/widget.h"

#include "menu2/serial_ids.h"
#include "menu2/widgets.h"

namespace menu2 {

CWidget::CWidget(float px, float py) : serialId(AcquireSerialId()), x(px), y(py) {
  std::lock_guard lock(GroupLock());
  CWidgets& list = GetWidgets();
  // Read before Insert, because CurrentGroup sorts the list and this widget's group has no value
  // yet.
  group = list.CurrentGroup();
  list.Insert(this);
  list.placementFrames = 2;
}

CWidget::~CWidget() {
  GetWidgets().Erase(this);
  ReleaseSerialId();
}

bool CWidget::PlacePointer(bool, bool) { return false; }
void CWidget::SetTopGroup(bool) {}
void CWidget::SetFocus(bool) {}

void CWidget::SetEnabled(bool value) {
  std::lock_guard lock(GroupLock());
  if (enabled == value) return;
  enabled = value;
  if (value) GetWidgets().FrontFirstEnabled();
}

bool CWidget::BringToFront() {
  if (!enabled) return false;
  return GetWidgets().BringToFront(this);
}

void CWidget::BringGroupToFront() { GetWidgets().RaiseGroup(this); }

bool CWidget::JoinGroupOf(const CWidget* other) {
  if (!other) return false;
  GetWidgets().JoinGroup(this, other);
  return true;
}

bool CWidget::IsGroupHead() const { return GetWidgets().IsGroupHead(this); }

void CWidget::RequestPointerPlacement() {
  std::lock_guard lock(GroupLock());
  placementRequest = 1;
  placementForce = false;
  GetWidgets().placementFrames = 2;
}

void CWidget::DrawStamped() {
  // This stamp decides whether the widget gets input on the next update, and keeps it from being
  // drawn again in this frame.
  drawnFrame = GetWidgets().frame;
  Draw();
}

}  // namespace menu2
