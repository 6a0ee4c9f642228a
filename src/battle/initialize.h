// What a battle is built from: the initializer handed by the battle port to the battle's
// construction and set-up. It lives only for the creating call; the battle copies what it
// needs.
#pragma once

#include <cstdint>
#include <memory>

#include "core/value/basic_string.h"

namespace velmora {

class user_data_t;

class initialize_t {
 public:
  virtual ~initialize_t() = default;
};

}  // namespace velmora

namespace velmora::battle {

class initialize_t : public velmora::initialize_t {
 public:
  initialize_t(std::shared_ptr<user_data_t> party, std::int32_t group, std::int32_t level_base)
      : party(std::move(party)), group(group), level_base(level_base) {}
  std::shared_ptr<user_data_t> party;
  std::int32_t group;
  std::int32_t level_base;
};

// A battle from the group file "btG%05d".
class normal_initialize_t : public initialize_t {
 public:
  using initialize_t::initialize_t;
};

// A map test: only the named field map, group -1, level base 1.
class maptest_initialize_t : public initialize_t {
 public:
  maptest_initialize_t(std::shared_ptr<user_data_t> party, basic_string_t<char> map)
      : initialize_t(std::move(party), -1, 1), map(std::move(map)) {}
  basic_string_t<char> map;
};

}  // namespace velmora::battle
