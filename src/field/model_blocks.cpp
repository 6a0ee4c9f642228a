#include "field/model_blocks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "field/field_model.h"
#include "graphics/d3d_application.h"

namespace {

struct Member {
  std::uint64_t serial;
  CModel* model;
};

struct Block {
  std::vector<Member> members;
  D3DXVECTOR3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};  // round the centres
  float radius = 0;
};

// Everything IsVisible reads of the camera, as plain four-byte values (compared byte by
// byte): the candidates are gathered again when it changes.
struct CameraKey {
  float view[16], projection[16];
  DWORD viewport[4];
  float depthRange[2], planes[2], viewDirectionY;
  UINT width, height, app;
};

CameraKey CurrentCamera() {
  CameraKey key{};
  if (!g_d3dApp) return key;
  const D3DApplication& app = *g_d3dApp;
  std::memcpy(key.view, &app.view, sizeof key.view);
  std::memcpy(key.projection, &app.projection, sizeof key.projection);
  key.viewport[0] = app.viewport.X;
  key.viewport[1] = app.viewport.Y;
  key.viewport[2] = app.viewport.Width;
  key.viewport[3] = app.viewport.Height;
  key.depthRange[0] = app.viewport.MinZ;
  key.depthRange[1] = app.viewport.MaxZ;
  key.planes[0] = app.nearPlane;
  key.planes[1] = app.farPlane;
  key.viewDirectionY = app.viewDirection.y;
  key.width = app.presentParams.BackBufferWidth;
  key.height = app.presentParams.BackBufferHeight;
  key.app = 1;
  return key;
}

struct Index {
  std::vector<Block> blocks;
  std::unordered_map<std::uint64_t, int> byKey;
  std::vector<Member> apart;
  std::size_t filed = 0;  // models in blocks
  std::uint64_t version = 0;  // moves whenever the candidates may change
  std::uint64_t gatheredVersion = ~std::uint64_t{0};
  CameraKey gatheredCamera{};
  std::vector<Member> gathered;
  std::vector<CModel*> candidates;
  ModelBlocks::Stats stats;
};

Index& TheIndex() {
  static Index index;
  return index;
}

// Centres farther out than this are kept apart (block numbers stay within 32 bits).
constexpr float kFarthestFiled = 1e9f;

std::uint64_t KeyOf(std::int64_t x, std::int64_t z) {
  return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(z) & 0xFFFFFFFFu);
}

std::vector<Member>& MembersOf(Index& index, int block) {
  return block < 0 ? index.apart : index.blocks[static_cast<std::size_t>(block)].members;
}

// The camera as IsVisible uses it, when its projection divides by view depth alone (as every
// perspective projection does, mirrored or shifted): screen x = X0 + (1 + A x / z + B) W / 2,
// screen y = Y0 + (1 - C y / z - D) H / 2. Otherwise no block is left out.
struct CullView {
  bool usable = false;
  D3DXMATRIX view;
  double A = 0, B = 0, C = 0, D = 0;
  double nearPlane = 0, farPlane = 0, grow = 1;
  double X0 = 0, Y0 = 0, W = 0, H = 0, width = 0, height = 0;
  double translation = 0;  // the largest of the view's translation terms
};

CullView MakeCullView() {
  CullView v;
  if (!g_d3dApp) return v;
  const D3DApplication& app = *g_d3dApp;
  const D3DXMATRIX& p = app.projection;
  const D3DXMATRIX& m = app.view;
  const bool perspective = p._12 == 0 && p._14 == 0 && p._21 == 0 && p._24 == 0 && p._41 == 0 && p._42 == 0 &&
                           p._44 == 0 && p._34 > 0 && std::isfinite(p._34);
  const bool affineView = m._14 == 0 && m._24 == 0 && m._34 == 0 && m._44 == 1;
  const bool depths = app.nearPlane > 0 && app.nearPlane <= app.farPlane && std::isfinite(app.farPlane);
  if (!perspective || !affineView || !depths) return v;
  v.view = m;
  v.A = static_cast<double>(p._11) / p._34;
  v.B = static_cast<double>(p._31) / p._34;
  v.C = static_cast<double>(p._22) / p._34;
  v.D = static_cast<double>(p._32) / p._34;
  v.nearPlane = app.nearPlane;
  v.farPlane = app.farPlane;
  v.grow = (1.0 + std::fabs(static_cast<double>(app.viewDirection.y)) / 2.0) * (1.0 + 1e-5);
  v.X0 = app.viewport.X;
  v.Y0 = app.viewport.Y;
  v.W = app.viewport.Width;
  v.H = app.viewport.Height;
  v.width = app.presentParams.BackBufferWidth;
  v.height = app.presentParams.BackBufferHeight;
  v.translation = std::max({std::fabs(m._41), std::fabs(m._42), std::fabs(m._43)});
  v.usable = std::isfinite(v.A) && std::isfinite(v.B) && std::isfinite(v.C) && std::isfinite(v.D) &&
             std::isfinite(v.grow) && std::isfinite(v.translation);
  return v;
}

