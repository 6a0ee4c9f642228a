/*
 * Runs a single particle manager that fills the space round its own camera with drifting or
 * flickering quads. The free functions write the shared settings and camera; Exec creates the
 * manager if needed and starts it. Update then spawns and ages particles, and Draw projects them
 * in batches. The texture is read only in Start, so a new one needs another Exec, while kind,
 * density, sizes and area take effect at the next spawn or update.
 */
#include "framework/effect/scene_mgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "framework/effect/billboard.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/vertex_mgr.h"
#include "framework/graphic/device_access.h"
#include "graphics/d3d_texture.h"

SceneSettings g_sceneSettings;
SceneCamera g_sceneCamera;

namespace {

// Set by the constructor and cleared by the destructor.
CSceneMgr* g_sceneMgr = nullptr;
constexpr unsigned kAlive = 0x100;  // a quad flag bit the batcher does not use
constexpr float kDegree = D3DX_PI / 180.0f;

std::uint16_t g_sceneIndices[kBatchQuads * 6];
bool g_sceneIndicesMade = false;

// A point of the spawn box.
D3DXVECTOR3 RandomInArea() {
  // Entries 0 and 2 are half extents in x and z; 1 and 3 are the top and bottom in y, which need
  // not be symmetric.
  const float* a = g_sceneSettings.area;
  auto span = [](float lo, float hi) { return lo + RandomUnitF() * (hi - lo); };
  return D3DXVECTOR3(span(-a[0], a[0]), span(a[3], a[1]), span(-a[2], a[2]));
}

// start + e(t / life)(end - start) + h (cos psi cos phi, sin phi, sin psi cos phi), phi = w t;
// p1 = end, p2 = (w, h, psi).
bool TweenVec3Wobble(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double life, easing_t ease,
                     const void* p1v, const void* p2v) {
  const auto& end = *static_cast<const D3DXVECTOR3*>(p1v);
  const auto& w = *static_cast<const D3DXVECTOR3*>(p2v);
  const double t = life != 0 ? time / life : 1.0;
  const float e = ease ? ease(t) : static_cast<float>(t);
  // The angle uses plain time, not the share of life, so circling speed does not depend on how
  // long a particle lives. At time 0 the offset is already h long, so the path begins beside
  // start.
  const float phi = static_cast<float>(w.x * time);
  *out = *start + e * (end - *start) +
         w.y * D3DXVECTOR3(std::cos(w.z) * std::cos(phi), std::sin(phi), std::sin(w.z) * std::cos(phi));
  return true;
}

}  // namespace

// Time between spawns; 0 means none. At density 2, kind 0 spawns every 0.025 and kind 1 every
// 0.05.
double SceneSpawnPeriod(int kind, double density) {
  if (density <= 0 || kind < 0 || kind > 3) return 0;
  switch (kind) {
    case 1: return 0.1 / density;
    case 3: return 0.005 / density;
    default: return 0.05 / density;
  }
}

void SetSceneInfo(int kind, float a, float b, double density, const char* texture) {
  SceneSettings& s = g_sceneSettings;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.density = density;
  if (!texture || !*texture || texture[0] == '*') s.texture = kind == 1 ? "firefly" : "ball_02";
  else s.texture = texture;
  // A known kind also resets the spawn box, so SetSceneArea must be called after this to have an
  // effect. An unknown kind leaves the box alone.
  if (kind >= 0 && kind <= 3) {
    const float h = kind == 1 ? 20.0f : 50.0f;
    s.area[0] = 50;
    s.area[1] = h;
    s.area[2] = 50;
    s.area[3] = -h;
  }
}

void SetSceneArea(float halfExtent, float top, float bottom) {
  float* a = g_sceneSettings.area;
  a[0] = a[2] = halfExtent;
  a[1] = top;
  a[3] = bottom;
}

void SetSceneCamera(double transition, double yaw, double pitch, double roll) {
  SceneCamera& c = g_sceneCamera;
  // Stored in radians as yaw, pitch, roll in x, y, z; Draw relies on that order.
  const D3DXVECTOR3 angles(static_cast<float>(yaw) * kDegree, static_cast<float>(pitch) * kDegree,
                           static_cast<float>(roll) * kDegree);
  c.transition = transition;
  // With a transition only the target changes and Draw turns towards it from current; without one
  // the camera jumps.
  if (transition != 0) {
    c.target = angles;
  } else {
    c.current = c.target = angles;
  }
  c.elapsed = 0;
}

// An angle of 0 makes Draw fall back to 60 degrees.
void SetSceneFov(float degrees) { g_sceneCamera.fov = degrees * kDegree; }

CSceneMgr::CSceneMgr() : CEffect(5, 0.0, 0) {
  // Both masks mark the manager as a scene object, so the scenario's passes reach it.
  updateMask = drawMask = kSceneObject;
  Register(1);
  g_sceneMgr = this;
}

