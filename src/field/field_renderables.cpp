/*
 * Runs one field map from loading to drawing. load_map fills the settings from the environment
 * file, lets the callback change them, and then replaces the map. For each view, setup_view
 * applies the settings or an adjusted copy, so debug offsets and modifiers never build up in the
 * originals. advance moves the model clock and collects the debug offset that a later setup_view
 * adds in. The map pointer is owned here and is null whenever no map is loaded.
 */
#include "field/field_renderables.h"

#include "core/files/resource_path.h"
#include "core/input/di_application.h"
#include "core/settings.h"
#include "core/value/basic_string.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/material_extend.h"
#include "field/render_passes.h"
#include "framework/debug.h"
#include "framework/renderer/frame_state.h"
#include "framework/renderer/picking.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "platform/input/key_codes.h"

namespace velmora::field {

namespace {

IDirect3DDevice9* device() { return g_d3dApp ? g_d3dApp->device : nullptr; }

// The world transform and sampler 0's MIPFILTER, chosen by the mip-filter rule, for the
// length of a draw; both go back afterwards (the world also in the device wrapper's copy).
class scene_bracket_t {
 public:
  // Each value is put back only if its own read succeeded, so a failed read never writes a made-up
  // state to the device.
  scene_bracket_t() {
    IDirect3DDevice9* d = device();
    if (!d) return;
    world_read_ = SUCCEEDED(d->GetTransform(D3DTS_WORLD, &world_));
    mip_read_ = SUCCEEDED(d->GetSamplerState(0, D3DSAMP_MIPFILTER, &mip_));
    // The filter rule gets point filtering if the read below fails.
    DWORD min_filter = D3DTEXF_POINT;
    d->GetSamplerState(0, D3DSAMP_MINFILTER, &min_filter);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, mip_filter_for(min_filter, g_Settings.MipMap != 0));
  }
  ~scene_bracket_t() {
    IDirect3DDevice9* d = device();
    if (!d) return;
    if (mip_read_) d->SetSamplerState(0, D3DSAMP_MIPFILTER, mip_);
    if (world_read_) {
      d->SetTransform(D3DTS_WORLD, &world_);
      // The wrapper's copy must follow the device, or code reading it would see the map's
      // transform after the draw.
      g_d3dApp->world = world_;
    }
  }
  scene_bracket_t(const scene_bracket_t&) = delete;
  scene_bracket_t& operator=(const scene_bracket_t&) = delete;

 private:
  D3DXMATRIX world_;
  DWORD mip_ = D3DTEXF_NONE;
  bool world_read_ = false, mip_read_ = false;
};

}  // namespace

renderables_t::renderables_t(debug_t* debug, bool debug_camera_allowed)
    : self(this, [](renderables_t*) {}), debug_camera_allowed(debug_camera_allowed), debug(debug) {
  D3DXMatrixIdentity(&map_transform);
  if (debug) {
    // The callback captures this, so the destructor has to remove the watch before the object is
    // gone.
    watch_id_ = debug->add_watch([this](basic_string_t<char>& line) {
      line = basic_string_t<char>(camera_line().c_str());
    });
  }
}

renderables_t::~renderables_t() {
  if (debug && watch_id_) debug->remove_watch(watch_id_);
  release_map();
}

void renderables_t::release_map() {
  if (map) ReleaseFieldMap(map);
  // Nulling the pointer lets load_map and the destructor call this again without a double release.
  map = nullptr;
}

renderer::orbit_camera_t renderables_t::settings_camera() const {
  const SFieldCamera& c = settings.camera;
  return {c.targetX, c.targetY, c.targetZ, c.yaw, c.pitch, c.distance};
}

D3DXVECTOR3 renderables_t::look_at_offset() const {
  return {settings.cameraOffset[0], settings.cameraOffset[1], settings.cameraOffset[2]};
}

std::string renderables_t::camera_line() const {
  return debug_camera_line(settings_camera(), look_at_offset(), debug_offset.get());
}

// Changes land in the record passed in; setup_view hands over a copy, which keeps settings as
// loaded.
void renderables_t::run_modifiers(SFieldMapInfo& record) {
  modifiers.managed([&](environment_modifier_t* modifier) { modifier->modify(record); });
}

void renderables_t::setup_view() {
  // The copy is refreshed from settings on each call, so an offset is added once: targetX 10 with
  // an offset of 2 gives 12 every time, not 14 on the next pass. Modifiers run after the offset
  // and therefore see the moved camera.
  if (debug_offset) {
    if (!modified_settings) modified_settings = std::make_unique<SFieldMapInfo>();
    *modified_settings = settings;
    SFieldCamera& c = modified_settings->camera;
    c.targetX += debug_offset->x;
    c.targetY += debug_offset->y;
    c.targetZ += debug_offset->z;
    c.yaw += debug_offset->yaw;
    c.pitch += debug_offset->pitch;
    c.distance += debug_offset->distance;
    run_modifiers(*modified_settings);
    modified_settings->Apply();
  } else if (modifiers.idle() && modifiers.pending_size() == 0) {
    // A modifier that joined since the last pass is still pending: it needs the pass too.
    settings.Apply();
  } else {
    SFieldMapInfo work = settings;
    run_modifiers(work);
    work.Apply();
  }
}

