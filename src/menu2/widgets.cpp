/*
 * Keeps widgets ordered by group and derives top-group membership and focus from that order.
 * Changes to groups or order close the balloon, bump a change counter and leave a sort pending;
 * OnSorted then tells widgets what changed for them. Events pass through the top group's widgets
 * with their flags carried along until a widget stops them. A balloon waits as a request until
 * StepBalloon builds it, and it is closed as soon as the change counter differs from the stamp
 * taken for it.
 */
#include "menu2/widgets.h"

#include <algorithm>

#include "core/cursor.h"
#include "core/settings.h"
#include "graphics/balloon/text_balloon.h"
#include "graphics/d3d_texture.h"
#include "menu2/render_scopes.h"
#include "menu2/serial_ids.h"

namespace menu2 {

CWidgets& GetWidgets() {
  static CWidgets* list = new CWidgets;  // lives to the end: widgets may go after exit handlers
  return *list;
}

CWidgets::CWidgets() { ResetInput(); }

CWidgets::~CWidgets() {
  DropRequest();
  DropBalloon();
}

void CWidgets::OnErased() {
  if (needsSort_) Sort();
  else OnSorted();
}

void CWidgets::OnSorted() {
  if (entries_.empty()) {
    focused_ = nullptr;
    return;
  }
  const int top = entries_.front().item->group;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    CWidget* w = entries_[i].item;
    const bool in = w->group == top;
    if (in != w->inTopGroup) {
      w->inTopGroup = in;
      w->SetTopGroup(in);
    }
  }
  CWidget* first = entries_.front().item;
  if (first == focused_) return;
  // An erased widget can still be remembered here, so it is looked up by pointer before being
  // called.
  if (focused_ && Contains(focused_)) focused_->SetFocus(false);
  focused_ = first;
  first->SetFocus(true);
}

int CWidgets::CurrentGroup() {
  std::lock_guard lock(GroupLock());
  Sort();
  // The counter falls back to the top group, so numbers are reused: after group 5 closes above
  // group 3, the next new group is 4.
  groupCounter_ = entries_.empty() ? 1 : entries_.front().item->group;
  return groupCounter_;
}

void CWidgets::StartNewGroup(CWidget* widget) {
  std::lock_guard lock(GroupLock());
  widget->group = ++groupCounter_;
  HideBalloon(0);
  BumpCounter(changes_);
  needsSort_ = true;
}

void CWidgets::RaiseGroup(CWidget* widget) {
  std::lock_guard lock(GroupLock());
  const int old = widget->group;
  ++groupCounter_;
  for (Entry& e : entries_)
    if (e.item->group == old) e.item->group = groupCounter_;
  // Set apart from the loop so that a widget that is not in the list gets the number too.
  widget->group = groupCounter_;
  auto it = Find(widget);
  if (it != entries_.end() && widget->enabled) MoveToFront(it);
  HideBalloon(0);
  BumpCounter(changes_);
  needsSort_ = true;
}

void CWidgets::JoinGroup(CWidget* widget, const CWidget* other) {
  std::lock_guard lock(GroupLock());
  if (widget->group == other->group) return;
  widget->group = other->group;
  HideBalloon(0);
  BumpCounter(changes_);
  needsSort_ = true;
}

bool CWidgets::IsGroupHead(const CWidget* widget) const {
  std::lock_guard lock(GroupLock());
  auto it = Find(const_cast<CWidget*>(widget));
  if (it == entries_.end()) return false;
  return it == entries_.begin() || std::prev(it)->item->group != widget->group;
}

bool CWidgets::BringToFront(CWidget* widget) {
  std::lock_guard lock(GroupLock());
  HideBalloon(0);
  auto it = Find(widget);
  // An unlisted or already first widget counts as success even when disabled; false means a
  // disabled widget further back.
  if (it == entries_.end() || it == entries_.begin()) return true;
  if (!widget->enabled) return false;
  MoveToFront(it);
  BumpCounter(changes_);
  needsSort_ = true;
  return true;
}

void CWidgets::FrontFirstEnabled() {
  std::lock_guard lock(GroupLock());
  auto it = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.item->enabled; });
  if (it == entries_.end() || it == entries_.begin()) return;
  MoveToFront(it);
  HideBalloon(0);
  BumpCounter(changes_);
  needsSort_ = true;
}

namespace {

// A focus candidate: another enabled widget of the group that takes part in focus moves.
template <class Better>
CWidget* PickFocus(const std::deque<CBaseContainer<CWidget*, GroupSortFunc>::Entry>& entries, CWidget* w,
                   Better better) {
  // The first pointer holds the nearest id beyond the current one in the wanted direction, the
  // second the place where the search wraps. Among ids 3, 5 and 8 going up, 5 leads to 8, while 8
  // finds nothing beyond and wraps to 3. With no other candidate the widget itself is returned.
  CWidget* after = nullptr;
  CWidget* extreme = nullptr;
  const unsigned id = static_cast<unsigned>(w->serialId);
  for (const auto& e : entries) {
    CWidget* c = e.item;
    if (c == w || !c->enabled || c->group != w->group || !c->TakesFocusMoves()) continue;
    const unsigned cid = static_cast<unsigned>(c->serialId);
    if (better(id, cid) && (!after || better(cid, static_cast<unsigned>(after->serialId)))) after = c;
    if (!extreme || better(cid, static_cast<unsigned>(extreme->serialId))) extreme = c;
  }
  return after ? after : extreme ? extreme : w;
}

}  // namespace

