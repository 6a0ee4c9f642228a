/*
 * Moves the first turn to advance between widgets through the lifetime of shared tokens. Making a
 * token raises its widget's priority; destroying it restores that widget and picks a holder among
 * the tokens left. The queue keeps weak references in the order of taking, so it never keeps a
 * token alive: the holders' shared pointers do.
 */
#include "battle/input/press_focus.h"

#include <deque>

namespace velmora::battle {

namespace {

std::deque<std::weak_ptr<p_advancable_t::data_t>>& token_queue() {
  static std::deque<std::weak_ptr<p_advancable_t::data_t>> queue;
  return queue;
}

}  // namespace

p_advancable_t::data_t::data_t(std::int32_t resting, std::weak_ptr<p_advancable_t> w)
    : resting_priority(resting), widget(std::move(w)) {
  if (auto live = widget.lock()) live->set_priority(kPressFocusPriority);
}

p_advancable_t::data_t::~data_t() {
  if (auto live = widget.lock()) live->set_priority(resting_priority);
  auto& queue = token_queue();
  // Tokens that died (this one included: its weak reference has expired) leave the queue;
  // the oldest live token whose widget lives takes the focus back.
  for (auto it = queue.begin(); it != queue.end();) {
    auto token = it->lock();
    if (!token) {
      it = queue.erase(it);
      continue;
    }
    if (auto other = token->widget.lock()) {
      other->set_priority(kPressFocusPriority);
      return;
    }
    ++it;
  }
}

std::shared_ptr<p_advancable_t::data_t> take_press_focus(p_advancable_t& widget) {
  auto& queue = token_queue();
  for (auto it = queue.begin(); it != queue.end();) {
    if (auto token = it->lock()) {
      if (auto other = token->widget.lock()) other->set_priority(token->resting_priority);
      ++it;
    } else {
      it = queue.erase(it);
    }
  }
  // Made only after the loop above: the widget may already have an older token, and lowering it
  // later would undo the new raise. The widget must be owned by a shared_ptr, or its priority
  // stays unchanged.
  auto token = std::make_shared<p_advancable_t::data_t>(widget.resting_priority, widget.weak_from_this());
  queue.push_back(token);
  return token;
}

std::size_t live_press_tokens() {
  std::size_t n = 0;
  for (const auto& w : token_queue()) n += !w.expired();
  return n;
}

}  // namespace velmora::battle
