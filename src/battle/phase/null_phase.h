// Phases that do nothing: they end in the first frame in which the clock runs.
#pragma once

#include "battle/phase/root_phase.h"

namespace velmora::battle {

namespace detail {
inline constexpr char dummy_name[] = "dummy";
inline constexpr char pre_command_name[] = "pre_command";
inline constexpr char post_command_name[] = "post_command";
inline constexpr char end_turn_name[] = "end_turn";
}  // namespace detail

template <int N, const char* Name>
class null_phase_t : public root_phase_t {
 public:
  null_phase_t(phase_host_t& system, int side) : root_phase_t(system, side, N, Name) {}
};

using dummy_phase_t = null_phase_t<21, detail::dummy_name>;
using pre_command_phase_t = null_phase_t<6, detail::pre_command_name>;
using post_command_phase_t = null_phase_t<9, detail::post_command_name>;
using end_turn_phase_t = null_phase_t<13, detail::end_turn_name>;

}  // namespace velmora::battle
