// The press focus: the widget that holds a mouse press (a button widget's press, the camera
// widget's drag) advances before every other widget of the command input. Each holder
// keeps a token; while tokens live the newest holds the focus, and when it dies the oldest
// live token's widget gets the focus back.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/advancer.h"

namespace velmora::battle {

constexpr std::int32_t kPressFocusPriority = -99;

class p_advancable_t : public advancer::advancable_t, public std::enable_shared_from_this<p_advancable_t> {
 public:
  explicit p_advancable_t(std::int32_t resting) : resting_priority(resting) { set_priority(resting); }

  // A press-focus token: while it lives its widget advances at -99.
  struct data_t {
    data_t(std::int32_t resting, std::weak_ptr<p_advancable_t> widget);
    ~data_t();
    data_t(const data_t&) = delete;
    data_t& operator=(const data_t&) = delete;
    std::int32_t resting_priority;
    std::weak_ptr<p_advancable_t> widget;
  };

  std::int32_t resting_priority;
};

// Every live token first gives its widget back its resting priority; then a new token
// for the widget is made, queued and returned.
std::shared_ptr<p_advancable_t::data_t> take_press_focus(p_advancable_t& widget);
// Live tokens in the queue (tests).
std::size_t live_press_tokens();

}  // namespace velmora::battle
