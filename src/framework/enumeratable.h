// Registries of weak members: ordered lists of advancers, drawers, renderables and
// environment modifiers, each member with its own priority. Members join by `add` and leave
// only by dying; additions wait in a pending list until the outermost pass over the
// registry merges them, dead entries are forgotten in batches, and a priority change
// re-sorts the list at the next outermost pass (through the kind's change counter).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora::enumeratable {

// The membership base (priority only); enumeratable_t<&counter> adds the setter that
// reports changes to the member kind's counter.
template <std::uint32_t* Counter = nullptr>
class enumeratable_t;

template <>
class enumeratable_t<nullptr> {
 public:
  virtual ~enumeratable_t() = default;
  std::int32_t priority() const { return priority_; }

 protected:
  std::int32_t priority_ = 0;
};

template <std::uint32_t* Counter>
class enumeratable_t : public enumeratable_t<nullptr> {
 public:
  static std::uint32_t* modified_counter() { return Counter; }
  // Lower priorities are visited first; an unchanged value bumps nothing.
  void set_priority(std::int32_t priority) {
    if (priority == priority_) return;
    priority_ = priority;
    ++*Counter;
  }
};

using member_base_t = enumeratable_t<nullptr>;

// Decrements the depth when a pass ends, also by an exception.
class depth_guard_t {
 public:
  explicit depth_guard_t(std::int32_t& depth) : depth_(depth) { ++depth_; }
  ~depth_guard_t() { --depth_; }
  depth_guard_t(const depth_guard_t&) = delete;
  depth_guard_t& operator=(const depth_guard_t&) = delete;

 private:
  std::int32_t& depth_;
};

template <class T>
class enumeratables_t;

// The common body of every registry.
template <>
class enumeratables_t<void> {
 public:
  struct entry_t {
    std::weak_ptr<member_base_t> weak;
    member_base_t* raw = nullptr;  // valid while `weak` has not expired
    bool expired() const { return weak.expired(); }
  };
  using entries_t = std::vector<entry_t>;

  explicit enumeratables_t(const std::uint32_t* counter, bool resort_every_pass = false);
  virtual ~enumeratables_t() = default;
  enumeratables_t(const enumeratables_t&) = delete;
  enumeratables_t& operator=(const enumeratables_t&) = delete;

  // Stable ascending priority order; `again` marks a re-sort without a priority change.
  virtual void sort(entries_t::iterator first, entries_t::iterator last, bool again);

  // Only the outermost pass refreshes: merges pending additions, drops dead entries and
  // sorts after a change, or re-sorts when `again`.
  void refresh(bool again);
  // Drops every dead entry; idle becomes whether the list is now empty.
  void purge();

  bool idle() const { return idle_; }
  std::int32_t depth() const { return depth_; }
  std::size_t size() const { return members_.size(); }
  std::size_t pending_size() const { return pending_.size(); }
  const entries_t& members() const { return members_; }

  // Dead entries met in one managed pass from which the pass purges the list.
  static constexpr int kPurgeThreshold = 32;

 protected:
  void add_entry(const std::shared_ptr<member_base_t>& member);

  // One managed pass: depth, refresh, visit each live member with `call`, lazy purge.
  template <class F>
  void managed_pass(F&& call) {
    depth_guard_t guard(depth_);
    refresh(resort_every_pass_);
    idle_ = true;
    int dead = 0;
    const std::size_t count = members_.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::shared_ptr<member_base_t> held = members_[i].weak.lock();
      if (!held) {
        ++dead;
        continue;
      }
      idle_ = false;
      call(members_[i].raw);
    }
    // A nested pass leaves the purge to the outermost one, whose walk it would break.
    if (dead >= kPurgeThreshold) purge_due_ = true;
    if (depth_ == 1 && purge_due_) {
      purge_due_ = false;
      purge();
    }
  }

  // A plain pass: live members in order, no refresh, no counting.
  template <class F>
  void plain_pass(F&& call) const {
    const std::size_t count = members_.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::shared_ptr<member_base_t> held = members_[i].weak.lock();
      if (held) call(members_[i].raw);
    }
  }

  entries_t members_;
  entries_t pending_;
  std::int32_t depth_ = 0;
  bool idle_ = true;
  std::uint32_t seen_ = 0;

 private:
  const std::uint32_t* counter_;
  bool resort_every_pass_;
  bool purge_due_ = false;
};

// A registry of members of kind T (a class derived from enumeratable_t<&counter>).
template <class T>
class enumeratables_t : public enumeratables_t<void> {
 public:
  explicit enumeratables_t(bool resort_every_pass = false)
      : enumeratables_t<void>(T::modified_counter(), resort_every_pass) {}

  // Shared or weak pointer to T or a class derived from it; a dead member is ignored.
  // Safe at any time: the member becomes visible at the next outermost pass.
  template <class U>
  void add(const std::shared_ptr<U>& member) {
    if (!member) return;
    std::shared_ptr<T> as_member = member;
    add_entry(std::static_pointer_cast<member_base_t>(as_member));
  }
  template <class U>
  void add(const std::weak_ptr<U>& member) {
    add(member.lock());
  }

  template <class F>
  void managed(F&& call) {
    managed_pass([&](member_base_t* m) { call(static_cast<T*>(m)); });
  }
  template <class F>
  void plain(F&& call) const {
    plain_pass([&](member_base_t* m) { call(static_cast<T*>(m)); });
  }
};

}  // namespace velmora::enumeratable
