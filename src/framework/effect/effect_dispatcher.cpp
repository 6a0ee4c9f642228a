#include "framework/effect/effect_dispatcher.h"

#include <new>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "framework/effect/billboard.h"
#include "framework/effect/effect_dispatch_table.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/sound_cue.h"

EffectCreatorFn g_effectCreator = &MakeMarkerEffect;

CEffect* MakeMarkerEffect(const EffectCall& call) {
  D3DXVECTOR3 at(0, 0, 0);
  float scale = 1;
  if (call.request) {
    at = call.request->position;
    scale = call.request->scale;
  } else {
    for (const EffectArg& a : call.args)
      if (a.kind == EffectArg::kPoint) {
        at = a.point;
        break;
      }
  }
  return new (std::nothrow) efEffect::CSmokeTest(at, scale, 1.0f);
}

const EffectDispatchRow* FindEffectRow(int number) {
  const EffectDispatchRow* end = kEffectDispatchRows + kEffectDispatchRowCount;
  const EffectDispatchRow* row = std::lower_bound(
      kEffectDispatchRows, end, number, [](const EffectDispatchRow& r, int n) { return r.number < n; });
  return row != end && row->number == number ? row : nullptr;
}

std::vector<EffectArg> EffectRowArgs(const char* tokens, const EffectRequest& r) {
  std::vector<EffectArg> out;
  std::istringstream in(tokens ? tokens : "");
  std::string t;
  auto number = [&](double v, EffectArg::Kind k = EffectArg::kFloat) {
    EffectArg a;
    a.kind = k;
    a.value = v;
    out.push_back(a);
  };
  auto point = [&](const D3DXVECTOR3& p) {
    EffectArg a;
    a.kind = EffectArg::kPoint;
    a.point = p;
    out.push_back(a);
  };
  while (in >> t) {
    if (t == "R" || t.rfind("CUE:", 0) == 0 || t == "TEN13793") continue;
    if (t == "P") point(r.position);
    else if (t == "T") point(r.target);
    else if (t == "D") number(r.direction);
    else if (t == "S") number(r.scale);
    else if (t.rfind("S*", 0) == 0) number(r.scale * std::strtod(t.c_str() + 2, nullptr));
    else if (t.rfind("S/", 0) == 0) number(r.scale / std::strtod(t.c_str() + 2, nullptr));
    else if (t == "S+1") number(r.scale + 1.0f);
    else if (t == "A") number(r.param1);
    else if (t == "A#") number(static_cast<int>(r.param1), EffectArg::kInt);
    else if (t == "B") number(r.param2);
    else if (t == "B!") number(r.param2 != 0 ? 1 : 0, EffectArg::kBool);
    else if (t == "ARC") point((r.position + r.target) * 0.5f + D3DXVECTOR3(0, r.param2, 0));
    else if (t.rfind("C:", 0) == 0) number(static_cast<double>(std::strtoul(t.c_str() + 2, nullptr, 16)), EffectArg::kColour);
    else number(std::strtod(t.c_str(), nullptr));
  }
  return out;
}

CEffect* CreateEffect(const EffectRequest& request) {
  const EffectDispatchRow* row = FindEffectRow(request.number);
  EffectCall call;
  call.number = request.number;
  if (!row) {  // no effect of this number: the visible marker
    call.creator = "efEffect::CSmokeTest::CSmokeTest";
    call.args = EffectRowArgs("P S 1.0", request);
    return g_effectCreator(call);
  }
  if (!*row->args) return nullptr;  // a number that makes nothing
  call.creator = row->creator;
  if (std::strcmp(row->args, "TEN13793") == 0) {
    const EffectDispatchRow* thrust = FindEffectRow(13793);
    for (int i = 0; i < 10; ++i) {
      EffectRequest one = request;
      one.position = request.position + RandomDirection() * (request.scale * 0.5f);
      call.creator = thrust ? thrust->creator : row->creator;
      call.args = EffectRowArgs("P D S", one);
      call.time = i * 0.1;
      g_effectCreator(call);
    }
    return nullptr;
  }
  if (std::strncmp(row->args, "R", 1) == 0) call.request = &request;
  call.args = EffectRowArgs(row->args, request);
  CEffect* effect = g_effectCreator(call);
  if (const char* cue = std::strstr(row->args, "CUE:")) {
    const std::string rest(cue + 4);
    const std::size_t colon = rest.find(':');
    PlaySoundCue(rest.substr(0, colon).c_str(), std::atoi(rest.c_str() + colon + 1), 0.0);
  }
  return row->returnsEffect ? effect : nullptr;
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
