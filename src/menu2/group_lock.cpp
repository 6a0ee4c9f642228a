/*
 * Hands out one mutex for the whole program, built on the first call.
 */
#include "menu2/group_lock.h"

namespace menu2 {

std::recursive_mutex& GroupLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace menu2
