// The grey-scale filter: textured drawing inside its scope is pulled towards the grey of
// each texel (0.29891 red + 0.58661 green + 0.11448 blue) by the strength and multiplied
// by the vertex colour. With pixel shaders it runs as a GLSL program of our own for
// pre-transformed vertices; without, texture stages do what they can (the extended form
// with five stages applies the strength, the basic form with three greys fully).
#pragma once

#include <cstdint>

#include "framework/graphic/auto_status.h"

class ID3DXEffect;

namespace velmora::graphic {

class monochrome_t : public auto_status_t {
 public:
  enum shader_state_t : std::int32_t { kNone = 0, kToCreate = 1, kCreating = 2, kCreated = 3 };

  // `further` picks the extended form's luminance constant (1: the second table).
  monochrome_t(std::int32_t further, float strength);
  // With given capabilities and shader wish (tests of the stage forms).
  monochrome_t(std::int32_t further, float strength, const D3DCAPS9& caps, bool want_shader);
  ~monochrome_t() override;
  monochrome_t(const monochrome_t&) = delete;
  monochrome_t& operator=(const monochrome_t&) = delete;

  void apply() override;
  void restore() override;

  shader_state_t shader_state() const { return shader_state_; }
  bool basic_form() const { return basic_; }
  bool extended_form() const { return extended_; }
  float strength() const { return strength_; }
  // A new strength (0 leaves the texels, 1 greys them fully) for the next apply.
  void set_strength(float strength);
  std::uint8_t strength_byte() const { return strength_byte_; }

  // The program text the filter builds (an effect file of our own format).
  static const char* program_text();

 private:
  void init(const D3DCAPS9& caps, bool want_shader);
  void create_shader();
  void release_shader();
  static void on_reset(int phase, int restored, void* context);

  DWORD texture_op_caps_ = 0;
  DWORD misc_caps_ = 0;
  DWORD max_stages_ = 0;
  DWORD pixel_shader_version_ = 0;
  bool basic_ = false;
  bool extended_ = false;
  shader_state_t shader_state_ = kNone;
  ID3DXEffect* shader_ = nullptr;
  bool shader_set_ = false;
  bool registered_ = false;
  float strength_;
  std::uint8_t strength_byte_;
  std::int32_t further_;
};

}  // namespace velmora::graphic
