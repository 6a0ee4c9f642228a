/*
 * Presents a unit's body through an articulated model. load creates the model and finds its motion
 * table, resolve turns a motion name into a pack and an animation, and play starts the result.
 * Colour, alpha, saturation and speed are each a base value multiplied by factors whose handles
 * the push functions give out. advance folds those factors while the clock runs, passes changed
 * products to the model and then updates it; draw uses the grey filter that advance keeps. Motion
 * tables are shared between skins and looked up under the data load lock when there is one.
 */
#include "battle/unit/skin.h"

#include <cfloat>
#include <cmath>
#include <mutex>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/value/binary_value_convert.h"
#include "core/value/loaded_value.h"
#include "framework/graphic/monochrome.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/draw_context.h"
#include "graphics/d3d_application.h"

namespace velmora::battle::skin {

namespace {

constexpr resource_kind kProjectKind = 20;  // articulated\%s.sspj
// At or below this saturation the body draws through the grey filter.
constexpr float kGreyThreshold = 254.0f / 255.0f;

// Weak, so the shared tables go away with the last skin that holds the cache.
std::weak_ptr<table_cache_t>& table_cache_slot() {
  static std::weak_ptr<table_cache_t> cache;
  return cache;
}

// Clamps before the cast and rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
std::uint8_t colour_byte(float c) {
  if (c >= 1.0f) return 255;
  if (c <= 0.0f) return 0;
  return static_cast<std::uint8_t>(static_cast<int>(c * 255.0f + 0.5f));
}

template <class T>
bool fold_scalar(T base, std::vector<std::weak_ptr<T>>& factors, T& value) {
  T product = base;
  for (std::size_t i = 0; i < factors.size() && product != T(0);) {
    if (const std::shared_ptr<T> live = factors[i].lock()) {
      product *= *live;
      ++i;
    } else {
      factors.erase(factors.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (product == value) return false;
  value = product;
  return true;
}

}  // namespace

bool fold_factors(float base, std::vector<std::weak_ptr<float>>& factors, float& value) {
  return fold_scalar(base, factors, value);
}

bool fold_factors(double base, std::vector<std::weak_ptr<double>>& factors, double& value) {
  return fold_scalar(base, factors, value);
}

// Does not stop at zero as the scalar fold does, because one channel at 0 says nothing about the
// other three.
bool fold_factors(const D3DXCOLOR& base, std::vector<std::weak_ptr<D3DXCOLOR>>& factors, D3DXCOLOR& value) {
  D3DXCOLOR product = base;
  for (std::size_t i = 0; i < factors.size();) {
    if (const std::shared_ptr<D3DXCOLOR> live = factors[i].lock()) {
      product.r *= live->r, product.g *= live->g, product.b *= live->b, product.a *= live->a;
      ++i;
    } else {
      factors.erase(factors.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (product.r == value.r && product.g == value.g && product.b == value.b && product.a == value.a) return false;
  value = product;
  return true;
}

// The pack defaults to the skin's name unless "@pack" gives another. Under "@name" a motion maps
// either to an array of pack and animation or to a plain text, which names the animation alone and
// leaves the pack empty for resolve to fill from the table. Empty arrays, nulls and empty texts
// make no entry.
void read_anime_table(const binary_value::document_t& root, const string_t& name, anime_table_t& table) {
  table.pack = name;
  if (!root.is_object()) return;
  if (const binary_value::document_t* pack = root.find("@pack")) {
    const auto text = binary_value::to_text(*pack);
    if (text.valid) table.pack = text.value;
  }
  const binary_value::document_t* names = root.find("@name");
  const binary_value::object_t* members = names ? names->as_object() : nullptr;
  if (!members) return;
  for (const auto& [motion, value] : *members) {
    auto entry = std::make_unique<animeinf_t>();
    if (const binary_value::array_t* pair = value.as_array()) {
      if (pair->empty()) continue;
      entry->pack = binary_value::as_string(&(*pair)[0]);
      if (pair->size() > 1) entry->anime = binary_value::as_string(&(*pair)[1]);
    } else if (value.is_scalar() && binary_value::type_of(*value.lead()) != binary_value::type_null) {
      const auto text = binary_value::to_text(value);
      if (!text.valid || text.value.empty()) continue;
      entry->anime = text.value;
    } else {
      continue;
    }
    table.names[motion] = std::move(entry);
  }
}

std::shared_ptr<table_cache_t> acquire_table_cache() {
  std::weak_ptr<table_cache_t>& slot = table_cache_slot();
  if (std::shared_ptr<table_cache_t> live = slot.lock()) return live;
  auto cache = std::make_shared<table_cache_t>();
  slot = cache;
  return cache;
}

skin_t::skin_t(core_t* system, float scale) : system(system), scale(scale) {}

// A waiting callback is dropped without being called. The end hook is cut before the model is
// released, since the model is shared and may outlive the skin, and the table pointer is cleared
// before the cache that owns the table.
skin_t::~skin_t() {
  pending_callback = nullptr;
  if (model) model->endHook = nullptr;
  table = nullptr;
  table_cache.reset();
  ground_anchor.reset();
  grey_filter.reset();
  model.reset();
}

// On failure the skin stays without a model, a state the other methods test for. The table is
// loaded only once the model exists.
bool skin_t::load(const char* name, unsigned load_kind) {
  if (!name || !*name) return false;
  const char* path = GetResourcePath(kProjectKind, name);
  if (!path || !*path) return false;
  model = articulated::CArticulated::Create(path, load_kind);
  if (!model) return false;
  table = load_table(name);
  model->SetPosition(0, 0, 0);
  // The scale fields are written directly, so the change flag has to be raised by hand.
  if (model->transform.referenceSizeX != scale || model->transform.referenceSizeY != scale) {
    model->transform.referenceSizeX = scale;
    model->transform.referenceSizeY = scale;
    model->transform.positionChanged = true;
  }
  return true;
}

// Name "abc" reads "btSabc". The lock spans lookup, insertion and reading, so no other thread
// holding it meets a half-read table. The returned pointer belongs to the cache and is good while
// table_cache is held.
anime_table_t* skin_t::load_table(const string_t& name) {
  std::recursive_mutex* lock = GetDataLoadLock();
  std::unique_lock<std::recursive_mutex> guard;
  if (lock) guard = std::unique_lock<std::recursive_mutex>(*lock);
  if (!table_cache) table_cache = acquire_table_cache();
  if (const auto it = table_cache->find(name); it != table_cache->end()) return it->second.get();
  auto& entry = (*table_cache)[name];
  // Stored before reading, so a missing file also leaves an entry, with only the default pack, and
  // is not looked for again while the cache lives.
  entry = std::make_unique<anime_table_t>();
  const string_t file = string_t::format("btS%s", name.c_str());
  LogSwitchOff quiet;  // a missing table is no error
  const loaded_value_t loaded = loaded_value_t::load({file.c_str(), false, false});
  read_anime_table(loaded.root(), name, *entry);
  return entry.get();
}

// With table pack "p" and an entry holding only the animation "run2", the result is "p" and
// "run2"; a motion without an entry keeps its own name as the animation. With no table the pack is
// empty.
motion_ref_t skin_t::resolve(const string_t& motion) const {
  if (!table) return {string_t(), motion};
  const auto it = table->names.find(motion);
  const animeinf_t* entry = it == table->names.end() ? nullptr : it->second.get();
  motion_ref_t ref;
  ref.pack = entry && !entry->pack.empty() ? entry->pack : table->pack;
  ref.anime = entry && !entry->anime.empty() ? entry->anime : motion;
  return ref;
}

double skin_t::length_of(const motion_ref_t& ref) const {
  if (!model) return 0.0;
  const articulated::AnimationPair found = model->FindAnimation(ref.pack.c_str(), ref.anime.c_str());
  if (!found.first || !found.second) return 0.0;
  const auto& settings = found.second->settings;
  // 30 frames at 60 fps give 0.5 seconds. The tiny minimum keeps an animation that was found apart
  // from the 0.0 returned for one that was not.
  return std::max(static_cast<double>(settings.frameCount) / settings.fps, DBL_MIN);
}

bool skin_t::play(double start, const motion_ref_t& ref, bool loop) {
  // The callback may release the last outside reference to this skin; this one keeps it alive
  // until play returns.
  const std::shared_ptr<skin_t> keep = weak_from_this().lock();
  if (pending_callback) {
    // Moved out and cleared before the call, so a callback that itself calls play does not run a
    // second time.
    callback_t callback = std::move(pending_callback);
    pending_callback = nullptr;
    if (model) {
      // The callback sees a model that has stopped.
      model->SetAnimation({model->CurrentPack(), model->CurrentAnimation()}, false, model->Length());
    }
    callback(model, 0.0);
  }
  // Set after the callback, so the requested motion wins over one the callback started. It stays
  // recorded even when the animation is not found and play returns false.
  current_motion = ref;
  pending_callback = nullptr;
  if (!model) return false;
  // Removed before the new animation is set, so the hook of the old motion cannot fire for the new
  // one.
  model->endHook = nullptr;
  const articulated::AnimationPair found = model->FindAnimation(ref.pack.c_str(), ref.anime.c_str());
  if (!found.first || !found.second) return false;
  return model->SetAnimation(found, loop, start);
}

// The caller owns the factor: writing through the handle changes it, and releasing the handle
// removes it. Both show at the next fold in advance, not at once. The other push functions work
// the same way.
std::shared_ptr<D3DXCOLOR> skin_t::push_color(const D3DXCOLOR& colour) {
  auto factor = std::make_shared<D3DXCOLOR>(colour);
  color_factors.push_back(factor);
  return factor;
}

std::shared_ptr<float> skin_t::push_alpha(float value) {
  auto factor = std::make_shared<float>(value);
  alpha_factors.push_back(factor);
  return factor;
}

std::shared_ptr<float> skin_t::push_saturation(float value) {
  auto factor = std::make_shared<float>(value);
  saturation_factors.push_back(factor);
  return factor;
}

std::shared_ptr<double> skin_t::push_speed(double value) {
  auto factor = std::make_shared<double>(value);
  speed_factors.push_back(factor);
  return factor;
}

void skin_t::set_position(const D3DXVECTOR3& p) {
  if (!model) return;
  model->transform.positionChanged = true;
  const articulated::STransform& t = model->transform;
  if (t.worldX != p.x || t.worldY != p.y || t.worldZ != p.z) model->SetPosition(p.x, p.y, p.z);
}

// Allocated on first use, so a null ground_anchor means that none was ever set.
void skin_t::set_ground_anchor(const D3DXVECTOR3& anchor) {
  if (!ground_anchor) ground_anchor = std::make_unique<D3DXVECTOR3>();
  *ground_anchor = anchor;
}

void skin_t::draw(articulated::CDrawContext& context) {
  if (!model) return;
  if (grey_filter) {
    // The guard's scope spans the draw of this model and ends with the block.
    graphic::status_guard_t guard(grey_filter);
    model->Draw(context, articulated::Blend_NoChange);
    return;
  }
  model->Draw(context, articulated::Blend_NoChange);
}

// While the clock stands nothing is folded either, so factor changes wait for the next clocked
// pass. Each fold comes first in its condition, which keeps the stored value current even without
// a model.
void skin_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  if (fold_factors(base_color, color_factors, color) && model) {
    // Packed as alpha, red, green, blue: white at alpha 0.5 becomes 0x80FFFFFF.
    const std::uint32_t argb = static_cast<std::uint32_t>(colour_byte(color.a)) << 24 |
                               static_cast<std::uint32_t>(colour_byte(color.r)) << 16 |
                               static_cast<std::uint32_t>(colour_byte(color.g)) << 8 | colour_byte(color.b);
    model->SetColor(argb);
  }
  if (fold_factors(base_alpha, alpha_factors, alpha) && model) model->SetAlpha(alpha);
  if (fold_factors(base_saturation, saturation_factors, saturation)) {
    const float s = saturation;
    // The filter's strength is the missing saturation, so 0.25 gives 0.75. Filter and blend hook
    // are set up together and removed together; while the filter exists only its strength changes.
    if (s > kGreyThreshold) {
      grey_filter.reset();
      if (model) model->blendHook = nullptr;
    } else if (grey_filter) {
      grey_filter->set_strength(1.0f - s);
    } else {
      grey_filter = std::make_shared<graphic::monochrome_t>(0, 1.0f - s);
      // Every part draws with ordinary blending while the grey shader is in use.
      if (model)
        model->blendHook = [](const std::shared_ptr<articulated::CArticulated>&, articulated::Blend,
                              articulated::ChangeBlend_Timing) { return articulated::Blend_Mix; };
    }
  }
  // The speed is set before Update, so a changed factor already counts for this pass.
  if (fold_factors(base_speed, speed_factors, speed) && model) model->speed = speed;
  if (model) model->Update(context.elapsed);
}

bool skin_t::playing() const { return model && model->Running(); }
bool skin_t::looping() const { return model && model->Looping(); }
double skin_t::length() const { return model ? model->Length() : 0.0; }
double skin_t::time() const { return model ? model->Time() : 0.0; }

// Gives null when the model cannot be loaded; the unfinished skin is destroyed on return.
std::shared_ptr<skin_t> make_skin(core_t* system, const char* name, unsigned load_kind, float scale) {
  auto skin = std::make_shared<skin_t>(system, scale);
  if (!skin->load(name, load_kind)) return nullptr;
  return skin;
}

}  // namespace velmora::battle::skin