CSceneMgr::~CSceneMgr() {
  for (CBillboard* p : particles) delete p;
  particles.clear();
  ReleaseHeldTexture(texture);
  // Cleared only if it still points here, so that destroying one manager cannot unhook another.
  if (g_sceneMgr == this) g_sceneMgr = nullptr;
}

CSceneMgr* CSceneMgr::Instance() { return g_sceneMgr; }

void CSceneMgr::Exec(bool prewarm) {
  // The constructor stores the new object in g_sceneMgr, so the result is not lost.
  if (!g_sceneMgr) new CSceneMgr;
  g_sceneMgr->Start(prewarm);
}

void CSceneMgr::Start(bool prewarm) {
  ReleaseHeldTexture(texture);
  if (!g_sceneSettings.texture.empty()) LoadEffectTexture(&texture, g_sceneSettings.texture.c_str());
  // Must come before the prewarm loop, since Update does nothing while running is 0.
  running = visible = 1;
  if (!prewarm) return;
  static const int kPrewarm[4] = {150, 50, 150, 10};
  const int kind = g_sceneSettings.kind;
  // Guards the index into the table of four entries.
  if (kind < 0 || kind > 3) return;
  for (int i = 0; i < kPrewarm[kind]; ++i) {
    // Time is advanced first because Update counts spawn ticks from it. For kind 0, 150 steps
    // simulate 15 units, longer than the longest particle life of 8, so the scene starts
    // populated.
    time += 0.1;
    Update(0.1);
  }
}

int CSceneMgr::AliveCount() const {
  return static_cast<int>(std::count_if(particles.begin(), particles.end(),
                                        [](const CBillboard* p) { return p && (p->flags & kAlive); }));
}

// Fills a particle of the current kind.
void CSceneMgr::Build(CBillboard* p) {
  const SceneSettings& s = g_sceneSettings;
  const D3DXVECTOR3 at = RandomInArea();
  // The size varies from half to one and a half times the setting: 4 gives 2 to 6. A setting of 0
  // or less counts as 1.
  const float size = (s.a > 0 ? s.a : 1.0f) * (0.5f + RandomUnitF());
  // Carries the alive bit over Restart, so that only Spawn and Update decide it.
  const unsigned alive = p->flags & kAlive;
  // The life of 1.0 is a placeholder; each case below sets its own.
  p->Restart(1.0, SBillboardParam(0, at, D3DXVECTOR2(size, size), 0xFFFFFFFFu, D3DXVECTOR4(0, 0, 1, 1)));
  p->flags |= alive;
  p->SetTexture(texture);
  p->depthTest = false;
  p->alphaChannel.tween = TweenFloatEnvelope;
  p->alphaChannel.p1 = 0.3f;
  p->alphaChannel.p2 = 0.7f;
  switch (s.kind) {
    case 1: {  // fireflies: drift with a velocity and an acceleration
      p->life = 3.0 + 3.0 * RandomUnitF();
      const float speed = s.b > 0 ? s.b : 1.0f;
      p->positionChannel.tween = TweenVec3Ballistic;
      p->positionChannel.p1 = RandomDirection() * speed;
      p->positionChannel.p2 = RandomDirection() * (speed * 0.3f);
      p->start.colour = p->colour = 0xFFE0FF40u;  // warm green, never white under MODULATE2X
      break;
    }
    case 3: {  // sparks: short flickers
      p->life = 0.3 + 0.4 * RandomUnitF();
      p->alphaChannel.ease = nullptr;
      break;
    }
    default: {  // 0 falling, 2 rising, with a circling wobble
      p->life = 4.0 + 4.0 * RandomUnitF();
      // Distance is speed times life, so life must be drawn first. Speed 10 and life 5 move a
      // falling particle 50 down, whatever its life the average speed is the same.
      const float fall = (s.b > 0 ? s.b : 10.0f) * static_cast<float>(p->life) * (s.kind == 2 ? 1.0f : -1.0f);
      p->positionChannel.tween = TweenVec3Wobble;
      p->positionChannel.p1 = at + D3DXVECTOR3(0, fall, 0);
      // Angular speed 1 to 3, circle radius 0.5 to 1.5 and a random heading for the plane of the
      // circle, in the order TweenVec3Wobble reads them.
      p->positionChannel.p2 = D3DXVECTOR3(1.0f + 2.0f * RandomUnitF(), 0.5f + RandomUnitF(),
                                          RandomUnitF() * 2 * D3DX_PI);
      break;
    }
  }
  // Taken after the switch because the firefly case replaces the start colour.
  p->startAlpha = static_cast<float>(p->start.colour >> 24) / 255.0f;
}

