// A battle unit's body: one articulated model with the four factor lists (colour, opacity,
// saturation, animation speed) that the battle pushes and drops, the table that maps the
// battle's motion names to the project's animations ("btS<name>"), and the end-of-motion
// callback slot. The animation tables are cached process-wide while any skin lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/value/basic_string.h"
#include "framework/advancer.h"
#include "platform/gpu/d3dx_math.h"

namespace articulated {
class CArticulated;
class CDrawContext;
}  // namespace articulated

namespace binary_value {
class document_t;
}

namespace velmora {
class core_t;
}

namespace velmora::graphic {
class monochrome_t;
}

namespace velmora::battle::skin {

using string_t = basic_string_t<char>;

// A pack of the project (empty: none given) and an animation name.
struct motion_ref_t {
  string_t pack;
  string_t anime;
  friend bool operator==(const motion_ref_t& a, const motion_ref_t& b) {
    return a.pack == b.pack && a.anime == b.anime;
  }
  friend bool operator!=(const motion_ref_t& a, const motion_ref_t& b) { return !(a == b); }
};

// One motion name's entry of an animation table; an empty field falls back at look-up time.
struct animeinf_t {
  string_t pack;
  string_t anime;
};

struct anime_table_t {
  string_t pack;  // the default pack
  std::unordered_map<string_t, std::unique_ptr<animeinf_t>, string_t::hasher> names;
};

using table_cache_t = std::unordered_map<string_t, std::unique_ptr<anime_table_t>, string_t::hasher>;

// Fills a table from a "btS" file's tree: "@pack" (default: the skin's name) and "@name".
void read_anime_table(const binary_value::document_t& root, const string_t& name, anime_table_t& table);
// The process-wide table cache while someone holds it (created on demand).
std::shared_ptr<table_cache_t> acquire_table_cache();

class skin_t : public advancer::advancable_t, public std::enable_shared_from_this<skin_t> {
 public:
  using callback_t = std::function<void(const std::shared_ptr<articulated::CArticulated>&, double)>;

  skin_t(core_t* system, float scale);
  ~skin_t() override;
  skin_t(const skin_t&) = delete;
  skin_t& operator=(const skin_t&) = delete;

  // The model of the project "articulated\<name>" and its animation table; false for an
  // empty name or a project that cannot be loaded.
  bool load(const char* name, unsigned load_kind);
  // The cached table of the name, read on first use.
  anime_table_t* load_table(const string_t& name);

  // The table's pack and animation of a motion name (the name itself when unlisted).
  motion_ref_t resolve(const string_t& motion) const;
  // Seconds of the referenced animation; 0 when the project lacks it.
  double length_of(const motion_ref_t& ref) const;
  double length_of_name(const string_t& motion) const { return length_of(resolve(motion)); }
  // Calls the pending callback first; false when the project lacks the animation.
  bool play(double start, const motion_ref_t& ref, bool loop);

  // Factors that last while the caller keeps the returned pointer.
  std::shared_ptr<D3DXCOLOR> push_color(const D3DXCOLOR& colour);
  std::shared_ptr<float> push_alpha(float alpha);
  std::shared_ptr<float> push_saturation(float saturation);
  std::shared_ptr<double> push_speed(double speed);

  void set_position(const D3DXVECTOR3& position);
  void set_ground_anchor(const D3DXVECTOR3& anchor);
  // Draws the model (through the grey filter while it is on).
  void draw(articulated::CDrawContext& context);
  // The factors reach the model, then its clock runs (only while the battle clock runs).
  void advance(const advancer::advance_context_t& context) override;

  // The model plays, loops; its length and time (all false / 0 without a model).
  bool playing() const;
  bool looping() const;
  double length() const;
  double time() const;

  core_t* system;
  float scale;
  std::shared_ptr<articulated::CArticulated> model;
  D3DXCOLOR base_color{1, 1, 1, 1};
  D3DXCOLOR color{1, 1, 1, 1};
  std::vector<std::weak_ptr<D3DXCOLOR>> color_factors;
  float base_alpha = 1.0f;
  float alpha = 1.0f;
  std::vector<std::weak_ptr<float>> alpha_factors;
  float base_saturation = 1.0f;
  float saturation = 1.0f;
  std::vector<std::weak_ptr<float>> saturation_factors;
  std::shared_ptr<graphic::monochrome_t> grey_filter;
  double base_speed = 1.0;
  double speed = 1.0;
  std::vector<std::weak_ptr<double>> speed_factors;
  float shadow_size = 0.0f;
  std::unique_ptr<D3DXVECTOR3> ground_anchor;
  D3DXVECTOR3 body_offset{0, 0, 0};
  std::shared_ptr<table_cache_t> table_cache;
  anime_table_t* table = nullptr;
  motion_ref_t current_motion;
  callback_t pending_callback;
};

// A loaded skin, or empty when loading failed.
std::shared_ptr<skin_t> make_skin(core_t* system, const char* name, unsigned load_kind, float scale);

// Effective values: base times every live factor (expired ones are erased where they stand;
// the float and double scans stop at an exact 0). True when the value changed.
bool fold_factors(float base, std::vector<std::weak_ptr<float>>& factors, float& value);
bool fold_factors(double base, std::vector<std::weak_ptr<double>>& factors, double& value);
bool fold_factors(const D3DXCOLOR& base, std::vector<std::weak_ptr<D3DXCOLOR>>& factors, D3DXCOLOR& value);

}  // namespace velmora::battle::skin
