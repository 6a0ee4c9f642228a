// The field render passes: once per frame a field map is drawn for the current camera into a
// render target. The off-screen targets the scene needs are prepared first (reflection,
// under-water, scene and glare targets, the background and sky pictures, the shadow map and
// the normal-map effect, as the map's features and the user settings allow); then the water
// reflection and the under-water view are drawn into their textures, the background and the
// map into the scene, and the glare is composed over it.
#pragma once

#include "platform/gpu/d3d9_types.h"
#include "platform/win_types.h"

class CFieldMap;
class D3DTexture;
struct SFieldMapInfo;

// Draws the map (null: the first live map) into the target (null: the back buffer) within
// the rectangle (null: the whole scene). With a settings record the targets are prepared
// first and the background is cleared or drawn. Returns 0.
int RenderFieldMap(D3DTexture* target, SFieldMapInfo* info, const RECT* rect, CFieldMap* map);
// Whether RenderFieldMap with these settings starts by clearing its whole rectangle on the
// target, colour and depth: without glare (the scene would go to a target of its own) and
// without a background picture, or with a landscape (cleared before it is drawn).
bool FieldBackgroundClearsScene(const SFieldMapInfo& info);
// Decides this frame's feature bits and makes, resizes or releases the targets, pictures,
// shadow map and normal-map effect.
void PrepareFieldTargets(SFieldMapInfo* info, CFieldMap* map);

// Background pictures laid as seen from the stored eye and look-at point: a pipe around the
// camera, a sphere, and a ground plane at the landscape height.
void DrawPipeBackground(const RECT* rect, D3DTexture* picture, D3DCOLOR colour, const SFieldMapInfo* info);
void DrawSphereBackground(const RECT* rect, D3DTexture* picture, D3DCOLOR colour, const SFieldMapInfo* info);
void DrawLandscapeBackground(const RECT* rect, D3DTexture* picture, D3DCOLOR colour, const SFieldMapInfo* info);
