// The dispatcher's table of effect numbers and the call it hands to a creator of the effect
// library. Creators not built yet answer with the marker effect; tests install a recording
// creator through g_effectCreator.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/effect/effect_dispatcher.h"

struct EffectDispatchRow {
  int number;
  const char* creator;
  const char* args;  // tokens, see effect_dispatch_table.cpp
  bool returnsEffect;
};
extern const EffectDispatchRow kEffectDispatchRows[];
extern const std::size_t kEffectDispatchRowCount;

// One argument handed to a creator: a point, a number or a colour.
struct EffectArg {
  enum Kind { kPoint, kFloat, kInt, kColour, kBool } kind = kFloat;
  D3DXVECTOR3 point{0, 0, 0};
  double value = 0;
};

struct EffectCall {
  const char* creator = "";
  int number = 0;
  const EffectRequest* request = nullptr;  // set when the creator reads the whole request
  std::vector<EffectArg> args;
  double time = 0;  // the time value of the repeated thrusts
};

using EffectCreatorFn = CEffect* (*)(const EffectCall& call);
// The creator every row reaches (the marker until the effect library is built).
extern EffectCreatorFn g_effectCreator;
CEffect* MakeMarkerEffect(const EffectCall& call);

const EffectDispatchRow* FindEffectRow(int number);
// The arguments of a row's tokens for a request.
std::vector<EffectArg> EffectRowArgs(const char* tokens, const EffectRequest& request);
