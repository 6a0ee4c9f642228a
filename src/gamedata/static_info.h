// The static information bodies keep the tables loaded while something needs them: the
// common body (btText and the game-data tables) lives while a party record or a battle
// does, the battle body (the battle's own tables, plus a hold on the common body) while a
// battle does. Making a body loads whatever is due; destroying it empties its tables, so
// the next use reads them again.
#pragma once

#include <memory>

namespace velmora {

struct common_static_info_body_t {
  common_static_info_body_t();
  ~common_static_info_body_t();
  common_static_info_body_t(const common_static_info_body_t&) = delete;
  common_static_info_body_t& operator=(const common_static_info_body_t&) = delete;
};

struct battle_static_info_body_t {
  battle_static_info_body_t();
  ~battle_static_info_body_t();
  battle_static_info_body_t(const battle_static_info_body_t&) = delete;
  battle_static_info_body_t& operator=(const battle_static_info_body_t&) = delete;

  std::shared_ptr<common_static_info_body_t> common;
};

// The live body, made when none lives (under the static-info lock).
std::shared_ptr<common_static_info_body_t> get_common_static_info();
std::shared_ptr<battle_static_info_body_t> get_battle_static_info();

struct common_static_info_t {
  using body_t = common_static_info_body_t;
  static std::shared_ptr<body_t> get() { return get_common_static_info(); }
};
struct battle_static_info_t {
  using body_t = battle_static_info_body_t;
  static std::shared_ptr<body_t> get() { return get_battle_static_info(); }
};

// A base that holds one body for the life of the object that derives from it.
template <class Info>
class static_info_preloader_t {
 protected:
  static_info_preloader_t() : body_(Info::get()) {}
  ~static_info_preloader_t() = default;

 private:
  std::shared_ptr<typename Info::body_t> body_;
};

}  // namespace velmora
