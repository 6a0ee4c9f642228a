#include "framework/suicidable.h"

namespace velmora {

void suicidable_t::suicide() {
  suicidables_t* owner = owner_;
  if (!owner) return;
  owner_ = nullptr;
  auto& items = owner->items_;
  for (auto it = items.end(); it != items.begin();) {
    --it;
    if (it->get() == this) {
      // Moving the strong reference out first keeps the vector consistent while the
      // object's destructor runs (it may touch the list again).
      std::shared_ptr<suicidable_t> last = std::move(*it);
      items.erase(it);
      return;  // `last` drops here, which may destroy this object
    }
  }
}

suicidables_t::~suicidables_t() { clear(); }

void suicidables_t::add(const std::shared_ptr<suicidable_t>& object) {
  if (!object || object->owner_ == this) return;
  std::shared_ptr<suicidable_t> copy = object;
  copy->suicide();
  copy->owner_ = this;
  items_.push_back(std::move(copy));
}

void suicidables_t::clear() {
  while (!items_.empty()) {
    std::shared_ptr<suicidable_t> copy = std::move(items_.back());
    items_.pop_back();
    copy->owner_ = nullptr;
  }
}

}  // namespace velmora
