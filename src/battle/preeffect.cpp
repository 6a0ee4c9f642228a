#include "battle/preeffect.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "battle/battle_helpers.h"
#include "battle/battle_log.h"
#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "battle/unit/unit.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/random.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "framework/effect/effect_environment.h"

namespace velmora::battle {

namespace {

constexpr const char* kEffectSource = "battle\\btEffect";

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265358979f;

bool integer_opcode(std::int32_t op) {
  switch (op) {
    case 1: case 112: case 113: case 116: case 117: case 122: case 123: case 126: case 127:
      return true;
    default:
      return false;
  }
}

std::uint32_t int_bits(const binary_value::document_t& node) {
  const auto v = binary_value::to_int(node);
  return static_cast<std::uint32_t>(v.valid ? v.value : 0);
}

std::uint32_t float_bits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

std::uint32_t float_operand(const binary_value::document_t& node) {
  const std::uint8_t* lead = node.lead();
  if (lead && binary_value::type_of(*lead) == binary_value::type_null) return float_bits(kNaN);
  const auto v = binary_value::to_float(node);
  return float_bits(v.valid ? v.value : 0.0f);
}

// A step from its array: the opcode, then the operands by the opcode's class.
bool read_step(const binary_value::document_t& node, preeffect_step_t& step) {
  const binary_value::array_t* a = node.as_array();
  if (!a || a->empty()) return false;
  step.opcode = static_cast<std::int32_t>(int_bits((*a)[0]));
  const bool ints = integer_opcode(step.opcode);
  for (std::size_t k = 1; k <= 6 && k < a->size(); ++k)
    step.operands[k - 1] = ints ? int_bits((*a)[k]) : float_operand((*a)[k]);
  if (step.opcode >= 21 && step.opcode <= 31 && a->size() > 1) step.operands[0] = int_bits((*a)[1]);
  if (step.opcode == 25 && a->size() > 6) step.operands[5] = int_bits((*a)[6]);
  return true;
}

void set_value(float& field, std::int32_t v) { std::memcpy(&field, &v, sizeof field); }

// Unit measures of the unit's btUnit row.
float body_height(const unit_t& u) { return u.info.height * u.info.scale; }
float half_width(const unit_t& u) {
  const float cell = u.group == 1 ? geometry::party_cell_x : geometry::enemy_cell_x;
  return u.info.extent * u.info.scale * cell;
}
float width(const unit_t& u) { return 2 * half_width(u); }
float extent(const unit_t& u) { return static_cast<float>(u.info.size); }

// The random value rule: a uniform value scaled by a3, or for a3 above 1 a random step of
// size a3 near its middle.
float random_value(const preeffect_step_t& s) {
  const float a1 = s.f(1), a2 = s.f(2), a3 = s.f(3);
  if (a3 <= 1) return (g_Random.NextFloat() * (a2 - a1) + a1) * a3;
  const std::int32_t k = RandomRange(round_half_even(a1), round_half_even(a2));
  return static_cast<float>(k) * a3 + a3 * 0.5f + RandomRangeF(-a3 / 8, a3 / 8);
}

// A random integer of [a1, a2) times a3, kept in 32 bits as the data's integers are.
std::int32_t random_multiple(const preeffect_step_t& s) {
  const std::int64_t product = static_cast<std::int64_t>(RandomRange(s.i(1), s.i(2))) * s.i(3);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(product));
}

D3DXVECTOR3 random_offset(float low, float high) {
  const float yaw = 2 * kPi * g_Random.NextFloat();
  const float pitch = kPi * g_Random.NextFloat();
  const float length = RandomRangeF(low, high);
  return D3DXVECTOR3(std::sin(pitch) * std::cos(yaw), std::cos(pitch), std::sin(pitch) * std::sin(yaw)) * length;
}

// Position A between the target and the actor, at the height of the actor's chest.
void place_between(EffectRequest& r, const unit_t* actor, const unit_t& target) {
  if (!actor) {
    r.position = target.position;
    r.position.y += body_height(target) / 2;
    return;
  }
  const float dx = actor->position.x - target.position.x, dz = actor->position.z - target.position.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  const float a = std::atan2(dz, dx);
  const float reach = std::min(0.75f * dist, 0.75f * half_width(target));
  r.position = D3DXVECTOR3(target.position.x + std::cos(a) * reach,
                           actor->position.y + std::min(0.5f * body_height(*actor), 0.75f * body_height(target)),
                           target.position.z + std::sin(a) * reach);
}

float facing_sign(const unit_t& u) { return u.cell_box.x0 < 0 ? -1.0f : 1.0f; }

// Opcodes 21 and 22: where the unit will stand in 0.5 s, raised by its body height times a4
// (0.05 above the ground when a4 is NaN), moved a2 along its facing and a3 in depth; without
// a unit only the depth offset applies.
void place_ahead(D3DXVECTOR3& selected, const preeffect_step_t& s, const unit_t* unit) {
  if (unit) {
    const D3DXVECTOR3 ahead = unit->predict_position(0.5);
    selected = ahead;
    selected.y = std::isnan(s.f(4)) ? 0.05f : body_height(*unit) * s.f(4) + ahead.y;
    if (s.f(2) != 0) selected.x += facing_sign(*unit) * s.f(2);
  }
  if (s.f(3) != 0) selected.z += s.f(3);
}

// Opcode 31: the middle of the world positions of the first and the last cell of the unit's
// cell box, raised, moved along the facing and in depth as opcode 22 does; without a unit or
// a grid only the depth offset applies.
void place_on_box(D3DXVECTOR3& selected, const preeffect_step_t& s, const unit_t* unit, const grid_manager_t* grid) {
  if (unit && grid) {
    const box_t& box = unit->cell_box;
    const D3DXVECTOR3 first = grid->cell_to_world({box.x0, box.y0}, false);
    const D3DXVECTOR3 last = grid->cell_to_world({box.x1, box.y1}, false);
    const D3DXVECTOR3 middle = (first + last) * 0.5f;
    selected = middle;
    selected.y = std::isnan(s.f(4)) ? 0.05f : body_height(*unit) * s.f(4) + middle.y;
    if (s.f(2) != 0) selected.x += facing_sign(*unit) * s.f(2);
  }
  if (s.f(3) != 0) selected.z += s.f(3);
}

// One launch-time step: the scale from a unit, the place ahead of the unit or on its cells,
// a random offset of the selected position or a random angle or value.
void apply_launch_step(EffectRequest& r, const preeffect_step_t& s, const unit_t* unit, const grid_manager_t* grid) {
  D3DXVECTOR3& selected = s.i(1) == 0 ? r.position : r.target;
  switch (s.opcode) {
    case 22: place_ahead(selected, s, unit); break;
    case 31: place_on_box(selected, s, unit, grid); break;
    case 11: r.scale = unit ? s.f(1) * width(*unit) : s.f(2); break;
    case 13: r.scale = unit ? s.f(1) * body_height(*unit) : s.f(2); break;
    case 15:
      if (unit) {
        const float e = extent(*unit);
        r.scale = (1 - (e - 1) * s.f(3)) * (e * s.f(1));
      } else {
        r.scale = s.f(2);
      }
      break;
    case 26: selected.x += RandomRangeF(s.f(2), s.f(3)); break;
    case 27: selected.y += RandomRangeF(s.f(2), s.f(3)); break;
    case 28: selected.z += RandomRangeF(s.f(2), s.f(3)); break;
    case 29: {
      const float direction = 2 * kPi * g_Random.NextFloat();
      const float length = RandomRangeF(s.f(2), s.f(3));
      selected += D3DXVECTOR3(std::cos(direction), 0, std::sin(direction)) * length;
      selected += random_offset(s.f(2), s.f(3));
      break;
    }
    case 30: selected += random_offset(s.f(2), s.f(3)); break;
    case 101: r.direction = random_value(s); break;
    case 114: r.param1 = random_value(s); break;
    case 115: r.param2 = random_value(s); break;
    case 116: set_value(r.param1, random_multiple(s)); break;
    case 117: set_value(r.param2, random_multiple(s)); break;
    case 122: r.param1 = static_cast<float>(RandomRange(s.i(1), s.i(2))); break;
    case 123: r.param2 = static_cast<float>(RandomRange(s.i(1), s.i(2))); break;
    default: break;
  }
}

}  // namespace

