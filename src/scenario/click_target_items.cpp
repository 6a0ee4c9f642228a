// The click selection over the scenario's own items: sprite items by their screen offset and
// drawn bounds, layer items by their position and size. An animation's end hook runs on the
// next frame of the scenario, outside the sprite's own animation step.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "core/view.h"
#include "scenario/click_selection.h"
#include "scenario/scenario_items.h"

namespace {

// Without kSpriteLoop the animation can run out, which is what the end hooks wait for.
constexpr std::uint32_t kOnce = kSpritePlaying | kSpriteVisible;
constexpr std::uint32_t kLooping = kSpritePlaying | kSpriteLoop | kSpriteVisible;

// Finds the item by name again on each call, so no item pointer is cached between calls. Sprite
// pointers are kept only in hooks_, which owns a Hook until its animation ends or is replaced;
// OnEnd then moves the action to ended_, where RunEnded picks it up.
class ScenarioClickTargets : public ClickTargetItems {
 public:
  bool HasSprite(const std::string& name) override { return Sprite(name) != nullptr; }
  // The cast cuts the fraction off, so an offset of 12.9 gives 12. A missing sprite gives {0, 0},
  // which could also be a real position, so callers ask HasSprite first.
  POINT SpritePosition(const std::string& name) override {
    const CSprite* s = Sprite(name);
    return s ? POINT{static_cast<LONG>(s->offset[0]), static_cast<LONG>(s->offset[1])} : POINT{0, 0};
  }
  RECT SpriteBounds(const std::string& name) override {
    const CSprite* s = Sprite(name);
    // Inverted bounds become an empty rectangle, which no point can hit in HoverAtPointer because
    // its right and bottom edges are exclusive.
    if (!s || s->bounds.left > s->bounds.right || s->bounds.top > s->bounds.bottom) return RECT{0, 0, 0, 0};
    return s->bounds;
  }
  void PlaySprite(const std::string& name, const std::string& animation, bool once,
                  std::function<void()> onEnd) override {
    CSprite* s = Sprite(name);
    if (!s) return;
    // The old hook goes first, so the animation being replaced cannot run its action later and a
    // sprite has at most one Hook in hooks_.
    ClearSpriteEndHook(name);
    s->SetAnimation(animation.c_str(), once ? kOnce : kLooping, 0.0);
    if (!onEnd) return;
    // The sprite keeps a raw pointer to the Hook. Holding it by unique_ptr keeps that address
    // valid when the vector grows or shifts.
    hooks_.push_back(std::make_unique<Hook>(Hook{this, s, std::move(onEnd)}));
    s->endCallback = &OnEnd;
    s->endArgument = hooks_.back().get();
  }
  void ClearSpriteEndHook(const std::string& name) override {
    CSprite* s = Sprite(name);
    if (!s) return;
    // The sprite must let go of its pointer before the Hook it points to is destroyed below.
    s->endCallback = nullptr;
    s->endArgument = nullptr;
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [s](const auto& h) { return h->sprite == s; }),
                 hooks_.end());
  }
  // The layer's position is taken as its centre. A layer 200 wide at scale 0.5 has a half width of
  // 50. On false, neither output is written.
  bool LayerRect(const std::string& name, POINT* centre, SIZE* half) override {
    const ScenarioItem* item = FindScenarioItem(name.c_str());
    if (!item || !item->layer) return false;
    const CLayer* l = item->layer;
    *centre = {static_cast<LONG>(l->position[0]), static_cast<LONG>(l->position[1])};
    *half = {static_cast<LONG>(l->width * l->scale[0] / 2), static_cast<LONG>(l->height * l->scale[1] / 2)};
    return true;
  }
  void SetLayerEmphasis(const std::string&, double) override {}
  std::vector<std::string> HoverMarks() override {
    std::vector<std::string> marks;
    for (const ScenarioItem* item : ScenarioItems())
      if (!item->name.empty() && item->name[0] == '_') marks.push_back(item->name);
    return marks;
  }
  void HideMark(const std::string& name) override { SetMarkAlpha(name, 0, false); }
  void ReshowMark(const std::string& name) override { SetMarkAlpha(name, 255, true); }
  // Reads the sprite's transitions if the item has a sprite, else the layer's. Only a position or
  // offset transition that has begun counts; if there is none, the result is false and the output
  // stays untouched.
  bool MoveTrackStart(const std::string& prefix, POINT* at) override {
    const ScenarioItem* item = FindScenarioItemByPrefix(prefix.c_str());
    if (!item) return false;
    const std::vector<ItemTransition>* list =
        item->sprite ? &item->sprite->transitions : item->layer ? &item->layer->transitions : nullptr;
    if (!list) return false;
    for (const ItemTransition& t : *list)
      if ((t.kind == kTransPosition || t.kind == kTransOffset) && t.begun) {
        *at = {static_cast<LONG>(t.start[0]), static_cast<LONG>(t.start[1])};
        return true;
      }
    return false;
  }
  // Runs the end hooks that the sprites' animation steps noted.
  void RunEnded() {
    // The queue is swapped out before it is walked, so an end noted while these actions run waits
    // for the next call.
    std::deque<std::function<void()>> ready;
    ready.swap(ended_);
    for (auto& action : ready) action();
  }

 private:
  struct Hook {
    ScenarioClickTargets* owner;
    CSprite* sprite;
    std::function<void()> action;
  };
  static std::int32_t OnEnd(ISprite* sprite, double, void* argument) {
    auto* hook = static_cast<Hook*>(argument);
    sprite->endCallback = nullptr;
    sprite->endArgument = nullptr;
    // The owner is copied out because the erase below destroys the Hook. For the same reason the
    // action is moved out first, and the hook is not read after the erase.
    ScenarioClickTargets* owner = hook->owner;
    owner->ended_.push_back(std::move(hook->action));
    owner->hooks_.erase(std::remove_if(owner->hooks_.begin(), owner->hooks_.end(),
                                       [hook](const auto& h) { return h.get() == hook; }),
                        owner->hooks_.end());
    return 1;
  }
  static CSprite* Sprite(const std::string& name) {
    ScenarioItem* item = FindScenarioItem(name.c_str());
    return item && item->kind == kItemSprite ? item->sprite : nullptr;
  }
  // Without a fade the mark simply stays at the given alpha; with one, an idle step precedes the
  // step that takes the alpha to 0.
  static void SetMarkAlpha(const std::string& name, std::uint32_t alpha, bool fade) {
    ScenarioItem* item = FindScenarioItem(name.c_str());
    if (!item) return;
    std::vector<ItemTransition> list;
    if (fade) {
      list.push_back(MakeTransition(kTransNothing, 0, 0, 0, 2.0));
      list.push_back(MakeTransition(kTransAlpha, 0, 0, 0, 1.0, 0));
    }
    if (item->sprite) {
      // Only the top byte changes: 0x80FFFFFF with alpha 255 becomes 0xFFFFFFFF. The old
      // transitions are cleared next, so an earlier fade cannot go on changing the new alpha.
      item->sprite->colour = (item->sprite->colour & 0xFFFFFFu) | alpha << 24;
      item->sprite->transitions.clear();
      SetSpriteTransitions(item->sprite, list, 0);
    } else if (item->layer) {
      item->layer->SetAlpha(static_cast<BYTE>(alpha));
      item->layer->transitions.clear();
      SetLayerTransitions(item->layer, list, 0);
    }
  }
  std::vector<std::unique_ptr<Hook>> hooks_;
  std::deque<std::function<void()>> ended_;
};

// Built on first use, so the click selection's state can fetch it whenever that state is first set
// up.
ScenarioClickTargets& Targets() {
  static ScenarioClickTargets targets;
  return targets;
}

}  // namespace

ClickTargetItems* ScenarioClickTargets() { return &Targets(); }

// Works on the scenario's own provider even when SetClickTargetItems has chosen another.
void RunClickSelectionEndHooks() { Targets().RunEnded(); }
