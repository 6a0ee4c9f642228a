// The scripts' random numbers and weighted lot, drawn from the process-wide generator:
// one generator step per call (none where the result needs no draw).
#pragma once

#include <cstdint>

// a = b: 0 for 0, else 0 … |a| − 1. Otherwise min(a, b) … max(a, b) inclusive.
std::int32_t ScriptRandom(std::int32_t a, std::int32_t b);
// [0, 1) scaled: f × a when a = b, else a + f × (b − a), in single precision.
float ScriptFRandom(float a, float b);

void ClearLot();
void AddLot(std::int32_t id, std::int32_t weight);
std::int64_t TotalLot();
// The id of a weighted draw; -1 when the total weight is not positive.
std::int32_t DrawLot();