// Reuses a dead quad before allocating, so the pool grows only to the largest number alive at
// once.
void CSceneMgr::Spawn() {
  CBillboard* free = nullptr;
  for (CBillboard* p : particles)
    if (p && !(p->flags & kAlive)) {
      free = p;
      break;
    }
  if (!free) {
    free = new CBillboard(1.0, SBillboardParam{}, 5);
    auto empty = std::find(particles.begin(), particles.end(), nullptr);
    if (empty != particles.end()) *empty = free;
    else particles.push_back(free);
  }
  Build(free);
  free->flags |= kAlive;
}

bool CSceneMgr::Update(double step) {
  if (!running || step == 0) return true;
  SceneCamera& c = g_sceneCamera;
  // Capped at the transition length, which keeps the blend factor in Draw from passing 1.
  c.elapsed = std::min(c.elapsed + step, c.transition);
  const double period = SceneSpawnPeriod(g_sceneSettings.kind, g_sceneSettings.density);
  const int spawns = period > 0 ? CountTicks(period, time, step) : 0;
  // Spawning comes before the ageing loop, so new particles also receive this step.
  for (int i = 0; i < spawns; ++i) Spawn();
  for (CBillboard* p : particles) {
    if (!p || !(p->flags & kAlive)) continue;
    p->time += step;
    // A finished particle only loses its alive bit; the object stays in the pool for Spawn.
    if (!p->Update(step)) p->flags &= ~kAlive;
  }
  return true;
}

bool CSceneMgr::Draw() {
  lastDrawCalls = 0;
  if (!visible) return true;
  IDirect3DDevice9* device = velmora::graphic::device();
  if (!device) return true;
  if (!g_sceneIndicesMade) {
    for (int i = 0; i < kBatchQuads; ++i) {
      // Two triangles per quad sharing an edge: quad 1 uses 4, 5, 6 and 6, 5, 7. Indices are 16
      // bits wide, so kBatchQuads must not exceed 16384.
      const auto b = static_cast<std::uint16_t>(4 * i);
      const std::uint16_t q[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                  static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                                  static_cast<std::uint16_t>(b + 3)};
      std::memcpy(g_sceneIndices + 6 * i, q, sizeof q);
    }
    g_sceneIndicesMade = true;
  }
  // The manager's own camera at the origin, turned from the start to the target orientation.
  const SceneCamera& c = g_sceneCamera;
  const float t = c.transition != 0 ? static_cast<float>(c.elapsed / c.transition) : 1.0f;
  D3DXQUATERNION from, to, q;
  D3DXQuaternionRotationYawPitchRoll(&from, c.current.x, c.current.y, c.current.z);
  D3DXQuaternionRotationYawPitchRoll(&to, c.target.x, c.target.y, c.target.z);
  D3DXQuaternionSlerp(&q, &from, &to, t);
  D3DXMATRIX turn, view, projection;
  D3DXMatrixRotationQuaternion(&turn, &q);
  // The transpose of a pure rotation is its inverse, which is the view matrix of a camera at the
  // origin.
  D3DXMatrixTranspose(&view, &turn);
  const float aspect =
      g_effectView.halfHeight > 0 ? g_effectView.halfWidth / g_effectView.halfHeight : 16.0f / 9.0f;
  D3DXMatrixPerspectiveFovLH(&projection, c.fov != 0 ? c.fov : D3DX_PI / 3, aspect, 1.0f, 2000.0f);
  // The global view is replaced while the quads are built and put back at the end. A return added
  // in between would leave other effects with this camera and no fog.
  const CEffectView saved = g_effectView;
  D3DXMatrixMultiply(&g_effectView.viewProjection, &view, &projection);
  // Pixels covered by one unit at depth 1: about 623 for halfWidth 640, 60 degrees and 16:9.
  g_effectView.projectionScale = projection._11 * g_effectView.halfWidth;
  g_effectView.fog.enabled = false;

  device->SetFVF(kEffectTLFormat);
  const HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  // The batch is checked only after a quad is appended, so the four spare vertices absorb the
  // overshoot.
  static EffectTLVertex vertices[kBatchVertices + 4];
  int count = 0;
  auto flush = [&] {
    if (count == 0) return;
    // Four vertices make two triangles, hence count / 2.
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count), static_cast<UINT>(count / 2),
                                   g_sceneIndices, D3DFMT_INDEX16, vertices, sizeof(EffectTLVertex));
    ++lastDrawCalls;
    count = 0;
  };
  for (CBillboard* p : particles) {
    if (!p || !(p->flags & kAlive)) continue;
    count += p->Build(vertices + count);
    if (count > kBatchVertices - 1) flush();
  }
  // Sends the last, partly filled batch.
  flush();
  g_effectView = saved;
  return true;
}
