// The keyboard and pad drive the pointer on the grid screens: a direction or page input
// picks the next cell (party units by row or by their place in the command list, enemy
// cells by row and column, jumps between the sides), the system pointer is put on that
// cell's picture, and the wait before the key repeats is returned.
#pragma once

#include <functional>
#include <memory>

#include "battle/input/input_screen.h"

namespace velmora::battle {

class grid_key_mover_t {
 public:
  grid_key_mover_t(pc_command_phase_t& phase, bool party_on, bool enemy_on,
                   std::shared_ptr<camera_setting_t> placement = nullptr);
  // The input (input_id_t) → the least seconds before it repeats.
  double operator()(int input);

  // The slot of a party cell: {0, i} for the subject of command i, else {1, row - y0}.
  grid_t slot_of(grid_t cell) const;
  grid_t cell_of(grid_t slot) const;

  pc_command_phase_t* phase;
  std::shared_ptr<camera_setting_t> placement;
  bool active = false;
  bool party_on, enemy_on;
  float values[2] = {0, 0};
  // Puts the pointer on the interrupt button of the deepest command screen.
  std::function<void()> warp_to_interrupt;
  // Whether a point lies on that button.
  std::function<bool(D3DXVECTOR2)> interrupt_hit;

 private:
  grid_t nearest_party(grid_t from, bool with_command) const;
  grid_t search(bool party, bool enemy, bool border, int input);
  double move_to(grid_t target, grid_t from, bool move_camera);
  void bring_into_band(camera_setting_t& camera, const D3DXVECTOR3& cell) const;
};

}  // namespace velmora::battle
