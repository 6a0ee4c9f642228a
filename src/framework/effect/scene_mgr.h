// The scenario's ambient particle layer (fireflies, drifting motes): one effect of the
// scenario's update and draw masks that spawns particles of one of four kinds at a rate,
// moves them with tween channels and draws them as screen quads under a camera of its own.
// Scripts configure it with the scene commands and start it with `_SceneExec`.
#pragma once

#include <string>
#include <vector>

#include "framework/effect/effect.h"
#include "platform/gpu/d3dx_math.h"

class CBillboard;
class D3DTexture;

struct SceneSettings {
  int kind = 4;  // 0 to 3; 4 none
  float a = 0, b = 0;
  double density = 0;
  std::string texture;
  float area[4] = {0, 0, 0, 0};  // x half-width, top y, z half-depth, bottom y
};
extern SceneSettings g_sceneSettings;

struct SceneCamera {
  D3DXVECTOR3 current{0, 0, 0};  // yaw, pitch, roll
  D3DXVECTOR3 target{0, 0, 0};
  double transition = 0;
  double elapsed = 0;
  float fov = 0;  // 0: pi / 3
};
extern SceneCamera g_sceneCamera;

void SetSceneInfo(int kind, float a, float b, double density, const char* texture);
// One half-extent for x and z, then the top and bottom of the spawn box.
void SetSceneArea(float halfExtent, float top, float bottom);
void SetSceneCamera(double transition, double yaw, double pitch, double roll);
void SetSceneFov(float degrees);

class CSceneMgr : public CEffect {
 public:
  CSceneMgr();
  ~CSceneMgr() override;
  // Creates the manager when there is none and (re)starts it.
  static void Exec(bool prewarm);
  static CSceneMgr* Instance();
  void Start(bool prewarm);
  bool Update(double step) override;
  bool Draw() override;

  // Particles that are alive now.
  int AliveCount() const;
  // Draw calls of the last Draw (tests).
  int lastDrawCalls = 0;

  D3DTexture* texture = nullptr;
  std::vector<CBillboard*> particles;
  int running = 0;
  int visible = 0;

 private:
  void Spawn();
  void Build(CBillboard* particle);
};

// The spawn period of a kind at the settings' density (0 when nothing spawns).
double SceneSpawnPeriod(int kind, double density);