void renderables_t::render_scene() {
  scene_bracket_t bracket;
  if (!map) return;
  IDirect3DDevice9* d = device();
  // The map fills the view the scene is drawn in.
  RECT view{0, 0, 0, 0};
  D3DVIEWPORT9 viewport{};
  const bool have_view = d && SUCCEEDED(d->GetViewport(&viewport));
  if (have_view) {
    view = {static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
            static_cast<LONG>(viewport.X + viewport.Width), static_cast<LONG>(viewport.Y + viewport.Height)};
  }
  if (d) {
    // Set on the device and in the wrapper together; the bracket restores both on return.
    d->SetTransform(D3DTS_WORLD, &map_transform);
    g_d3dApp->world = map_transform;
  }
  RenderFieldMap(nullptr, &settings, have_view ? &view : nullptr, map);
}

bool renderables_t::scene_fills_viewport() const { return map && FieldBackgroundClearsScene(settings); }

void renderables_t::draw_overlay() {
  scene_bracket_t bracket;
  // The qualified name calls the base passes directly; an unqualified call would come back to the
  // override that draws the map.
  renderer::renderables_t::render_scene();
}

const char* renderables_t::environment_file_name(const char* path, std::string& out) {
  // The returned pointer belongs to out and holds only until out changes or dies.
  out = field::environment_file_name(path);
  return out.c_str();
}

const char* renderables_t::model_file_name(const char* path, std::string& out) {
  out = path ? path : "";
  return out.c_str();
}

// Settings and view are ready before the model loads. A model that fails to load returns false
// with no map, but the new settings stay in place; only an empty name resets them.
bool renderables_t::load_map(const char* name, const load_callback_t& callback) {
  if (!name || !*name) {
    settings = SFieldMapInfo();
    loaded_settings = SFieldMapInfo();
    release_map();
    return false;
  }
  const char* resource = GetResourcePath(26, name);
  const std::string path = resource ? resource : "";
  std::string environment;
  environment_file_name(path.c_str(), environment);
  // The file's keywords over the defaults: nothing of an earlier map's settings stays.
  settings = SFieldMapInfo();
  // A failed load may have filled part of the record, so it is reset to plain defaults.
  if (path.empty() || !LoadFieldExtend(&settings, environment.c_str())) settings = SFieldMapInfo();
  // Widened before the callback, which therefore sees the final angle and may still override it.
  settings.fov = widened_view_angle(settings.fov, ScreenAspect());
  if (callback) callback(settings);
  loaded_settings = settings;
  {
    renderer::frame_state_t scope;
    setup_view();
    D3D_UpdateTransforms();
    renderer::fill_picking_cache();
  }

  // The new map is made before the old one goes. Releasing first could leave no live map for a
  // moment, and the last map to go tears down the shared render state's device objects.
  CFieldMap* fresh = new CFieldMap;
  release_map();
  map = fresh;
  std::string model;
  model_file_name(path.c_str(), model);
  CXFileExtend* extend = model.empty() ? nullptr : LoadXFileExtend(model.c_str());
  CModel* loaded = model.empty() ? nullptr : map->LoadFromFile(model.c_str(), extend, nullptr, nullptr, false);
  // Deleted on success and failure alike, before the early return below; null is fine here.
  delete extend;
  if (!loaded) {
    release_map();
    return false;
  }
  if (loaded->object && loaded->object->controller) loaded->object->SetAnimation(0.0, 0);
  return true;
}

// The high bit of a DirectInput key byte marks a key that is down.
bool renderables_t::applications_key_held() const { return g_diApp && (g_diApp->keys[DIK_APPS] & 0x80) != 0; }

debug_keys_t renderables_t::read_debug_keys() const {
  debug_keys_t keys;
  if (!g_diApp) return keys;
  auto held = [](BYTE code) { return (g_diApp->keys[code] & 0x80) != 0; };
  keys.target = held(DIK_A);
  keys.eye = held(DIK_E);
  keys.home = held(DIK_HOME);
  keys.left = held(DIK_LEFT);
  keys.right = held(DIK_RIGHT);
  keys.up = held(DIK_UP);
  keys.down = held(DIK_DOWN);
  keys.page_up = held(DIK_PRIOR);
  keys.page_down = held(DIK_NEXT);
  return keys;
}

// Two independent gates: the clock flag drives animation, the input flag the debug camera. The
// model step is scaled by g_modelClockSpeed (0.02 s at speed 1.5 gives 0.03), while the camera
// gets the plain elapsed time and so keeps its pace when models slow down.
void renderables_t::advance(const advancer::advance_context_t& context) {
  if ((context.flags & advancer::advance_context_t::kClockRuns) && map) {
    const double step = context.elapsed * g_modelClockSpeed;
    g_modelClock += step;
    CModel::UpdateAnimatedModels(step, map);
    CModel::CollectSlotUsage();
  }
  if (!(context.flags & advancer::advance_context_t::kOwnsInput)) return;
  // Without standing permission the debug camera moves only while the Applications key is held.
  if (!debug_camera_allowed && !applications_key_held()) return;
  step_debug_camera(debug_offset, read_debug_keys(), static_cast<float>(context.elapsed), settings_camera(),
                    look_at_offset());
}

}  // namespace velmora::field
