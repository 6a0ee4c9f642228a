/*
 * Runs the advance, prepare and draw passes over the member lists, and holds the one counter per
 * member type that its base class template takes by address.
 */
#include "framework/advancer.h"

namespace velmora::advancer {

std::uint32_t advancable_modified = 0;

void advancable_ex_t::advance(const advance_context_t& context) {
  if (state_ == kNotBegun) {
    if (!can_begin(context)) return;
    // Set before begin, so a nested advance cannot begin the object twice. The frame that begins
    // it also steps it.
    state_ = kBeginning;
    begin(context);
    state_ = kRunning;
  }
  step(context);
}

void advancables_t::advance(const advance_context_t& context) {
  managed([&](advancable_t* member) { member->advance(context); });
}

}  // namespace velmora::advancer

namespace velmora::drawer {

std::uint32_t drawable_modified = 0;

void drawables_t::prepare_members() {
  managed([](drawable_t* member) { member->prepare(); });
}

void drawables_t::draw_members() {
  plain([](drawable_t* member) { member->draw(); });
}

}  // namespace velmora::drawer

namespace velmora::renderer {
std::uint32_t renderable_modified = 0;
}

namespace velmora::field {
std::uint32_t environment_modifier_modified = 0;
}
