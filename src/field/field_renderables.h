// The field scene: a renderables set that owns one field map with its settings record. It
// loads the map with its "<map>_env.txt" environment file, lets environment modifiers change
// a copy of the settings every frame before they go to the device, draws the map through
// the field render passes, advances the map's animated models, and offers a debug camera
// that moves the view with the keyboard and shows the camera in the debug overlay.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "field/field_map_info.h"
#include "field/field_view_rules.h"
#include "framework/advancer.h"
#include "framework/renderer/renderables.h"

class CFieldMap;

namespace velmora {
class debug_t;
}

namespace velmora::field {

class renderables_t : public renderer::renderables_t, public advancer::advancable_t {
 public:
  using load_callback_t = std::function<void(SFieldMapInfo&)>;

  // Registers the camera line with the overlay (which may be null). With the debug camera
  // allowed it works without the Applications key.
  renderables_t(debug_t* debug, bool debug_camera_allowed);
  ~renderables_t() override;
  renderables_t(const renderables_t&) = delete;
  renderables_t& operator=(const renderables_t&) = delete;

  // The settings (with the debug offset and the modifiers' changes) go to the device.
  void setup_view() override;
  // The map through the field render passes, with the mip-filter rule on sampler 0.
  void render_scene() override;
  // With a map and no glare, a background without a picture (or a landscape's) starts with a
  // clear of the whole viewport, colour and depth, before the map.
  bool scene_fills_viewport() const override;
  // The renderables' seven passes, in the same bracket.
  void draw_overlay() override;
  // Loads the map of resource kind 26 and its environment file (missing: defaults); the
  // callback may change the settings before they are kept. An empty name drops the map and
  // resets the settings; false when there is no map afterwards.
  virtual bool load_map(const char* name, const load_callback_t& callback);
  // The environment file of a map path, kept in `out`.
  virtual const char* environment_file_name(const char* path, std::string& out);
  // The model the map is loaded from: here the map's own path.
  virtual const char* model_file_name(const char* path, std::string& out);
  // The map's animated models with the shared clock, and the debug camera's keys.
  void advance(const advancer::advance_context_t& context) override;

  // The settings' camera and look-at offset as the picking helpers take them.
  renderer::orbit_camera_t settings_camera() const;
  D3DXVECTOR3 look_at_offset() const;
  // What the camera line of the overlay shows now.
  std::string camera_line() const;

  std::shared_ptr<renderables_t> self;  // deletes nothing
  bool debug_camera_allowed;
  SFieldMapInfo settings;
  SFieldMapInfo loaded_settings;
  environment_modifiers_t modifiers;
  debug_t* debug;
  CFieldMap* map = nullptr;
  D3DXMATRIX map_transform;
  std::unique_ptr<debug_offset_t> debug_offset;
  std::unique_ptr<SFieldMapInfo> modified_settings;

 protected:
  // The keys of the debug camera this frame (the keyboard state; tests give their own).
  virtual debug_keys_t read_debug_keys() const;
  virtual bool applications_key_held() const;

 private:
  void run_modifiers(SFieldMapInfo& settings);
  void release_map();
  int watch_id_ = 0;
};

}  // namespace velmora::field