CWidget* CWidgets::FocusNext(CWidget* widget) {
  std::lock_guard lock(GroupLock());
  SortIfNeeded();
  if (entries_.empty()) return nullptr;
  CWidget* w = widget ? widget : entries_.front().item;
  CWidget* r = PickFocus(entries_, w, [](unsigned a, unsigned b) { return a < b; });
  BringToFront(r);
  return r;
}

CWidget* CWidgets::FocusPrevious(CWidget* widget) {
  std::lock_guard lock(GroupLock());
  SortIfNeeded();
  if (entries_.empty()) return nullptr;
  CWidget* w = widget ? widget : entries_.front().item;
  CWidget* r = PickFocus(entries_, w, [](unsigned a, unsigned b) { return a > b; });
  BringToFront(r);
  return r;
}

bool CWidgets::Dispatch(int group, std::uint32_t flags, const InputEvent& event) {
  return Walk(true, [&](CWidget* w) {
    // Widgets not drawn in the last completed frame get no input, so one opened by this event
    // cannot react to it before it has been shown.
    if (w->enabled && w->group == group && w->drawnFrame == previousFrame) {
      flags = w->Input(event, flags);
      flags |= kDispatchSeen;
    }
    if (flags & kDispatchOverItem) overItem_ = true;
    return (flags & kDispatchStop) != 0;
  });
}

void CWidgets::PlacePointerPass(bool& looking, int group, bool& anyDrawn, bool& found) {
  Walk(true, [&](CWidget* w) {
    if (!looking || w->drawnFrame != previousFrame) return false;
    anyDrawn = true;
    if (w->placementRequest != 0 && w->enabled && w->group == group) {
      found = true;
      // A widget that returns false leaves the search open, and the next requesting widget of the
      // group is tried.
      if (w->PlacePointer(w->placementRequest == 2, w->placementForce)) looking = false;
    }
    return false;
  });
}

void CWidgets::ClearPointerRequests() {
  Walk(true, [](CWidget* w) {
    w->placementRequest = 0;
    return false;
  });
}

// ---- Balloon slot ----

void CWidgets::DropRequest() { pending_.reset(); }

void CWidgets::DropBalloon() {
  if (shown_) {
    CTextBalloon* b = shown_;
    // Cleared before Close, so a nested hide finds no balloon and does not delete it twice.
    shown_ = nullptr;
    b->Close();
    delete b;
  }
  shownId_ = 0;
}

namespace {
unsigned g_balloonIds = 0;
}  // namespace

unsigned CWidgets::ShowBalloon(BalloonFactory factory, float x, float y) {
  std::lock_guard lock(GroupLock());
  DropRequest();
  DropBalloon();
  if (!g_Settings.BalloonEnable || !factory) return 0;
  BumpCounter(g_balloonIds);
  const double delay = std::max(0, g_Settings.BalloonTime) / 1000.0;
  pending_ = std::make_unique<BalloonRequest>(BalloonRequest{g_balloonIds, std::move(factory), x, y, delay});
  // Sorting first lets pending work finish, so its effects on the change counter are in the stamp
  // and do not close this balloon.
  SortIfNeeded();
  balloonStamp_ = changes_;
  return pending_->id;
}

unsigned CWidgets::ShowBalloonText(const char* text, float x, float y) {
  if (!g_Settings.BalloonEnable || !text || !*text) return 0;
  // Copied because the factory runs after the delay, when the caller's text may be gone.
  std::string copy = text;
  return ShowBalloon(
      [copy](int bx, int by) -> CTextBalloon* {
        CTextureDivisorGuard divisor;
        g_textureSizeDivisor = 1;
        return CTextBalloon::CreateWithText(bx, by, copy.c_str(), nullptr);
      },
      x, y);
}

void CWidgets::HideBalloon(unsigned id) {
  std::lock_guard lock(GroupLock());
  // Id 0 hides whatever is shown or waiting. An outdated id matches nothing, so a late caller does
  // not close a newer balloon.
  if (id == 0 || (shown_ && id == shownId_)) {
    DropRequest();
    DropBalloon();
  } else if (pending_ && pending_->id == id) {
    DropRequest();
  }
}

void CWidgets::StepBalloon(double dt) {
  std::lock_guard lock(GroupLock());
  if (pending_) {
    pending_->delay -= dt;
    if (pending_->delay <= 0) {
      if (g_Settings.BalloonEnable) {
        CTextBalloon* made = pending_->factory(static_cast<int>(pending_->x + 0.5f), static_cast<int>(pending_->y + 0.5f));
        DropBalloon();
        shown_ = made;
        if (shown_) shown_->flags |= kBalloonHidden;
        shownId_ = shown_ ? pending_->id : 0;
      } else {
        DropBalloon();
      }
      DropRequest();
      SortIfNeeded();
      // Stamped anew after the factory has run, so changes it made do not close the balloon in the
      // check below.
      balloonStamp_ = changes_;
    }
  }
  if (pending_ || shown_) {
    SortIfNeeded();
    if (changes_ != balloonStamp_ || !g_Settings.BalloonEnable) {
      DropRequest();
      DropBalloon();
    }
  }
}

}  // namespace menu2
