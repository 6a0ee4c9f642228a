// The process-wide widget list: widgets sorted by descending group number (the highest is
// the top group: only its widgets get input, and its first widget has the focus), the
// per-frame input sampling and dispatch, the draw pass that masks lower groups with the
// stencil buffer, and the slot of the one help balloon. Every operation holds the group
// lock; the passes tolerate widgets that open, close, regroup or destroy themselves.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "menu2/base_container.h"
#include "menu2/input_event.h"
#include "menu2/widget.h"

class CTextBalloon;

namespace menu2 {

struct GroupSortFunc {
  template <class Entry>
  bool operator()(const Entry& a, const Entry& b) const { return a.item->group > b.item->group; }
  static constexpr bool kSorts = true;
};

using BalloonFactory = std::function<CTextBalloon*(int x, int y)>;

class CWidgets : public CBaseContainer<CWidget*, GroupSortFunc> {
 public:
  CWidgets();
  ~CWidgets() override;

  int CurrentGroup();
  void StartNewGroup(CWidget* widget);
  void RaiseGroup(CWidget* widget);
  void JoinGroup(CWidget* widget, const CWidget* other);
  bool IsGroupHead(const CWidget* widget) const;
  bool BringToFront(CWidget* widget);
  void FrontFirstEnabled();
  CWidget* FocusNext(CWidget* widget);
  CWidget* FocusPrevious(CWidget* widget);
  CWidget* First() const { return entries_.empty() ? nullptr : entries_.front().item; }
  CWidget* Focused() const { return focused_; }

  // Input.
  void ResetInput();
  // Turns one frame's snapshot into queued events (the sampling steps of the update).
  void SampleInput(const InputSnapshot& in);
  const std::deque<InputEvent>& Queue() const { return queue_; }
  // Delivers the queued events to the top group, then the pointer placement step.
  void DeliverQueued();
  bool Dispatch(int group, std::uint32_t flags, const InputEvent& event);
  void PlacePointerPass(bool& looking, int group, bool& anyDrawn, bool& found);
  void ClearPointerRequests();
  void RequestPointerMove() { pointerMove_ = true; }
  // Forgets the last pointer position: the next frame posts a pointer move again.
  void ResetLastPointer() { lastX_ = lastY_ = kNoPointer; }
  bool PointerOverItem() const { return overItem_; }

  // Balloons.
  unsigned ShowBalloon(BalloonFactory factory, float x, float y);
  unsigned ShowBalloonText(const char* text, float x, float y);
  void HideBalloon(unsigned id);
  void StepBalloon(double dt);
  CTextBalloon* ShownBalloon() const { return shown_; }
  bool BalloonPending() const { return pending_ != nullptr; }

  // Drawing; the frame tick then calls EndFrame.
  void Draw();
  void EndFrame();
  // The stencil references of the last masked draw, per widget in drawing order (tests).
  struct MaskRecord {
    CWidget* widget;
    unsigned maskRef;   // written in the mask pass
    unsigned testRef;   // tested in the masked pass (stencil maximum for the top group)
    bool always;        // top group: drawn everywhere
  };
  const std::vector<MaskRecord>& LastMask() const { return lastMask_; }
  void ForgetStencilProbe() { stencilState_ = 0; }

  unsigned minimumDrawnGroup = 0;
  int placementFrames = 0;
  unsigned frame = 2;
  unsigned previousFrame = 1;

 protected:
  void OnErased() override;
  void OnSorted() override;

 private:
  struct BalloonRequest {
    unsigned id;
    BalloonFactory factory;
    float x, y;
    double delay;
  };
  void DropBalloon();
  void DropRequest();
  void DrawBalloon();
  bool Drawable(const CWidget* w) const;
  bool StencilUsable();
  void Post(std::int32_t id, std::uint32_t flags);

  int groupCounter_ = 1;
  CWidget* focused_ = nullptr;
  std::deque<InputEvent> queue_;
  int states_[kInputIdCount] = {};
  double repeatAt_[kInputIdCount] = {};
  std::int32_t lastX_ = kNoPointer, lastY_ = kNoPointer;
  long wheelAccumulator_ = 0;
  bool inputSeen_ = true;
  bool pointerMove_ = true;
  bool overItem_ = false;
  std::int32_t pointerX_ = kNoPointer, pointerY_ = kNoPointer;
  int stencilState_ = 0;
  unsigned stencilMaximum_ = 0;
  std::unique_ptr<BalloonRequest> pending_;
  CTextBalloon* shown_ = nullptr;
  unsigned shownId_ = 0;
  unsigned balloonStamp_ = 0;
  std::vector<MaskRecord> lastMask_;
};

CWidgets& GetWidgets();

// The frame tick's widget update: samples the input devices, delivers the events, runs the
// balloon timer and advances the per-frame objects.
void UpdateWidgets(double dt);
// The frame tick's draw of the widget list, followed by the frame counters' step.
void DrawWidgets();

}  // namespace menu2
