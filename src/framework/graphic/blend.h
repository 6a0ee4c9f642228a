// Blending: the seven blend presets with their scope, the current-blend record, and the
// extended blend state (separate alpha blending, the blend factors and operations, the
// texture factor and the stage 1 and 2 operations) that scene drawing applies and undoes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gpu/d3d9_device.h"

namespace velmora::graphic {

struct raw_blend_t {
  DWORD source = D3DBLEND_SRCALPHA;
  DWORD destination = D3DBLEND_INVSRCALPHA;
  DWORD operation = D3DBLENDOP_ADD;
  std::int32_t preset = -1;  // -1 for a record read from the device
};

constexpr int kBlendPresetCount = 7;

// Preset 0..6; a number outside that range selects preset 1.
std::shared_ptr<const raw_blend_t> blend_preset(int number);
// A new record holding the device's SRCBLEND, DESTBLEND and BLENDOP (always succeeds; the
// defaults stand in for what cannot be read).
std::shared_ptr<raw_blend_t> get_current_blend();

// Sets a preset's three values for the scope and restores the ones it found.
class blend_guard_t {
 public:
  explicit blend_guard_t(int preset);
  ~blend_guard_t();
  blend_guard_t(const blend_guard_t&) = delete;
  blend_guard_t& operator=(const blend_guard_t&) = delete;

 private:
  std::shared_ptr<raw_blend_t> saved_;
  bool applied_ = false;
};

struct raw_blend_ex_t {
  DWORD separate_alpha = FALSE;
  DWORD blend_op = D3DBLENDOP_ADD;
  DWORD source = D3DBLEND_SRCALPHA;
  DWORD destination = D3DBLEND_INVSRCALPHA;
  DWORD blend_op_alpha = D3DBLENDOP_ADD;
  DWORD source_alpha = D3DBLEND_ONE;
  DWORD destination_alpha = D3DBLEND_ZERO;
  DWORD texture_factor = 0xFFFFFFFFu;
  DWORD stage1_result = D3DTA_CURRENT;
  DWORD stage1_color_op = D3DTOP_DISABLE;
  DWORD stage1_color_arg1 = D3DTA_TEXTURE;
  DWORD stage1_color_arg2 = D3DTA_CURRENT;
  DWORD stage1_alpha_op = D3DTOP_DISABLE;
  DWORD stage1_alpha_arg1 = D3DTA_TEXTURE;
  DWORD stage2_color_op = D3DTOP_DISABLE;
  DWORD stage2_alpha_op = D3DTOP_DISABLE;

  bool operator==(const raw_blend_ex_t&) const = default;
  // Reads every field from the device (fields that cannot be read keep their values).
  void read(IDirect3DDevice9* device);
  void write(IDirect3DDevice9* device) const;
};

constexpr int kExtendedBlendCount = 6;
// The six extended states made at start-up; number 1 is the default one.
std::shared_ptr<const raw_blend_ex_t> extended_blend(int number);
inline std::shared_ptr<const raw_blend_ex_t> default_extended_blend() { return extended_blend(1); }
// The device's extended state: one of the shared records 1 to 5 when it equals it, else a new one.
std::shared_ptr<const raw_blend_ex_t> capture_extended_blend();

// Applies a shared extended state and puts back the one it found.
class blend_ex_holder_t {
 public:
  explicit blend_ex_holder_t(std::shared_ptr<const raw_blend_ex_t> blend);
  ~blend_ex_holder_t() { restore(); }
  blend_ex_holder_t(const blend_ex_holder_t&) = delete;
  blend_ex_holder_t& operator=(const blend_ex_holder_t&) = delete;
  // Writes the saved state back when the blend was applied, then lets the record go.
  void restore();
  bool applied() const { return applied_; }

 private:
  std::shared_ptr<const raw_blend_ex_t> blend_;
  std::shared_ptr<const raw_blend_ex_t> saved_;
  bool applied_ = false;
};

}  // namespace velmora::graphic
