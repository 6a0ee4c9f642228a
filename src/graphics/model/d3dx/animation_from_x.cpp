/*
 * Reads one AnimationSet object of an X file into per-frame lists of scale, rotation and
 * translation keys. Each Animation child is matched to a frame by name, its AnimationKey objects
 * are decoded, and kinds without keys are filled from the frame's own matrix. The frame tree must
 * therefore be built before this runs. Key order in the file does not matter, because
 * KeyframedAnimationSet::Create sorts the lists.
 */
#include "graphics/model/d3dx/animation_from_x.h"

#include <cstring>

#include "graphics/model/d3dx/x_data_reader.h"
#include "graphics/model/d3dx/x_guids.h"
#include "platform/result_codes.h"

namespace d3dx {

namespace {

enum KeyType : DWORD { kRotation = 0, kScale = 1, kPosition = 2, kMatrix = 4 };

// The data is a type and a key count, then for each key a time, a float count and that many
// floats. A key takes at least 8 bytes, so an impossible count is refused before the loop starts.
HRESULT ReadKeys(const XData& key, FrameAnimation* a, std::string* error) {
  XDataReader r(key.bytes);
  DWORD type = 0, count = 0;
  if (!r.U32(&type) || !r.U32(&count) || !r.Has(count, 8)) {
    *error = "short AnimationKey of \"" + a->name + "\"";
    return D3DXFERR_BADVALUE;
  }
  for (DWORD k = 0; k < count; ++k) {
    DWORD time = 0, n = 0;
    float v[16];
    if (!r.U32(&time) || !r.U32(&n) || !r.Has(n, 4)) {
      *error = "short AnimationKey of \"" + a->name + "\"";
      return D3DXFERR_BADVALUE;
    }
    // Only 16 floats fit in v. Those beyond are read and dropped so that the reader stands at the
    // next key: with n = 20, 16 are kept and 4 skipped.
    const DWORD used = n < 16 ? n : 16;
    r.Floats(v, used);
    for (DWORD skip = used; skip < n; ++skip) {
      float ignored;
      r.F32(&ignored);
    }
    const float t = static_cast<float>(time);
    // A key whose float count does not suit its type matches no branch and is ignored without an
    // error.
    if (type == kRotation && n == 4) {
      // Keys are stored (w, x, y, z) and turn the other way from the device's quaternions:
      // the key's conjugate is the rotation of a row vector.
      a->rotation.push_back({t, QuaternionNormalize({-v[1], -v[2], -v[3], v[0]})});
    } else if (type == kScale && n == 3) {
      a->scale.push_back({t, {v[0], v[1], v[2]}});
    } else if (type == kPosition && n == 3) {
      a->translation.push_back({t, {v[0], v[1], v[2]}});
    } else if (type == kMatrix && n == 16) {
      // A matrix key is split into three keys at the same time, because sampling interpolates
      // scale, rotation and translation separately.
      Matrix m;
      std::memcpy(&m.m[0][0], v, sizeof v);
      Vector3 s, p;
      Quaternion q;
      MatrixDecompose(m, &s, &q, &p);
      a->scale.push_back({t, s});
      a->rotation.push_back({t, q});
      a->translation.push_back({t, p});
    }
  }
  return S_OK;
}

}  // namespace

HRESULT BuildAnimationSetFromX(const XData& set, double ticksPerSecond, Frame* root,
                               std::shared_ptr<KeyframedAnimationSet>* out, std::string* error) {
  std::vector<FrameAnimation> animations;
  for (const XData::Child& c : set.children) {
    const XData& anim = *c.object;
    if (!anim.Is(kTidAnimation) || c.isReference) continue;
    FrameAnimation a;
    // The name is found in a pass of its own, since the frame reference may stand after the keys
    // and ReadKeys uses the name in its errors. An Animation that names no frame is dropped.
    for (const XData::Child& part : anim.children)
      if (part.isReference || part.object->Is(kTidFrame)) a.name = part.object->name;
    if (a.name.empty()) continue;
    for (const XData::Child& part : anim.children) {
      if (!part.object->Is(kTidAnimationKey)) continue;
      HRESULT hr = ReadKeys(*part.object, &a, error);
      if (FAILED(hr)) return hr;
    }
    // A single key at time 0 holds its value throughout and does not lengthen the period. If the
    // frame is not in the tree the lists stay empty, and sampling falls back to unit scale, no
    // rotation and zero translation.
    if (const Frame* frame = FrameFind(root, a.name.c_str())) {
      Vector3 s, p;
      Quaternion q;
      MatrixDecompose(frame->TransformationMatrix, &s, &q, &p);
      if (a.scale.empty()) a.scale.push_back({0, s});
      if (a.rotation.empty()) a.rotation.push_back({0, q});
      if (a.translation.empty()) a.translation.push_back({0, p});
    }
    animations.push_back(std::move(a));
  }
  return KeyframedAnimationSet::Create(set.name.c_str(), ticksPerSecond, PLAYBACK_LOOP, std::move(animations), out);
}

}  // namespace d3dx
