// The table through which the effect library hands its creators to the dispatcher: an
// effect number, the creator that makes its effect from the request, and whether the
// created effect is handed back to the caller (who then owns it) or left to the effect
// table. A number in this table no longer reaches the stand-in creators of the dispatcher.
#pragma once

#include <cstddef>

#include "framework/effect/effect_dispatcher.h"

using EffectCreatorFn = CEffect* (*)(const EffectRequest& request);

struct EffectRegistration {
  int number = 0;
  EffectCreatorFn create = nullptr;
  bool returned = false;
};

// Enters each entry; an entry of a number already in the table replaces it. Entries with
// number 0 or without a creator are skipped.
void RegisterEffectCreators(const EffectRegistration* entries, std::size_t count);
template <std::size_t N>
void RegisterEffectCreators(const EffectRegistration (&entries)[N]) {
  RegisterEffectCreators(entries, N);
}
// The entry of a number, or null.
const EffectRegistration* FindEffectCreator(int number);
// Empties the table (tests that check the stand-ins).
void ClearEffectCreators();
std::size_t EffectCreatorCount();