// The lowest and highest of a x t + b y over t in [t0, t1] and y in [0, y1].
struct Span {
  double lo, hi;
};
Span LinearSpan(double a, double t0, double t1, double b, double y1) {
  return {std::min(a * t0, a * t1) + std::min(0.0, b * y1), std::max(a * t0, a * t1) + std::max(0.0, b * y1)};
}

// Whether no model of the block can pass IsVisible: its centre c (view space, depth z) lies
// in the block's box and its radius r is at most the block's. IsVisible keeps a model when
// near <= z + r, z - r <= far, and the screen points p of (c.x, c.y, clamp(z)) and a of
// (g, -g, clamp(z - r)), g = r (1 + |v| / 2), satisfy -a < p < size + a on both axes. With
// t = c / clamp(z) and u = g / clamp(z - r) in [0, grow R / clamp(z0 - R)] those four are
// linear in t and u; the block is out when even the best of its t and u fails one. Every
// bound is widened well past the rounding of IsVisible's single-precision arithmetic, and a
// comparison with a value that is not a number never leaves a block out.
bool OutOfView(const Block& b, const CullView& v) {
  const D3DXMATRIX& m = v.view;
  const double cw[3] = {(static_cast<double>(b.lo.x) + b.hi.x) / 2, (static_cast<double>(b.lo.y) + b.hi.y) / 2,
                        (static_cast<double>(b.lo.z) + b.hi.z) / 2};
  const double ew[3] = {(static_cast<double>(b.hi.x) - b.lo.x) / 2, (static_cast<double>(b.hi.y) - b.lo.y) / 2,
                        (static_cast<double>(b.hi.z) - b.lo.z) / 2};
  const double scale = std::max({std::fabs(cw[0]) + ew[0], std::fabs(cw[1]) + ew[1], std::fabs(cw[2]) + ew[2]}) +
                       v.translation + 1.0;
  const double slack = 1e-4 * scale;
  double lo[3], hi[3];
  for (int j = 0; j < 3; ++j) {
    const double centre = cw[0] * m.m[0][j] + cw[1] * m.m[1][j] + cw[2] * m.m[2][j] + m.m[3][j];
    const double extent =
        ew[0] * std::fabs(m.m[0][j]) + ew[1] * std::fabs(m.m[1][j]) + ew[2] * std::fabs(m.m[2][j]) + slack;
    lo[j] = centre - extent;
    hi[j] = centre + extent;
  }
  const double R = b.radius * (1.0 + 1e-4) + slack;
  const double n = v.nearPlane, f = v.farPlane;
  if (hi[2] + R < n || lo[2] - R > f) return true;
  const double za = std::clamp(lo[2], n, f), zb = std::clamp(hi[2], n, f);
  const double tx0 = std::min(lo[0] / za, lo[0] / zb), tx1 = std::max(hi[0] / za, hi[0] / zb);
  const double ty0 = std::min(lo[1] / za, lo[1] / zb), ty1 = std::max(hi[1] / za, hi[1] / zb);
  const double u1 = v.grow * R / std::clamp(lo[2] - R, n, f);
  // Screen x: p + a > 0 and p - a < width.
  const double ax = v.W / 2 * v.A;
  const double pixels =
      1.0 + 1e-3 * (std::fabs(ax) * (std::fabs(tx0) + std::fabs(tx1) + u1) + std::fabs(2 * v.X0) +
                    std::fabs((1 + v.B) * v.W) + v.width);
  if (LinearSpan(ax, tx0, tx1, ax, u1).hi + 2 * v.X0 + (1 + v.B) * v.W < -pixels) return true;
  if (LinearSpan(ax, tx0, tx1, -ax, u1).lo - v.width > pixels) return true;
  // Screen y (downwards): p + a > 0 and p - a < height.
  const double cy = v.H / 2 * v.C;
  const double rows =
      1.0 + 1e-3 * (std::fabs(cy) * (std::fabs(ty0) + std::fabs(ty1) + u1) + std::fabs(2 * v.Y0) +
                    std::fabs((1 - v.D) * v.H) + v.height);
  if (LinearSpan(-cy, ty0, ty1, cy, u1).hi + 2 * v.Y0 + (1 - v.D) * v.H < -rows) return true;
  if (LinearSpan(-cy, ty0, ty1, -cy, u1).lo - v.height > rows) return true;
  return false;
}

}  // namespace

