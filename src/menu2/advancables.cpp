#include "menu2/advancables.h"

#include <algorithm>
#include <deque>

#include "menu2/group_lock.h"

namespace menu2 {
namespace {

struct Entry {
  CAdvancable* item;
  unsigned stamp;
};

struct List {
  std::deque<Entry> entries;
  unsigned changes = 1;
  unsigned pass = 0;
};

List& Advancables() {
  static List list;
  return list;
}

// Counters wrap round skipping 0.
void Bump(unsigned& counter) {
  if (++counter == 0) counter = 1;
}

}  // namespace

CAdvancable::~CAdvancable() { RemoveAdvancable(this); }

bool AddAdvancable(CAdvancable* object) {
  std::lock_guard lock(GroupLock());
  List& l = Advancables();
  if (!object) return false;
  if (std::any_of(l.entries.begin(), l.entries.end(), [&](const Entry& e) { return e.item == object; }))
    return false;
  l.entries.push_front({object, 0});
  Bump(l.changes);
  return true;
}

bool RemoveAdvancable(CAdvancable* object) {
  std::lock_guard lock(GroupLock());
  List& l = Advancables();
  auto it = std::find_if(l.entries.begin(), l.entries.end(), [&](const Entry& e) { return e.item == object; });
  if (it == l.entries.end()) return false;
  l.entries.erase(it);
  Bump(l.changes);
  return true;
}

bool AdvancablesEmpty() {
  std::lock_guard lock(GroupLock());
  return Advancables().entries.empty();
}

void AdvanceAll(double dt) {
  std::lock_guard lock(GroupLock());
  List& l = Advancables();
  Bump(l.pass);
  const unsigned pass = l.pass;
  bool restart = true;
  while (restart) {
    restart = false;
    const unsigned changes = l.changes;
    for (std::size_t i = 0; i < l.entries.size(); ++i) {
      if (l.entries[i].stamp == pass) continue;
      l.entries[i].stamp = pass;
      l.entries[i].item->Advance(dt);
      if (l.changes != changes) {
        restart = true;
        break;
      }
    }
  }
}

}  // namespace menu2
