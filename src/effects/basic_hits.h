// The basic hits: the flash that marks a blow or a spell landing on a unit. Each hit number
// spawns its sparks, glows, streaks and rings at once and plays its cues; nothing stays alive
// but the pieces, which fade by themselves. Most hits come in families whose colours a
// variant 1 to 5 of the request picks (any other value gives the family's default colours).
// The spells and the skill effects call the same hit pieces directly.
#pragma once

#include "framework/effect/billboard.h"
#include "framework/effect/effect_dispatcher.h"
#include "platform/gpu/d3dx_math.h"

namespace efEffect {

// The colours of a variant.
struct SparkHitColours {
  D3DCOLOR spark, glowStart, glowEnd;  // glowStart: red, green and blue only; glowEnd: alpha 0
};
struct HitColours {
  D3DCOLOR first, second, third, fourth;
};
SparkHitColours GetSparkHitColours(int variant);
HitColours GetSlashColours(int variant);
HitColours GetHitColourSetB(int variant);
HitColours GetHitColourSetC(int variant);
// The core colour (first) and the glows' and the streak's colour (second) of the slash hit.
HitColours GetSlashHitColours(int variant);

// A request value taken as an integer: truncated (0 for values out of range).
int RequestInt(float value);

// The hit pieces. A delay starts the pieces that many seconds later; sizes are world units.
void SpawnGlowFlash(const D3DXVECTOR3& position, D3DCOLOR startColour, float size, D3DCOLOR endColour, double life,
                    double delay);
// 16 sparks and a glow; with `sound` plays "sb002" (size up to 3) or "sb000".
void SpawnSparkHit(const D3DXVECTOR3& position, float size, bool sound);
// The spark hit in other colours; always plays its cue.
void SpawnColouredSparkHit(const D3DXVECTOR3& position, D3DCOLOR sparkColour, float size, D3DCOLOR glowStart,
                           D3DCOLOR glowEnd);
void SpawnRadialStreaks(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double life);
void SpawnImpactRings(const EffectRequest& request, D3DCOLOR colour);
void SpawnHitStreaks(const D3DXVECTOR3& position, D3DCOLOR colour, float thickness, float length, double life,
                     double delay);
void SpawnHitSparks(const D3DXVECTOR3& position, D3DCOLOR colour, float thickness, float length, double life,
                    double delay);
void SpawnStreakBurst(int count, const D3DXVECTOR3& position, D3DCOLOR colour, float size, float thickness,
                      double life, double delay);
void SpawnSlashFlash(const D3DXVECTOR3& position, D3DCOLOR core, D3DCOLOR outer, float size, float angle,
                     float stretch, double delay);
// Angle `param1` in degrees (mirrored when `direction` < 0), colours by `param2`.
void SpawnSlashHit(const EffectRequest& request, double delay);
void SpawnHitFlash(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double delay);
void SpawnHitRings(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double delay);
CBillboard* SpawnFlatCircle(const D3DXVECTOR3& position, float startSize, float endSize, D3DCOLOR colour, int layer,
                            double life);
CBillboard* SpawnDriftingSmoke(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double life);
void SpawnElementBurst(const D3DXVECTOR3& position, D3DCOLOR smokeColour, float size, D3DCOLOR sparkColour);

// The hit numbers, as the dispatcher's table calls them (none hands an effect back).
CEffect* CreateSparkHit(const EffectRequest& request);          // 99, 110
CEffect* CreateSparkHitStreaks(const EffectRequest& request);   // 111
CEffect* CreateSparkHitRings(const EffectRequest& request);     // 112
CEffect* CreateSlashHit(const EffectRequest& request);          // 100
CEffect* CreateSlashFlash(const EffectRequest& request);        // 101
CEffect* CreateSlashFlashBurst(const EffectRequest& request);   // 102
CEffect* CreateSparkRingHit(const EffectRequest& request);      // 120
CEffect* CreateSparkRingFlashHit(const EffectRequest& request); // 121
CEffect* CreateSparkRingBurstHit(const EffectRequest& request); // 122
CEffect* CreateFlashHit(const EffectRequest& request);          // 130
CEffect* CreateFlashHitStrong(const EffectRequest& request);    // 131
CEffect* CreateFlashHitBurst(const EffectRequest& request);     // 132
CEffect* CreateWhiteBurst(const EffectRequest& request);        // 2501, 13210
CEffect* CreateImpactSparkHit(const EffectRequest& request);    // 13203
CEffect* CreateImpactRingHit(const EffectRequest& request);     // 13204
CEffect* CreateGreenBurst(const EffectRequest& request);        // 13220
CEffect* CreateRedBurst(const EffectRequest& request);         // 13300
CEffect* CreateBlueBurst(const EffectRequest& request);        // 13400
CEffect* CreateYellowBurst(const EffectRequest& request);      // 13500
CEffect* CreatePurpleBurst(const EffectRequest& request);         // 13600
CEffect* CreateSlashFlurry(const EffectRequest& request);       // 13778

}  // namespace efEffect
