// A unit descriptor of a battle group file: the unit number, the unit kind (the id of its
// btUnit and btRace rows), level and wait (unset: 0x80000000) and flags (bit 0 marks the
// enemy as a key enemy).
#pragma once

#include <cstdint>

namespace velmora::battle {

struct unit_record_t {
  std::int32_t kind = 0;
  std::int32_t level = INT32_MIN;
  std::int32_t wait = INT32_MIN;
  std::int32_t flags = 0;
};

struct unit_descriptor_t {
  std::int32_t number = INT32_MIN;
  unit_record_t record;
};

}  // namespace velmora::battle
