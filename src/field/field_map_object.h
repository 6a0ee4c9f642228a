// `CFieldObj`: the field object that carries a field scene's maps and draws the whole scene.
// It advances the models and effects each update, renders the first live map through the
// field render passes into a viewport, and lets every field object of the list and the effect
// layers draw from inside the passes through the shared draw hook. Its after-image copies the
// finished frame on 1/60 s ticks and lays the copy, enlarged about a pivot and faded, over the
// next frame. `CEffFieldObj` adds the effect test's outline overlay after draw group 13.
#pragma once

#include <memory>
#include <vector>

#include "field/field_object.h"
#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

class CFieldMap;
class D3DTexture;

namespace brosselt {

class CFieldObj : public CObject {
 public:
  // Render flags: what the scene leaves alone when it renders.
  enum RenderFlag : std::int32_t {
    kCaptured = 1,
    kKeepCamera = 2,
    kKeepProjection = 4,
    kKeepLights = 8,
    kKeepAmbient = 16,
    kKeepSpecular = 32,
    kKeepFog = 64,
  };

  CFieldObj();
  ~CFieldObj() override;

  // Drops every map and the capture texture.
  void Release() override;
  // The main map (a relative path lies in the models' folder) with its material extension,
  // at the field texture reduction; false (no map) on failure.
  bool Load(const char* path) override;
  // Another copy placed by the matrix, without an extension file; empty on failure.
  std::shared_ptr<CFieldMap> AddMap(const char* path, const D3DXMATRIX& placement);
  void Update(double dt) override;

  // Called for every group of every pass before the object draws its layers and objects;
  // false skips them for that group.
  virtual bool PassHook(int group, DWORD passId, CFieldMap* map);
  // Renders the scene into the rectangle (null: the whole back buffer) of the target (null:
  // the back buffer).
  virtual void RenderScene(const RECT* rect, D3DTexture* target);

  const std::vector<std::shared_ptr<CFieldMap>>& Maps() const { return maps_; }
  D3DTexture* CaptureTexture() const { return capture_; }

  std::int32_t renderFlags = 0;
  float afterImageScale = 1.02f;
  float afterImageAlpha = 0.0f;
  float afterImagePivotX = 0.5f;
  float afterImagePivotY = 0.5f;
  float cameraShake = 0.0f;

 protected:
  const char* ClassName() const override { return "CFieldObj"; }

 private:
  std::shared_ptr<CFieldMap> LoadMap(const char* path, bool withExtend, const D3DXMATRIX* placement);
  void Capture(double step);
  void DrawAfterImage();

  std::vector<std::shared_ptr<CFieldMap>> maps_;
  D3DTexture* capture_ = nullptr;
};

class CEffFieldObj : public CFieldObj {
 public:
  // After group 13: the outline rectangles of the effect test's outline list while its
  // outline switch is on.
  bool PassHook(int group, DWORD passId, CFieldMap* map) override;

 protected:
  const char* ClassName() const override { return "CEffFieldObj"; }
};

// Resets the shared field settings and reads "<model>_env.txt" into them (a relative name
// in the models' folder); false with the settings at their defaults when it cannot be read.
bool LoadFieldEnvironment(const char* modelPath);

// The draw hook every field pass calls while a field map object renders.
int FieldObjectDrawHook(int group, DWORD passId, CFieldMap* map);

// The after-image ticks between two readings of the capture clock: 1/60 s boundaries, with
// a millionth of a tick of tolerance so that a clock summed from 1/60 s or 1/120 s steps
// neither skips nor doubles a capture.
int AfterImageTicks(double before, double after);
// The process-wide capture clock (seconds).
double& AfterImageClock();
// {left, top, right, bottom} of the enlarged copy of a w x h picture.
void AfterImageDestination(float w, float h, float scale, float pivotX, float pivotY, float out[4]);

// What the outline overlay draws: the running effect test's switch and rectangles.
struct OutlineSource {
  bool (*enabled)() = nullptr;
  std::vector<RECT> (*rectangles)() = nullptr;
};
extern OutlineSource g_outlineSource;

}  // namespace brosselt
