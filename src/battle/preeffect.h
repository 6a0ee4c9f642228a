// Preeffects: 3D effects of battle skills, conditions and comments described by data. The
// table "btEffect" gives, for an effect key, steps that fix the effect number, its scale,
// angle and two values, and place it relative to the acting unit and the target. A key is
// compiled into a request on its first use; a request is launched for an actor and a target.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "framework/effect/effect_dispatcher.h"

namespace velmora::battle {

class grid_manager_t;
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

// The effect request of a key. The request's position is position A, its target position B
// (y NaN while unset), its direction field the angle in degrees, param1 and param2 values A
// and B (for some opcodes integers, held bit for bit).
struct preeffect_t {
  preeffect_t();
  // The request of a table id: key 0x0FF00000 | id, not compiled yet.
  explicit preeffect_t(std::int32_t table_id);
  virtual ~preeffect_t() = default;

  // Places and launches the effect for an actor and one target (either may be empty).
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

// A launch of a preeffect: a copy of the record with position B unset and no steps.
struct preeffect_launcher_t {
  explicit preeffect_launcher_t(const preeffect_t& record);
  preeffect_t record;
  std::vector<std::weak_ptr<unit_t>> targets;
};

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

  bool loaded = false;
  // The battle's grid, handed to every request the table makes (opcode 31).
  const grid_manager_t* grid = nullptr;

 private:
  void read(const std::uint8_t* data, std::size_t size, const char* name);

  std::map<std::int32_t, std::vector<preeffect_step_t>> raw_;
  std::map<std::int32_t, preeffect_t> compiled_;
};

}  // namespace velmora::battle
