// The battle's registered units, in registration order. A walk raises the list's
// iteration depth; units added meanwhile wait and join when the outermost walk ends.
#pragma once

#include <memory>
#include <vector>

#include "battle/unit/unit.h"

namespace velmora::battle {

class unit_manager_t {
 public:
  void add(const std::shared_ptr<unit_t>& unit);

  // Calls `visit` for every unit that still exists; stops early when it returns false.
  template <class F>
  void walk(F&& visit) {
    ++depth_;
    struct leave_t {
      unit_manager_t* self;
      ~leave_t() {
        if (--self->depth_ == 0) self->merge();
      }
    } leave{this};
    for (std::size_t i = 0; i < units_.size(); ++i) {
      const std::shared_ptr<unit_t>& unit = units_[i];
      if (!unit) continue;
      if (!visit(unit)) break;
    }
  }

  const std::vector<std::shared_ptr<unit_t>>& units() const { return units_; }
  int depth() const { return depth_; }

 private:
  void merge();
  std::vector<std::shared_ptr<unit_t>> units_;
  std::vector<std::shared_ptr<unit_t>> pending_;
  int depth_ = 0;
};

}  // namespace velmora::battle
