/*
 * Counts issued ids and live holders separately under the group lock; the numbering restarts once
 * no holder remains.
 */
#include "menu2/serial_ids.h"

#include "menu2/group_lock.h"

namespace menu2 {
namespace {
int g_counter = 0;
int g_live = 0;
}  // namespace

int AcquireSerialId() {
  std::lock_guard lock(GroupLock());
  ++g_live;
  return ++g_counter;
}

void ReleaseSerialId() {
  std::lock_guard lock(GroupLock());
  if (g_live > 0 && --g_live == 0) g_counter = 0;
}

}  // namespace menu2
