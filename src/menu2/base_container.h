// The toolkit's lists: a double-ended queue of {item, pass stamp} kept in the order of a sort
// functor, with a change counter bumped by every insertion, removal, move and sort. Passes
// walk it with Walk, which tolerates any change made by the items it calls: items already
// stamped in the pass are skipped and the walk starts again whenever the list changed.
#pragma once

#include <algorithm>
#include <deque>
#include <mutex>

#include "menu2/group_lock.h"

namespace menu2 {

// Counters wrap round skipping 0.
inline void BumpCounter(unsigned& counter) {
  if (++counter == 0) counter = 1;
}

struct no_operate_t {
  template <class Entry>
  bool operator()(const Entry&, const Entry&) const { return false; }
  static constexpr bool kSorts = false;
};

template <class Item, class SortFunc>
class CBaseContainer {
 public:
  struct Entry {
    Item item;
    unsigned stamp;
  };

  virtual ~CBaseContainer() = default;

  bool Insert(Item item) {
    std::lock_guard lock(GroupLock());
    if (!item || Find(item) != entries_.end()) return false;
    entries_.push_front({item, 0});
    needsSort_ = true;
    BumpCounter(changes_);
    OnInserted();
    return true;
  }

  bool Erase(Item item) {
    std::lock_guard lock(GroupLock());
    auto it = Find(item);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    BumpCounter(changes_);
    OnErased();
    return true;
  }

  void Sort() {
    std::lock_guard lock(GroupLock());
    if constexpr (SortFunc::kSorts) std::stable_sort(entries_.begin(), entries_.end(), sort_);
    BumpCounter(changes_);
    needsSort_ = false;
    OnSorted();
  }

  void SortIfNeeded() {
    if (needsSort_) Sort();
  }

  bool Contains(Item item) const { return Find(item) != entries_.end(); }
  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }
  unsigned Changes() const { return changes_; }
  bool NeedsSort() const { return needsSort_; }

  // The guarded walk: work(item) returns true to stop the pass at once (Walk then returns
  // true). Forwards runs from the front, else from the back.
  template <class Work>
  bool Walk(bool forwards, Work&& work) {
    std::lock_guard lock(GroupLock());
    BumpCounter(pass_);
    const unsigned pass = pass_;
    for (;;) {
      SortIfNeeded();
      const unsigned changes = changes_;
      bool restart = false;
      const std::size_t n = entries_.size();
      for (std::size_t k = 0; k < n && !restart; ++k) {
        const std::size_t i = forwards ? k : n - 1 - k;
        Entry& e = entries_[i];
        if (!e.item || e.stamp == pass) continue;
        e.stamp = pass;
        if (work(e.item)) return true;
        SortIfNeeded();
        if (changes_ != changes) restart = true;
      }
      if (!restart) return false;
    }
  }

 protected:
  virtual void OnInserted() {}
  virtual void OnErased() {}
  virtual void OnSorted() {}

  typename std::deque<Entry>::iterator Find(Item item) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.item == item; });
  }
  typename std::deque<Entry>::const_iterator Find(Item item) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.item == item; });
  }
  // Moves a listed item to the front keeping its stamp.
  void MoveToFront(typename std::deque<Entry>::iterator it) {
    Entry e = *it;
    entries_.erase(it);
    entries_.push_front(e);
  }

  SortFunc sort_{};
  std::deque<Entry> entries_;
  unsigned pass_ = 0;
  unsigned changes_ = 1;
  bool needsSort_ = false;
};

}  // namespace menu2
