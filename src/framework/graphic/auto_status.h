// A set of device states applied together and undone together: the setters remember each
// value they read before writing the new one, and `restore` writes the remembered values
// back in reverse order (texture-stage states, sampler states, render states).
#pragma once

#include <memory>
#include <vector>

#include "platform/gpu/d3d9_device.h"

namespace velmora::graphic {

class auto_status_t {
 public:
  virtual ~auto_status_t() = default;
  virtual void apply() = 0;
  virtual void restore();

 protected:
  // A value whose read fails is set anyway and not remembered.
  void set_render_state(D3DRENDERSTATETYPE state, DWORD value);
  void set_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  void set_texture_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);

 private:
  struct render_entry_t {
    DWORD value;
    D3DRENDERSTATETYPE state;
  };
  struct stage_entry_t {
    DWORD value;
    DWORD type;
    DWORD stage;
  };
  std::vector<render_entry_t> render_states_;
  std::vector<stage_entry_t> sampler_states_;
  std::vector<stage_entry_t> stage_states_;
};

// apply on construction, restore on destruction.
class status_guard_t {
 public:
  explicit status_guard_t(std::shared_ptr<auto_status_t> status) : status_(std::move(status)) {
    if (status_) status_->apply();
  }
  ~status_guard_t() {
    if (status_) status_->restore();
  }
  status_guard_t(const status_guard_t&) = delete;
  status_guard_t& operator=(const status_guard_t&) = delete;

 private:
  std::shared_ptr<auto_status_t> status_;
};

}  // namespace velmora::graphic