void ModelBlocks::Add(CModel* model) { PutIn(model, -1); }

void ModelBlocks::TakeOut(CModel* model) {
  Index& index = TheIndex();
  std::vector<Member>& from = MembersOf(index, model->block_);
  const std::size_t slot = model->slot_;
  if (slot >= from.size() || from[slot].model != model) return;
  from[slot] = from.back();
  from.pop_back();
  if (slot < from.size()) from[slot].model->slot_ = slot;
  if (model->block_ >= 0) {
    --index.filed;
    // An empty block starts again from nothing: its box and radius were its members'.
    if (from.empty()) index.blocks[static_cast<std::size_t>(model->block_)] = Block();
  }
  model->block_ = -1;
  model->slot_ = 0;
  ++index.version;
}

void ModelBlocks::PutIn(CModel* model, int block) {
  Index& index = TheIndex();
  std::vector<Member>& to = MembersOf(index, block);
  model->block_ = block;
  model->slot_ = to.size();
  to.push_back({model->serial_, model});
  if (block >= 0) ++index.filed;
  ++index.version;
}

void ModelBlocks::Remove(CModel* model) {
  Index& index = TheIndex();
  TakeOut(model);
  if (index.filed == 0 && index.apart.empty()) {
    index.blocks.clear();
    index.byKey.clear();
  }
}

void ModelBlocks::Place(CModel* model) {
  Index& index = TheIndex();
  const SModelBounds* bounds = model->Bounds();
  int target = -1;
  D3DXVECTOR3 centre(0, 0, 0);
  if (bounds && bounds->radius <= kModelBlockSize) {
    const D3DXMATRIX root = model->RootMatrix();
    D3DXVec3TransformCoord(&centre, &bounds->centre, &root);
    const bool near = std::fabs(centre.x) < kFarthestFiled && std::fabs(centre.y) < kFarthestFiled &&
                      std::fabs(centre.z) < kFarthestFiled;  // false for what is not a number
    if (near) {
      const auto x = static_cast<std::int64_t>(std::floor(centre.x / kModelBlockSize));
      const auto z = static_cast<std::int64_t>(std::floor(centre.z / kModelBlockSize));
      const std::uint64_t key = KeyOf(x, z);
      auto found = index.byKey.find(key);
      if (found == index.byKey.end()) {
        found = index.byKey.emplace(key, static_cast<int>(index.blocks.size())).first;
        index.blocks.emplace_back();
      }
      target = found->second;
    }
  }
  if (target != model->block_) {
    TakeOut(model);
    PutIn(model, target);
  }
  if (target < 0) return;
  Block& b = index.blocks[static_cast<std::size_t>(target)];
  const D3DXVECTOR3 lo = b.lo, hi = b.hi;
  D3DXVec3Minimize(&b.lo, &b.lo, &centre);
  D3DXVec3Maximize(&b.hi, &b.hi, &centre);
  const bool grown = bounds->radius > b.radius || b.lo != lo || b.hi != hi;
  b.radius = std::max(b.radius, bounds->radius);
  if (grown) ++index.version;
}

const std::vector<CModel*>& ModelBlocks::Candidates() {
  Index& index = TheIndex();
  const CameraKey camera = CurrentCamera();
  if (index.gatheredVersion == index.version && std::memcmp(&camera, &index.gatheredCamera, sizeof camera) == 0)
    return index.candidates;
  index.gatheredVersion = index.version;
  index.gatheredCamera = camera;
  const CullView view = MakeCullView();
  Stats stats;
  index.gathered.clear();
  for (const Block& b : index.blocks) {
    if (b.members.empty()) continue;
    ++stats.blocks;
    if (view.usable && OutOfView(b, view)) continue;
    ++stats.blocksSeen;
    index.gathered.insert(index.gathered.end(), b.members.begin(), b.members.end());
  }
  index.gathered.insert(index.gathered.end(), index.apart.begin(), index.apart.end());
  std::sort(index.gathered.begin(), index.gathered.end(),
            [](const Member& a, const Member& b) { return a.serial < b.serial; });
  index.candidates.clear();
  for (const Member& member : index.gathered) index.candidates.push_back(member.model);
  stats.apart = index.apart.size();
  stats.candidates = index.candidates.size();
  index.stats = stats;
  return index.candidates;
}

ModelBlocks::Stats ModelBlocks::LastStats() { return TheIndex().stats; }
