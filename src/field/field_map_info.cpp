// The settings record's defaults and the record the dungeon and the field objects share.
#include "field/field_map_info.h"

#include "core/settings.h"

SFieldMapInfo g_FieldMapInfo;

float ScreenAspect() {
  // The global record is built before the settings are read: a screen without a height
  // (zero-initialised settings) counts as the default 1024 x 576.
  const std::int32_t w = g_Settings.ScreenWidth, h = g_Settings.ScreenHeight;
  if (w <= 0 || h <= 0) return 1024.0f / 576.0f;
  return static_cast<float>(w) / static_cast<float>(h);
}

SFieldMapInfo::SFieldMapInfo() {
  cameraMin = {-kFieldFloatMax, -kFieldFloatMax, -kFieldFloatMax, 0.0f, 0.34906584f, 80.0f};
  cameraMax = {kFieldFloatMax, kFieldFloatMax, kFieldFloatMax, kFieldTwoPi, 0.69813168f, 240.0f};
  cameraSpeed = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  camera = {0.0f, 0.0f, 0.0f, 0.0f, 0.34906584f, 80.0f};
  aspect = ScreenAspect();
  // Only the first light has a type, a colour and a direction; all eight start switched off.
  for (D3DLIGHT9& light : lights) {
    light = D3DLIGHT9{};
    light.Type = 0;
  }
  lights[0].Type = D3DLIGHT_DIRECTIONAL;
  lights[0].Diffuse = {0.7f, 0.7f, 0.7f, 1.0f};
  lights[0].Direction = {1.0f, 1.0f, 1.0f};
}