preeffect_t::preeffect_t() {
  request.direction = 0;  // the angle
  request.target.y = kNaN;
}

preeffect_t::preeffect_t(std::int32_t table_id) : preeffect_t() {
  request.number = static_cast<std::int32_t>(0x0FF00000u | static_cast<std::uint32_t>(table_id));
}

void preeffect_t::launch_between(const std::shared_ptr<unit_t>& actor, const std::shared_ptr<unit_t>& target) {
  if (request.number == 0) return;
  const D3DXVECTOR3 a = request.position, b = request.target;
  const float scale = request.scale;
  const unit_t* live_actor = actor && actor->alive() ? actor.get() : nullptr;
  const unit_t* live_target = target && target->alive() ? target.get() : nullptr;
  for (const preeffect_step_t& step : params) {
    if (step.opcode == 20) {
      if (live_target) place_between(request, live_actor, *live_target);
    } else if (step.opcode == 21) {
      if (live_target) place_ahead(step.i(1) == 0 ? request.position : request.target, step, live_target);
    } else if (step.opcode == 11 || step.opcode == 13 || step.opcode == 15) {
      apply_launch_step(request, step, target.get(), grid);
    } else {
      apply_launch_step(request, step, actor.get(), grid);
    }
  }
  effect::launch_effect(request);
  request.position = a;
  request.target = b;
  request.scale = scale;
}

