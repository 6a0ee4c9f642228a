// Preeffects: 3D effects of battle skills, conditions and comments described by data. The
// table "btEffect" gives, for an effect key, steps that fix the effect number, its scale,
// angle and two values, and place it relative to the acting unit, the targets or their
// centre. A key is compiled into a request on its first use; a request is launched for an
// actor and a target, a launcher for an actor and a list of targets (possibly spread over
// time by distance, or attached to the target unit).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "framework/advancer.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/suicidable.h"

namespace velmora::battle {

class grid_manager_t;
class phase_host_t;
class unit_t;

// One step of a key: an opcode and six operands, each an integer or a float by opcode.
struct preeffect_step_t {
  std::int32_t opcode = 0;
  std::uint32_t operands[6] = {};

  float f(int i) const {
    float v;
    std::memcpy(&v, &operands[i - 1], sizeof v);
    return v;
  }
  std::int32_t i(int i) const { return static_cast<std::int32_t>(operands[i - 1]); }
};

// The target record of a launch: the target units, the centre point (the world position of
// the target cell), one position per target unit, and the centre of those positions worked
// out on first use.
struct launch_target_t {
  launch_target_t() = default;
  launch_target_t(const launch_target_t& other);
  launch_target_t& operator=(const launch_target_t& other);

  // The centre of the positions' bounding sphere (their mean); the centre point when there
  // are none or their centre is not finite.
  const D3DXVECTOR3& positions_centre();

  std::int32_t values[2] = {0, 0};
  std::vector<std::weak_ptr<unit_t>> units;
  D3DXVECTOR3 centre{0, 0, 0};
  std::vector<D3DXVECTOR3> positions;
  std::unique_ptr<D3DXVECTOR3> owned_centre;
};

// The effect request of a key. The request's position is position A, its target position B
// (y NaN while unset), its direction field the angle in degrees, param1 and param2 values A
// and B (for some opcodes integers, held bit for bit).
struct preeffect_t {
  preeffect_t();
  // The request of a table id: key 0x0FF00000 | id, not compiled yet.
  explicit preeffect_t(std::int32_t table_id);
  virtual ~preeffect_t() = default;

  // Places and launches the effect for an actor and one target (either may be empty); no
  // grant is made. Positions and scale are left as they were.
  void launch_between(const std::shared_ptr<unit_t>& actor, const std::shared_ptr<unit_t>& target);

  EffectRequest request;
  std::vector<preeffect_step_t> params;
  std::int32_t reserved = 0;
  D3DXVECTOR3 reference{0, 0, 0};
  std::int32_t grant_id = 0;
  std::int32_t grant_mode = 0;
  // The grid whose cells opcode 31 places on (the table's grid; none: the step only moves
  // the depth).
  const grid_manager_t* grid = nullptr;
};

// A request made for one actor and target record, fired once or several times at a list of
// targets. With opcode 25 first it places one effect per target (keeping a copy of the
// record), else one effect for all.
struct preeffect_launcher_t : preeffect_t {
  // A launch held back by its delay; when it runs out the effect is launched (or granted)
  // for its target.
  class launch_t : public advancer::advancable_t, public suicidable_t {
   public:
    launch_t(const preeffect_t& request, double delay, std::weak_ptr<unit_t> target);
    void advance(const advancer::advance_context_t& context) override;

    EffectRequest request;
    double delay;
    std::int32_t grant_id;
    std::int32_t grant_mode;
    std::weak_ptr<unit_t> target;
  };

  // Launches for the actor (may be empty) at the targets; positions and scale are left as
  // they were, so a launcher may be fired again.
  void fire(phase_host_t& system, const std::shared_ptr<unit_t>& actor, const std::vector<std::weak_ptr<unit_t>>& targets);

  std::unique_ptr<launch_target_t> record;
};

// Launches the request at once for a unit: a plain launch without a grant id; with one the
// effect is made and attached to the unit when it still exists (dropped otherwise).
void launch_now(const preeffect_t& request, const std::shared_ptr<unit_t>& unit);

class preeffect_table_t {
 public:
  // Reads "btEffect" (a missing or unreadable file gives an empty table).
  preeffect_table_t();
  // A table from the bytes of a btEffect document.
  preeffect_table_t(const std::uint8_t* data, std::size_t size);

  // Fills a request from its key (the request's number): the compile-time steps set its
  // fields, the others become its steps; an unknown key compiles to effect number 0.
  void compile(preeffect_t& request);
  // The compiled request of table id n, with the value given to opcodes 118 and 119.
  std::shared_ptr<preeffect_t> make_preeffect(std::int32_t n, double value = 0.0);
  // A launcher from the template's key, placed on the target record for the actor; the
  // angle (radians) and the random number feed the facing and random-range steps.
  std::shared_ptr<preeffect_launcher_t> make_launcher(phase_host_t& system, const preeffect_t& model,
                                                      const launch_target_t& target,
                                                      const std::shared_ptr<unit_t>& actor, float angle,
                                                      std::uint32_t random);
  // The same from a bare key (positions at the origin, scale 1).
  std::shared_ptr<preeffect_launcher_t> make_default_launcher(phase_host_t& system, std::int32_t key,
                                                              const launch_target_t& target,
                                                              const std::shared_ptr<unit_t>& actor, float angle,
                                                              std::uint32_t random);

  bool loaded = false;
  // The battle's grid, handed to every request the table makes (opcode 31).
  const grid_manager_t* grid = nullptr;

 private:
  void read(const std::uint8_t* data, std::size_t size, const char* name);

  std::map<std::int32_t, std::vector<preeffect_step_t>> raw_;
  std::map<std::int32_t, preeffect_t> compiled_;
};

}  // namespace velmora::battle
