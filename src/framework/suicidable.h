// Objects that end themselves: a suicidable object lives in exactly one owner list that
// holds its strong reference, and takes itself out of that list when its work is done.
#pragma once

#include <memory>
#include <vector>

namespace velmora {

class suicidables_t;

class suicidable_t {
 public:
  suicidable_t() = default;
  suicidable_t(const suicidable_t&) = delete;
  suicidable_t& operator=(const suicidable_t&) = delete;
  virtual ~suicidable_t() = default;

  // Leaves the owner list. When the list held the last strong reference the object is
  // destroyed inside this call: a caller without its own shared pointer must not touch it
  // afterwards. Nothing happens without an owner.
  void suicide();
  suicidables_t* owner() const { return owner_; }

 private:
  friend class suicidables_t;
  suicidables_t* owner_ = nullptr;
};

// The owning list: strong references to suicidable objects.
class suicidables_t {
 public:
  suicidables_t() = default;
  suicidables_t(const suicidables_t&) = delete;
  suicidables_t& operator=(const suicidables_t&) = delete;
  ~suicidables_t();

  // Takes ownership; an object of another list moves here. Null or already ours: nothing.
  void add(const std::shared_ptr<suicidable_t>& object);
  // Empties the list from the back; each object is destroyed when nothing else holds it.
  void clear();

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::vector<std::shared_ptr<suicidable_t>>& items() const { return items_; }

 private:
  friend class suicidable_t;
  std::vector<std::shared_ptr<suicidable_t>> items_;
};

}  // namespace velmora
