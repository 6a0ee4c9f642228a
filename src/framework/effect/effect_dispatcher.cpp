#include "framework/effect/effect_dispatcher.h"

#include <new>
#include <strings.h>

#include "framework/effect/billboard.h"

CEffect* CreateEffect(const EffectRequest& request) {
  switch (request.number) {
    case 13768: return nullptr;  // nothing
    default: return new (std::nothrow) efEffect::CSmokeTest(request.position, request.scale, 1.0f);
  }
}

CEffect* CreateEffectByName(const char* name, EffectRequest& request) {
  static const struct {
    const char* name;
    int number;
  } kNames[] = {{"Twinkle", 10006}, {"WarpPoint", 10007}};
  request.number = 0;
  for (const auto& entry : kNames)
    if (name && strcasecmp(name, entry.name) == 0) request.number = entry.number;
  return CreateEffect(request);
}

namespace efEffect {

CSmokeTest::CSmokeTest(const D3DXVECTOR3& p, float s, float l) : CEffect(0), scale(s), life(l) { position = p; }

bool CSmokeTest::Update(double) { return time < life; }

bool CSmokeTest::Draw() {
  const float t = life > 0 ? static_cast<float>(time / life) : 1.0f;
  const float half = scale * (0.5f + 0.5f * t);
  const auto alpha = static_cast<D3DCOLOR>((1 - t) * 160) << 24;
  CBillboard puff(1.0, SBillboardParam(0, position, D3DXVECTOR2(half, half), alpha | 0x00A0A0A0u,
                                       D3DXVECTOR4(0, 0, 1, 1)),
                  layer);
  puff.Draw();
  return true;
}

}  // namespace efEffect
