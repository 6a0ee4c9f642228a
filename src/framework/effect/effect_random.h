// Random numbers of the effects, drawn from the program's shared xorshift128 generator.
// Each helper advances the generator by the steps it documents, in that order, so the
// sequence an effect consumes is fixed by the generator's state.
#pragma once

#include <cstdint>

#include "platform/gpu/d3dx_math.h"

// (r >> 8) / (2^24 - 1): both 0 and 1 reachable. One step.
float RandomUnitF();
// (r >> 8) / 2^24 x 2 pi: an angle in [0, 2 pi). One step.
float RandomAngle();
// Bit 1 of a step.
int RandomBit();
// A step mod n (0 for n = 0).
std::uint32_t RandomMod(std::uint32_t n);
// min(a, b) + a step mod |a - b|; a without a step when a = b.
std::uint32_t RandomRangeU(std::uint32_t a, std::uint32_t b);
// Two uniform angles (steps 1 and 2): (cos t2 cos t1, sin t1, sin t2 cos t1).
D3DXVECTOR3 RandomDirection();
// Direction times closed unit x radius (radius from step 1, angles from steps 2 and 3).
D3DXVECTOR3 RandomInBall(float radius);
// Direction times r1 + closed unit x (r0 - r1).
D3DXVECTOR3 RandomInShell(float r0, float r1);
// (cos t s, 0, sin t s), s = closed unit x radius (step 1), t from step 2.
D3DXVECTOR3 RandomInDisc(float radius);
// (sin t s, cos t s, 0), s = r1 + closed unit x (r0 - r1) (step 1), t from step 2.
D3DXVECTOR3 RandomInRingXY(float r0, float r1);