preeffect_launcher_t::preeffect_launcher_t(const preeffect_t& source) : record(source) {
  record.request.target.y = kNaN;
  record.params.clear();
}

preeffect_table_t::preeffect_table_t() {
  const char* path = GetResourcePath(10, "btEffect");
  DWORD size = 0;
  LocalMemoryHolder buffer(LoadWholeFile(path, &size));
  if (buffer) {
    read(static_cast<const std::uint8_t*>(buffer.get()), size, path);
  } else {
    log_warning(kEffectSource, __LINE__, std::string("btEffect is missing: no battle effects are launched: ") + path);
  }
}

preeffect_table_t::preeffect_table_t(const std::uint8_t* data, std::size_t size) { read(data, size, "btEffect"); }

void preeffect_table_t::read(const std::uint8_t* data, std::size_t size, const char* name) {
  if (!data) return;
  binary_value::document_t document;
  const char* damage = binary_value::parse_whole(document, data, size, false);
  const binary_value::object_t* root = document.as_object();
  if (!damage && !root) damage = "the root is no object";
  if (damage) {
    log_warning(kEffectSource, __LINE__,
                std::string("btEffect is damaged: no battle effects are launched: ") + name + ": " + damage);
    return;
  }
  loaded = true;
  for (const auto& [key, value] : *root) {
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(key.c_str(), &end, 10);
    const bool whole = end != key.c_str() && *end == '\0' && errno == 0 && number >= INT32_MIN && number <= INT32_MAX;
    const auto k = whole ? static_cast<std::int32_t>(number) : 0;
    const binary_value::array_t* steps = value.as_array();
    if (k == 0 || !steps) {
      log_warning(kEffectSource, __LINE__,
                  "btEffect entry \"" + std::string(key.c_str()) + "\" skipped: no key number or no list of steps");
      continue;
    }
    std::vector<preeffect_step_t>& list = raw_[k];
    list.clear();
    for (const binary_value::document_t& node : *steps) {
      preeffect_step_t step;
      if (read_step(node, step)) {
        list.push_back(step);
      } else {
        log_warning(kEffectSource, __LINE__,
                    "btEffect entry " + std::string(key.c_str()) + ": a step that cannot be read is skipped");
      }
    }
  }
}

void preeffect_table_t::compile(preeffect_t& request) {
  const std::int32_t k = request.request.number;
  if (k == 0) return;
  auto done = compiled_.find(k);
  if (done == compiled_.end()) {
    preeffect_t entry;
    entry.request.number = 0;
    if (auto raw = raw_.find(k); raw != raw_.end()) {
      EffectRequest& r = entry.request;
      for (const preeffect_step_t& s : raw->second) {
        switch (s.opcode) {
          case 1: entry.grant_id = s.i(1); entry.grant_mode = s.i(2); break;
          case 10: r.scale = s.f(1); break;
          case 100: r.direction = s.f(1); break;
          case 110: r.param1 = s.f(1); break;
          case 112: set_value(r.param1, s.i(1)); break;
          case 111: r.param2 = s.f(1); break;
          case 113: set_value(r.param2, s.i(1)); break;
          default: entry.params.push_back(s); break;
        }
      }
      std::stable_partition(entry.params.begin(), entry.params.end(),
                            [](const preeffect_step_t& s) { return s.opcode == 25; });
      raw_.erase(raw);
      r.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) & 0xFFFFFu);
    }
    done = compiled_.emplace(k, std::move(entry)).first;
  }
  request = done->second;
  request.grid = grid;
}

std::shared_ptr<preeffect_t> preeffect_table_t::make_preeffect(std::int32_t n, double value) {
  auto request = std::make_shared<preeffect_t>(n);
  compile(*request);
  const float v = value < 0 ? 0.0f : static_cast<float>(value);
  for (const preeffect_step_t& step : request->params) {
    if (step.opcode == 118) request->request.param1 = v;
    if (step.opcode == 119) request->request.param2 = v;
  }
  return request;
}

}  // namespace velmora::battle
