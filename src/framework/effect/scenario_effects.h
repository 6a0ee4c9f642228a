// The scenario's share of the effect table: its frame advances only the scene objects
// (update mask 0x80000000), so battle and field effects stay frozen under a scenario, and
// draws them on layer 5 (then layer 3) with the draw mask 0x80000000.
#pragma once

void RunScenarioEffectPass(double step);
void DrawScenarioEffects();
