/*
 * Keeps emptied arrays on one mutex-guarded stack, where taking pops the array returned last, or
 * starts a new one when the stack is empty.
 */
#include "graphics/articulated/key_values_pool.h"

#include <mutex>

namespace articulated {
namespace {

struct Pool {
  std::mutex lock;
  std::vector<std::vector<SKeyValues>> arrays;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // models may still evaluate while statics are destroyed
  return *pool;
}

}  // namespace

std::vector<SKeyValues> TakeKeyValues(std::size_t count) {
  std::vector<SKeyValues> values;
  {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.lock);
    if (!pool.arrays.empty()) {
      values = std::move(pool.arrays.back());
      pool.arrays.pop_back();
    }
  }
  // Runs after the lock is released, so allocating and filling do not hold up other threads.
  values.assign(count, SKeyValues{});
  return values;
}

void GiveBackKeyValues(std::vector<SKeyValues>&& values) {
  values.clear();
  Pool& pool = ThePool();
  std::lock_guard lock(pool.lock);
  pool.arrays.push_back(std::move(values));
}

}  // namespace articulated
