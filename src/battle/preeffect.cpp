/*
 * Loads effect entries, each a list of opcode steps, and turns them into requests that can be
 * launched between two units. read() keeps the raw steps by key; compile() folds fixed settings
 * into the request the first time a key is asked for, keeps the remaining steps as params and
 * caches the result. launch_between() then applies those params to the request for the given actor
 * and target and launches it. An effect number of 0 means no effect throughout, so missing entries
 * launch nothing.
 */
#include "battle/preeffect.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "battle/battle_log.h"
#include "battle/preeffect_steps.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "framework/effect/effect_environment.h"
#include "graphics/bounding_sphere.h"

namespace velmora::battle {

namespace {

constexpr const char* kEffectSource = "battle\\btEffect";

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The operands of these opcodes are read as integers; the rest are read as floats, apart from the
// exceptions in read_step.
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

// Copies the bit pattern instead of converting the number, so 1.0f becomes 0x3F800000.
std::uint32_t float_bits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

std::uint32_t float_operand(const binary_value::document_t& node) {
  const std::uint8_t* lead = node.lead();
  // An explicit null becomes NaN, which keeps it apart from a real 0; a value that cannot be
  // converted becomes 0.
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
  // Operands past the sixth are ignored, and a shorter array leaves the remaining operands as the
  // step was created.
  for (std::size_t k = 1; k <= 6 && k < a->size(); ++k)
    step.operands[k - 1] = ints ? int_bits((*a)[k]) : float_operand((*a)[k]);
  // Opcodes 21 to 31 mix the kinds: the first operand is an integer among floats, and opcode 25
  // has an integer as its sixth as well. These lines overwrite the float bits stored by the loop.
  if (step.opcode >= 21 && step.opcode <= 31 && a->size() > 1) step.operands[0] = int_bits((*a)[1]);
  if (step.opcode == 25 && a->size() > 6) step.operands[5] = int_bits((*a)[6]);
  return true;
}

// Stores the integer's bits in the float field: 1 becomes the pattern 0x00000001, not 1.0f, so a
// reader has to take the bits back out.
void set_value(float& field, std::int32_t v) { std::memcpy(&field, &v, sizeof field); }

// A random-range step whose two bounds are equal has no range to draw from.
bool empty_range(const preeffect_step_t& s) { return (s.opcode == 126 || s.opcode == 127) && s.i(1) == s.i(2); }

}  // namespace

preeffect_t::preeffect_t() {
  request.direction = 0;  // the angle
  request.target.y = kNaN;
}

preeffect_t::preeffect_t(std::int32_t table_id) : preeffect_t() {
  // Table id 5 gives 0x0FF00005, which is 267386885 as a decimal key in the file.
  request.number = static_cast<std::int32_t>(0x0FF00000u | static_cast<std::uint32_t>(table_id));
}

void preeffect_t::launch_between(const std::shared_ptr<unit_t>& actor, const std::shared_ptr<unit_t>& target) {
  if (request.number == 0) return;
  // The steps write into the request itself. These three values are put back after the launch so
  // that the next launch starts from the same base; changes to other fields stay.
  const D3DXVECTOR3 a = request.position, b = request.target;
  const float scale = request.scale;
  for (const preeffect_step_t& step : params)
    preeffect_steps::apply_target_step(request, step, actor.get(), target.get(), grid, true);
  effect::launch_effect(request);
  request.position = a;
  request.target = b;
  request.scale = scale;
}

// The owned centre is cloned, because a unique_ptr cannot be shared between the two objects.
launch_target_t::launch_target_t(const launch_target_t& other)
    : units(other.units), centre(other.centre), positions(other.positions) {
  values[0] = other.values[0];
  values[1] = other.values[1];
  if (other.owned_centre) owned_centre = std::make_unique<D3DXVECTOR3>(*other.owned_centre);
}

launch_target_t& launch_target_t::operator=(const launch_target_t& other) {
  if (this != &other) {
    // The whole copy is made before a member changes, so an exception while copying leaves this
    // object as it was.
    launch_target_t copy(other);
    values[0] = copy.values[0];
    values[1] = copy.values[1];
    units = std::move(copy.units);
    centre = copy.centre;
    positions = std::move(copy.positions);
    owned_centre = std::move(copy.owned_centre);
  }
  return *this;
}

const D3DXVECTOR3& launch_target_t::positions_centre() {
  // Worked out on the first call and then kept: positions changed later do not move the centre
  // until an assignment replaces it.
  if (!owned_centre) {
    owned_centre = std::make_unique<D3DXVECTOR3>(centre);
    ComputeBoundingSphere(positions.data(), positions.size(), owned_centre.get(), nullptr);
  }
  return *owned_centre;
}

preeffect_table_t::preeffect_table_t() {
  const char* path = GetResourcePath(10, "btEffect");
  DWORD size = 0;
  // The holder owns the file's bytes, and read() finishes with them before the constructor
  // returns. A missing file leaves the table empty, and lookups then yield number 0.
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
  // Set as soon as the root is an object, so it stays true even when entries or steps below are
  // skipped.
  loaded = true;
  for (const auto& [key, value] : *root) {
    // strtol sets errno on overflow but does not clear it on success, so an old value would reject
    // a good key.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(key.c_str(), &end, 10);
    // The whole text must be a number in 32-bit range: "12x" fails because the parse stops at the
    // x. A failed key becomes 0, which is refused like a real 0.
    const bool whole = end != key.c_str() && *end == '\0' && errno == 0 && number >= INT32_MIN && number <= INT32_MAX;
    const auto k = whole ? static_cast<std::int32_t>(number) : 0;
    const binary_value::array_t* steps = value.as_array();
    if (k == 0 || !steps) {
      log_warning(kEffectSource, __LINE__,
                  "btEffect entry \"" + std::string(key.c_str()) + "\" skipped: no key number or no list of steps");
      continue;
    }
    std::vector<preeffect_step_t>& list = raw_[k];
    // Two keys may be the same number, such as "7" and "07"; the later list then replaces the
    // earlier one.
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

// Overwrites the whole request with the cached entry, so fields set by the caller before this call
// are lost.
void preeffect_table_t::compile(preeffect_t& request) {
  const std::int32_t k = request.request.number;
  if (k == 0) return;
  auto done = compiled_.find(k);
  if (done == compiled_.end()) {
    preeffect_t entry;
    // Stays 0 when the key has no raw entry. That empty result is cached too, and launch_between
    // does nothing with it.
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
          default:
            if (empty_range(s)) {
              log_warning(kEffectSource, __LINE__,
                          "btEffect entry " + std::to_string(k) + ": opcode " + std::to_string(s.opcode) +
                              " with equal bounds " + std::to_string(s.i(1)) + " is skipped");
            } else {
              entry.params.push_back(s);
            }
            break;
        }
      }
      // Moves the opcode 25 steps to the front and keeps the order within both groups: 30, 25, 40
      // becomes 25, 30, 40. launch_between applies them in this order.
      std::stable_partition(entry.params.begin(), entry.params.end(),
                            [](const preeffect_step_t& s) { return s.opcode == 25; });
      // The raw steps are no longer needed once compiled, as later calls find the cached entry.
      // This has to follow the loop, which reads them.
      raw_.erase(raw);
      // Keeps the low 20 bits, so key 0x0FF00005 launches effect number 5.
      r.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) & 0xFFFFFu);
    }
    done = compiled_.emplace(k, std::move(entry)).first;
  }
  request = done->second;
  // Set after the copy, which would otherwise replace it with the cached entry's grid.
  request.grid = grid;
}

// The pointer is never empty; an unknown n gives a request with number 0.
std::shared_ptr<preeffect_t> preeffect_table_t::make_preeffect(std::int32_t n, double value) {
  auto request = std::make_shared<preeffect_t>(n);
  compile(*request);
  const float v = value < 0 ? 0.0f : static_cast<float>(value);
  // The value is used only where the entry has step 118 or 119: 2.5 with a step 118 sets param1 to
  // 2.5, and a negative value arrives as 0. This changes the caller's copy, not the cached entry.
  for (const preeffect_step_t& step : request->params) {
    if (step.opcode == 118) request->request.param1 = v;
    if (step.opcode == 119) request->request.param2 = v;
  }
  return request;
}

}  // namespace velmora::battle
