/*
 * Shares one common and one battle body among all holders and ties table loading to their
 * lifetimes. The globals are weak, so a body dies with its last holder and its destructor empties
 * the tables; the next get_body makes a new one. Tables whose reload flag is clear are not loaded
 * again.
 */
#include "gamedata/static_info.h"

#include <mutex>

#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora {

namespace {

// Recursive because making the battle body under this lock asks for the common body, which takes
// it again. It is never deleted, so it stays usable during static destruction.
std::recursive_mutex& static_info_lock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

std::weak_ptr<common_static_info_body_t> g_common;
std::weak_ptr<battle_static_info_body_t> g_battle;

template <class Row>
void load_due(bt_table_t<Row>& table, void (*load)()) {
  if (table.reload) load();
}

template <class Body>
std::shared_ptr<Body> get_body(std::weak_ptr<Body>& holder) {
  std::lock_guard<std::recursive_mutex> guard(static_info_lock());
  std::shared_ptr<Body> body = holder.lock();
  if (!body) {
    body = std::make_shared<Body>();
    holder = body;
  }
  return body;
}

}  // namespace

common_static_info_body_t::common_static_info_body_t() {
  load_bt_text();
  load_due(g_btRace, load_btRace);
  load_due(g_btDrop, load_btDrop);
  load_due(g_btExp, load_btExp);
  load_due(g_btLapis, load_btLapis);
  load_due(g_btWeapon, load_btWeapon);
  load_due(g_btItem, load_btItem);
  load_due(g_btSkill, load_btSkill);
}

common_static_info_body_t::~common_static_info_body_t() {
  empty_common_tables();
  clear_bt_text();
}

// The hold on the common body is taken before the battle tables load and released after the
// destructor has emptied them.
battle_static_info_body_t::battle_static_info_body_t() : common(get_common_static_info()) {
  load_due(g_btImage, load_btImage);
  load_due(g_btUnit, load_btUnit);
  load_due(g_btField, load_btField);
  load_due(g_btDear, load_btDear);
  load_due(g_btCondition, load_btCondition);
}

battle_static_info_body_t::~battle_static_info_body_t() { empty_battle_tables(); }

std::shared_ptr<common_static_info_body_t> get_common_static_info() { return get_body(g_common); }
std::shared_ptr<battle_static_info_body_t> get_battle_static_info() { return get_body(g_battle); }

}  // namespace velmora
