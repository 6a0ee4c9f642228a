/*
 * Draws one frame of a field map through a chain of passes that share the FieldRenderState and the
 * device's render states. PrepareFieldTargets first makes or drops textures, the shadow map and
 * the effect, clearing the feature bits of what cannot be had. RenderFieldMap then draws the
 * mirrored and the under-water view into their own targets, the background and the map into the
 * scene or the final target, and adds the glare last. Passes change device states freely, so each
 * later step relies on the values that RenderFieldMap saved before the first one.
 */
#include "field/render_passes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/display_helpers.h"
#include "core/files/resource_path.h"
#include "core/settings.h"
#include "field/draw_groups.h"
#include "field/field_map.h"
#include "field/field_map_info.h"
#include "field/field_map_setup.h"
#include "field/field_model.h"
#include "field/field_render_state.h"
#include "field/geometry.h"
#include "field/material_extend.h"
#include "field/render_pass_rules.h"
#include "field/shader_params.h"
#include "field/shadow_map.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

void SetState(D3DRENDERSTATETYPE state, DWORD value) { AppDevice()->SetRenderState(state, value); }
// The value starts at 0, so a read that fails without writing gives 0 rather than garbage.
DWORD GetState(D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  AppDevice()->GetRenderState(state, &value);
  return value;
}
// Direct3D keeps float render states as the float's bit pattern in a DWORD, so the bits are
// copied, not converted.
float GetFloatState(D3DRENDERSTATETYPE state) {
  const DWORD bits = GetState(state);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
void SetAddress(DWORD u, DWORD v) {
  AppDevice()->SetSamplerState(0, D3DSAMP_ADDRESSU, u);
  AppDevice()->SetSamplerState(0, D3DSAMP_ADDRESSV, v);
}

// Direct3D 9 refuses a clear that names the stencil when the depth buffer has none, so the flag is
// added on demand.
DWORD ClearFlags(bool target) {
  return (target ? D3DCLEAR_TARGET : 0) | D3DCLEAR_ZBUFFER | (HasStencilBuffer() ? D3DCLEAR_STENCIL : 0);
}

// Keeps the target when it has the size, else makes it anew; false when that fails.
bool KeepOrMakeTarget(D3DTexture*& holder, UINT width, UINT height, const char* name) {
  // Comparing the size here lets the preparation run every frame without making new textures; a
  // changed size is what brings a new one.
  if (holder && holder->texture && holder->imageWidth == width && holder->imageHeight == height) return true;
  ReleaseHeldTexture(holder);
  if (width == 0 || height == 0) return false;
  D3DTexture* made = nullptr;
  // Direct3D 9 accepts render target textures in the default pool only.
  if (FAILED(D3D_CreateTexture(&made, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)) ||
      !made) {
    if (made) made->Release();
    return false;
  }
  made->SetName(name);
  holder = made;
  return true;
}

// A picture of resource path kind 26; null when it cannot be loaded.
D3DTexture* LoadFieldPicture(const std::string& name) {
  const char* path = GetResourcePath(26, name.c_str());
  if (!path || !*path) return nullptr;
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0))) return nullptr;
  return texture;
}

void SetTextureLogged(DWORD stage, D3DTexture* texture) { D3D_SetTexture(stage, texture); }

// The matrix goes to the device and to the application's copy together: DrawLandscapeBackground
// reads the copy, so the two must not drift apart.
void WriteView(const D3DXMATRIX& view) {
  AppDevice()->SetTransform(D3DTS_VIEW, &view);
  g_d3dApp->view = view;
}
void WriteProjection(const D3DXMATRIX& projection) {
  AppDevice()->SetTransform(D3DTS_PROJECTION, &projection);
  g_d3dApp->projection = projection;
}

// The member order is fixed by kScreenFvf: position with rhw, diffuse colour, then one pair of
// texture coordinates.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A quad over the rectangle (pixel corners minus 0.5) with texture coordinates from
// (u0, v0) at the top left to (u1, v1) at the bottom right.
void DrawScreenQuad(const RECT& r, D3DTexture* picture, D3DCOLOR colour, float u0, float v0, float u1, float v1) {
  // Direct3D 9 puts pixel centres at whole coordinates, so the half pixel shift lines texels up
  // with pixels; without it a picture drawn at its own size blurs.
  const float l = static_cast<float>(r.left) - 0.5f, t = static_cast<float>(r.top) - 0.5f;
  const float rr = static_cast<float>(r.right) - 0.5f, b = static_cast<float>(r.bottom) - 0.5f;
  const ScreenVertex quad[4] = {{l, t, 0, 1, colour, u0, v0},
                                {rr, t, 0, 1, colour, u1, v0},
                                {l, b, 0, 1, colour, u0, v1},
                                {rr, b, 0, 1, colour, u1, v1}};
  picture->DrawPrimitive(kScreenFvf, quad, sizeof(ScreenVertex));
}

// The angle is 0 looking along +z and grows toward +x, within -pi to pi: a look along +x gives pi
// / 2. The height difference plays no part.
float ViewYaw() {
  const D3DXVECTOR3& e = g_d3dApp->eye;
  const D3DXVECTOR3& a = g_d3dApp->lookAt;
  return std::atan2(a.x - e.x, a.z - e.z);
}

// The water mirror of a point: the foot on the water plane along the water normal, doubled.
D3DXVECTOR3 MirrorPoint(const FieldRenderState& s, const D3DXVECTOR3& p) {
  // The point and the same point moved back by the normal span the line that is cut with the
  // plane. A line parallel to the plane has no foot, and the point is returned as it is.
  const D3DXVECTOR3 below = p - s.waterNormal;
  D3DXVECTOR3 foot;
  if (!D3DXPlaneIntersectLine(&foot, &s.waterPlane, &p, &below)) return p;
  // Over the plane y = 0 the point (0, 5, 0) has its foot at the origin and its mirror at (0, -5,
  // 0).
  return foot * 2.0f - p;
}

// The caller's states, read once by RenderFieldMap before any pass changes them; the passes
// restore from here, not from the device.
struct SavedStates {
  DWORD lighting, ambient, fogEnable, fogColour;
};

// Draws the sky as one textured rectangle parallel to the water plane, at skyHeight from the lower
// water point, using the view and projection that ReflectionPass has just written. It changes
// lighting, ambient and fog without restoring them; ReflectionPass does that afterwards.
void DrawSky(FieldRenderState& s, const SFieldMapInfo& info, CFieldMap* map, const SavedStates& saved,
             D3DCOLOR lightColour, const D3DXVECTOR3& axis, float angle) {
  const D3DCOLOR colour = AverageFieldColor(saved.ambient, lightColour);
  SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  SetState(D3DRS_LIGHTING, FALSE);
  SetState(D3DRS_AMBIENT, 0xFFFFFFFFu);
  SetState(D3DRS_FOGENABLE, FALSE);
  // With depth test and depth writes off the sky leaves the cleared depth untouched, so the map
  // drawn after it covers it.
  SetState(D3DRS_ZENABLE, FALSE);
  SetState(D3DRS_ZWRITEENABLE, FALSE);
  D3DXMATRIX rotation, translation, world, savedWorld;
  AppDevice()->GetTransform(D3DTS_WORLD, &savedWorld);
  // The axis and angle turn the y axis onto the water normal, so the rectangle tilts with the
  // water.
  D3DXMatrixRotationAxis(&rotation, &axis, angle);
  D3DXMatrixTranslation(&translation, s.waterLowerPoint.x, s.waterLowerPoint.y, s.waterLowerPoint.z);
  // Direct3D multiplies row vectors from the left, so the rotation acts first and the move to the
  // water point second; swapped, the sky would swing about the world origin.
  world = rotation * translation;
  AppDevice()->SetTransform(D3DTS_WORLD, &world);
  // The scroll follows the model's clock, so it stands still while that clock does; without a
  // model the offset is 0.
  const double clock = map && map->model ? map->model->Clock() : 0.0;
  const float u = static_cast<float>(info.skyScrollU * clock), v = static_cast<float>(info.skyScrollV * clock);
  struct SkyVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
  } quad[4] = {{-info.skyHalfWidth, info.skyHeight, -info.skyHalfDepth, colour, u, v},
               {info.skyHalfWidth, info.skyHeight, -info.skyHalfDepth, colour, u + info.skyRepeat, v},
               {-info.skyHalfWidth, info.skyHeight, info.skyHalfDepth, colour, u, v + info.skyRepeat},
               {info.skyHalfWidth, info.skyHeight, info.skyHalfDepth, colour, u + info.skyRepeat, v + info.skyRepeat}};
  constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  AppDevice()->SetFVF(kFvf);
  SetTextureLogged(0, s.skyTexture);
  AppDevice()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SkyVertex));
  if (saved.fogEnable) {
    // A half-transparent fog veil over the sky.
    const D3DCOLOR veil = (saved.fogColour & 0xFFFFFFu) | 0x80000000u;
    // The same four corners are drawn again, so the veil covers exactly the sky's area.
    for (SkyVertex& vertex : quad) vertex.colour = veil;
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    AppDevice()->SetTexture(0, nullptr);
    AppDevice()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SkyVertex));
    SetState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  AppDevice()->SetTransform(D3DTS_WORLD, &savedWorld);
  SetState(D3DRS_ZENABLE, TRUE);
}

// Renders the map as seen from below the water by a mirrored camera, not by mirrored geometry. The
// view and projection are changed for this pass and put back at its end, since the later passes
// and the background read them.
void ReflectionPass(FieldRenderState& s, const SFieldMapInfo* info, CFieldMap* map, const SavedStates& saved,
                    D3DCOLOR clearColour, D3DCOLOR lightColour) {
  D3D_SetRenderTarget(s.reflectTarget);
  const RECT whole{0, 0, static_cast<LONG>(s.reflectTarget->imageWidth),
                   static_cast<LONG>(s.reflectTarget->imageHeight)};
  SetViewportRect(&whole, 0.0f, 1.0f);
  AppDevice()->Clear(0, nullptr, ClearFlags(true), clearColour, 1.0f, 0);

  const D3DXVECTOR3 eye = MirrorPoint(s, g_d3dApp->eye), at = MirrorPoint(s, g_d3dApp->lookAt);
  const D3DXVECTOR3 yAxis(0, 1, 0);
  D3DXVECTOR3 axis(1, 0, 0), up(0, 1, 0);
  float angle = 0;
  GetRotationAxisAngle(&axis, &angle, &yAxis, &s.waterNormal);
  D3DXMATRIX turn;
  // Twice the angle between the y axis and the water normal gives the mirror image of the up
  // vector, negated: a normal tilted by 10 degrees turns up by 20. For level water the angle is 0
  // and up stays (0, 1, 0).
  D3DXMatrixRotationAxis(&turn, &axis, angle * 2);
  D3DXVec3TransformNormal(&up, &yAxis, &turn);
  D3DXMATRIX view, savedView, projection, savedProjection;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  AppDevice()->GetTransform(D3DTS_VIEW, &savedView);
  AppDevice()->GetTransform(D3DTS_PROJECTION, &savedProjection);
  projection = savedProjection;
  // Flipping y also reverses the winding of the triangles on the screen, which matters to any
  // culling in this pass.
  projection._22 = -projection._22;  // the mirror is seen upside down
  WriteView(view);
  WriteProjection(projection);

  // The sky comes after the mirrored matrices are set and before the clip plane is switched on, so
  // it is not cut at the water.
  if (s.skyTexture && info) DrawSky(s, *info, map, saved, lightColour, axis, angle);

  SetState(D3DRS_LIGHTING, saved.lighting);
  SetState(D3DRS_AMBIENT, saved.ambient);
  SetState(D3DRS_FOGENABLE, saved.fogEnable);
  // Points with a negative distance to the water plane are cut away; otherwise what lies beyond
  // the surface would stand between the mirrored eye and the scene.
  AppDevice()->SetClipPlane(0, &s.waterPlane.a);
  SetState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  s.passId = field_pass::kReflection;
  RenderFieldPass(map);
  // The background's landscape and view of the main pass need the real camera again, in the device
  // and in the application's copies.
  WriteView(savedView);
  WriteProjection(savedProjection);
  SetState(D3DRS_CLIPPLANEENABLE, 0);
}

// Renders the part of the map on the far side of the water surface with the ordinary camera, so it
// must run after ReflectionPass has restored the matrices.
void UnderWaterPass(FieldRenderState& s, CFieldMap* map) {
  D3D_SetRenderTarget(s.underTarget);
  const RECT whole{0, 0, static_cast<LONG>(s.underTarget->imageWidth), static_cast<LONG>(s.underTarget->imageHeight)};
  SetViewportRect(&whole, 0.0f, 1.0f);
  // Where no geometry is drawn the target stays white.
  AppDevice()->Clear(0, nullptr, ClearFlags(true), 0xFFFFFFFFu, 1.0f, 0);
  // A plane keeps the side its normal points to, hence the reversed normal. With normal (0, 1, 0)
  // and the upper point at height 2, everything with y up to 2 remains.
  const D3DXVECTOR3 normal = -s.waterNormal;
  D3DXPLANE plane;
  D3DXPlaneFromPointNormal(&plane, &s.waterUpperPoint, &normal);
  AppDevice()->SetClipPlane(0, &plane.a);
  SetState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  s.passId = field_pass::kUnderWater;
  RenderFieldPass(map);
  SetState(D3DRS_CLIPPLANEENABLE, 0);
}

void ClearRect(const RECT& r, DWORD flags, D3DCOLOR colour) {
  const D3DRECT rect{r.left, r.top, r.right, r.bottom};
  AppDevice()->Clear(1, &rect, flags, colour, 1.0f, 0);
}

// Clears the scene rectangle and draws the background picture in one of four forms. It must come
// before the map, because it clears the depth and its pictures ignore depth.
void Background(FieldRenderState& s, const SFieldMapInfo* info, const RECT& scene, const SavedStates& saved) {
  if (!info) return;
  const D3DCOLOR fallback = FieldClearColor(info->bgColor, saved.fogEnable != 0, saved.fogColour);
  // Without a picture the clear itself is the background, with the fog colour or black standing in
  // for an unset background colour.
  if (!s.bgTexture) {
    ClearRect(scene, ClearFlags(true), ScaleFieldColor(fallback, info->brightness));
    return;
  }
  // The landscape fills just the part below the horizon, so the colour is cleared too and shows
  // above it. The other forms cover the rectangle with the picture, so depth and stencil are
  // enough.
  const bool landscape = info->bgForm == 3;
  const D3DCOLOR colour = ScaleFieldColor(landscape ? fallback : info->bgColor, info->brightness);
  ClearRect(scene, ClearFlags(landscape), colour);
  // The mirrored reflection pass leaves its own cull behind (clockwise, with see-through
  // subsets), which would cull the picture's screen quad: the picture is drawn from any side.
  SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  SetState(D3DRS_ALPHABLENDENABLE, FALSE);
  SetState(D3DRS_ALPHATESTENABLE, FALSE);
  SetState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  SetState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  SetState(D3DRS_LIGHTING, FALSE);
  SetState(D3DRS_FOGENABLE, FALSE);
  SetState(D3DRS_ZENABLE, FALSE);
  SetState(D3DRS_ZWRITEENABLE, FALSE);
  switch (info->bgForm) {
    case 0: {
      SetAddress(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
      const float destination[4] = {static_cast<float>(scene.left), static_cast<float>(scene.top),
                                    static_cast<float>(scene.right), static_cast<float>(scene.bottom)};
      // The scale picks the part of the image that is stretched over the scene: a width of 640 at
      // scale 0.5 takes 320 texels, fractions cut off.
      const float source[4] = {0, 0, std::trunc(static_cast<float>(s.bgTexture->imageWidth) * info->bgScaleU),
                               std::trunc(static_cast<float>(s.bgTexture->imageHeight) * info->bgScaleV)};
      s.bgTexture->Draw(destination, source, colour);
      break;
    }
    case 1:
      // The view's yaw moves u outside 0 to 1, so the addressing mode decides what appears there:
      // mirrored copies across, repeats down.
      SetAddress(D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP);
      DrawPipeBackground(&scene, s.bgTexture, colour, info);
      break;
    case 2:
      SetAddress(D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR);
      DrawSphereBackground(&scene, s.bgTexture, colour, info);
      break;
    case 3:
      SetAddress(D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR);
      // This form keeps the scene's fog, since its vertices carry their own fog factor in the
      // specular alpha.
      SetState(D3DRS_FOGENABLE, saved.fogEnable);
      DrawLandscapeBackground(&scene, s.bgTexture, colour, info);
      break;
    default:
      break;
  }
  // Wrapping is what RenderFieldMap set at the start, and the map pass that follows draws with
  // textures on the same sampler.
  SetAddress(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  SetState(D3DRS_LIGHTING, saved.lighting);
  SetState(D3DRS_FOGENABLE, saved.fogEnable);
  SetState(D3DRS_ZENABLE, TRUE);
  SetState(D3DRS_ZWRITEENABLE, TRUE);
}

// Brings the finished scene texture to the final target, with glare when both glare targets exist.
// The path is scene to small copy, small copy many times into the sum, then scene and sum onto the
// target. It needs a scene target.
void ComposeGlare(FieldRenderState& s, const SFieldMapInfo* info, D3DTexture* target, const RECT& scene) {
  // Clamping keeps the filter from fetching texels of the opposite edge at the borders.
  SetAddress(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
  SetState(D3DRS_ALPHATESTENABLE, FALSE);
  SetState(D3DRS_ALPHABLENDENABLE, FALSE);
  SetState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  SetState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  SetState(D3DRS_FOGENABLE, FALSE);
  SetState(D3DRS_LIGHTING, FALSE);
  SetState(D3DRS_SPECULARENABLE, FALSE);
  SetState(D3DRS_ZENABLE, FALSE);
  SetState(D3DRS_ZWRITEENABLE, FALSE);
  const float rect[4] = {static_cast<float>(scene.left), static_cast<float>(scene.top),
                         static_cast<float>(scene.right), static_cast<float>(scene.bottom)};
  // An empty rectangle is ruled out here because its width and height are divisors below.
  const bool glare = s.glareTarget && s.glareSumTarget && info && rect[2] > rect[0] && rect[3] > rect[1];
  if (glare) {
    D3D_SetRenderTarget(s.glareTarget);
    const RECT whole{0, 0, static_cast<LONG>(s.glareTarget->imageWidth),
                     static_cast<LONG>(s.glareTarget->imageHeight)};
    SetViewportRect(&whole, 0.0f, 1.0f);
    const float all[4] = {0, 0, static_cast<float>(whole.right), static_cast<float>(whole.bottom)};
    s.sceneTarget->Draw(all, rect, 0xFFFFFFFFu);  // a reduced copy of the scene
    // The streak copies are summed at the glare's own size, their rectangles scaled from the
    // scene's to it, and the sum is added to the screen in one pass: a full-screen pass for
    // each copy was most of the frame's fill.
    D3D_SetRenderTarget(s.glareSumTarget);
    SetViewportRect(&whole, 0.0f, 1.0f);
    // The copies are added to what is there, so the sum has to start from black or the last
    // frame's glare would pile up.
    AppDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // With a glare target 128 wide and a scene 1280 wide, sx is 0.1: a copy stretched left by 64
    // pixels starts at -6.4 in the small target.
    const float sx = all[2] / (rect[2] - rect[0]), sy = all[3] / (rect[3] - rect[1]);
    const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
    for (const FieldGlareCopy& copy :
         FieldGlareCopies(rect, info->glareDirections, info->glareSteps, info->glareSpread, info->glareStrength,
                          static_cast<float>(pp.BackBufferWidth), static_cast<float>(pp.BackBufferHeight))) {
      const float scaled[4] = {(copy.rect[0] - rect[0]) * sx, (copy.rect[1] - rect[1]) * sy,
                               (copy.rect[2] - rect[0]) * sx, (copy.rect[3] - rect[1]) * sy};
      s.glareTarget->Draw(scaled, nullptr, copy.colour);
    }
    // Back to plain copying, otherwise the scene would be added to the old content of the final
    // target.
    SetState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  }
  D3D_SetRenderTarget(target);
  SetViewportRect(&scene, 0.0f, 1.0f);
  if (glare) {
    // The scene goes down at 217 / 255, about 85 percent, before the sum is added on top.
    s.sceneTarget->Draw(rect, rect, 0xFFD9D9D9u);
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    s.glareSumTarget->Draw(rect, nullptr, 0xFFFFFFFFu);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The blend mixes the undimmed scene back over the result, with the value as alpha: 0.25
    // becomes 64, so about a quarter is plain scene and the glare weakens accordingly.
    if (info->glareBlend > 0) s.sceneTarget->Draw(rect, rect, (FieldChannel(info->glareBlend) << 24) | 0xFFFFFFu);
  } else {
    s.sceneTarget->Draw(rect, rect, 0xFFFFFFFFu);
  }
  SetAddress(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
}

}  // namespace

// Tells whether the colour clear in Background reaches the final target. With glare the clear goes
// to the scene texture instead, and a picture of another form than 3 is drawn without any colour
// clear.
bool FieldBackgroundClearsScene(const SFieldMapInfo& info) {
  const bool glare = info.glareDirections && info.glareSteps && g_Settings.GlareEnable;
  return !glare && (info.bgImage.empty() || info.bgForm == 3);
}

// Brings the held resources in line with the settings, the device and the map info, and may run
// every frame. The device's abilities strip feature bits first, then a resource that fails strips
// its own, and the blocks below release what the remaining bits no longer need.
void PrepareFieldTargets(SFieldMapInfo* info, CFieldMap* map) {
  if (!info || !AppDevice()) return;
  FieldRenderState& s = GetFieldRenderState();
  // The divisor scales only the targets made during this preparation.
  const int divisor = FieldTextureDivisor(g_Settings.FieldReduce);
  const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
  const int base = FieldBaseSize(pp.BackBufferWidth, pp.BackBufferHeight);
  // Targets compare their own size, but the shadow map has no such check, so the change of base
  // size is noted before the old value is overwritten.
  const bool baseChanged = base != s.baseSize;
  s.baseSize = base;

  using namespace field_feature;
  const bool shaders = g_Settings.ShaderEnable != 0;
  const FieldDeviceAbilities abilities = CurrentFieldDeviceAbilities();
  if (!shaders || !abilities.pixelShader2)
    s.features &= ~(kReflect | kNormalMap | kUnderWater | kShadowDepth | kShadowReceive);
  if (!shaders || !abilities.vertexShader2) s.features &= ~(kReflect | kNormalMap | kUnderWater);
  if (!abilities.stencil) s.features &= ~(kPocket | kClip);

  const FieldTargetSizes sizes = FieldTargetSizesFor(base, g_Settings.ReflectLevel, divisor);
  // Both settings are needed; level 0 turns off the reflection and the under-water view together.
  const bool waterViews = g_Settings.BumpEnable && g_Settings.ReflectLevel > 0;
  if (waterViews && (s.features & kReflect)) {
    if ((s.features & kSky) && !info->sky.empty() && !s.skyTexture) {
      s.skyTexture = LoadFieldPicture(info->sky);
      if (!s.skyTexture) s.features &= ~kSky;
    }
    // Clearing the bit stops further attempts: the next run takes the other branch and releases
    // the sky as well.
    if (!KeepOrMakeTarget(s.reflectTarget, sizes.reflect, sizes.reflect, "REFLECT")) s.features &= ~kReflect;
  } else {
    ReleaseHeldTexture(s.skyTexture);
    ReleaseHeldTexture(s.reflectTarget);
  }
  if (waterViews && (s.features & kUnderWater)) {
    if (!KeepOrMakeTarget(s.underTarget, sizes.under, sizes.under, "UNDER")) s.features &= ~kUnderWater;
  } else {
    ReleaseHeldTexture(s.underTarget);
  }

  // The bit is cleared when the map asks for no glare or a target fails. With the setting merely
  // off it stays, so turning glare on again rebuilds the targets.
  if (info->glareDirections && info->glareSteps && g_Settings.GlareEnable) {
    if ((s.features & kGlare) &&
        !KeepOrMakeTarget(s.sceneTarget, pp.BackBufferWidth, pp.BackBufferHeight, "SCENE"))
      s.features &= ~kGlare;
    if ((s.features & kGlare) && (!KeepOrMakeTarget(s.glareTarget, sizes.glare, sizes.glare, "GLARE") ||
                                  !KeepOrMakeTarget(s.glareSumTarget, sizes.glare, sizes.glare, "GLARESUM")))
      s.features &= ~kGlare;
  } else if (!info->glareDirections || !info->glareSteps) {
    s.features &= ~kGlare;
  }
  // The three targets go together: if one could not be made, the others are of no use, and
  // RenderFieldMap takes a held scene target as the sign to compose.
  if (!g_Settings.GlareEnable || !(s.features & kGlare)) {
    ReleaseHeldTexture(s.sceneTarget);
    ReleaseHeldTexture(s.glareTarget);
    ReleaseHeldTexture(s.glareSumTarget);
  }

  if ((s.features & kBackground) && !info->bgImage.empty() && !s.bgTexture) {
    s.bgTexture = LoadFieldPicture(info->bgImage);
    if (!s.bgTexture) s.features &= ~kBackground;
  }

  if (info->shadowMapDensity == 0) s.features &= ~(kShadowDepth | kShadowReceive);
  if (info->shadowMapDensity != 0 && g_Settings.ShadowEnable && (s.features & (kShadowDepth | kShadowReceive))) {
    // The map is rebuilt for a new base size alone; density and bias are refreshed below on each
    // run, so they can change without a rebuild.
    if (!s.shadowMap || baseChanged) {
      delete s.shadowMap;
      s.shadowMap = nullptr;
      if (FAILED(CreateShadowMap(static_cast<UINT>(sizes.shadow), map ? map->model : nullptr, &s.shadowMap)) ||
          !s.shadowMap) {
        s.shadowMap = nullptr;
        s.features &= ~(kShadowDepth | kShadowReceive);
      }
    }
    if (s.shadowMap) {
      s.shadowMap->density = info->shadowMapDensity;
      s.shadowMap->bias = info->shadowMapBias;
    }
  } else {
    delete s.shadowMap;
    s.shadowMap = nullptr;
  }

  // The effect serves normal mapping and the shadow map alike, so either keeps it alive. This is
  // decided after the shadow map, whose creation may have failed.
  const bool needEffect = (g_Settings.BumpEnable && (s.features & kNormalMap)) || s.shadowMap;
  if (needEffect && !s.normalMapEffect) {
    if (FAILED(CreateNormalMapEffect(&s.normalMapEffect)) || !s.normalMapEffect) {
      s.normalMapEffect = nullptr;
      s.features &= ~kNormalMap;
    }
  } else if (!needEffect && s.normalMapEffect) {
    ReleaseNormalMapEffect(s.normalMapEffect);
    s.normalMapEffect = nullptr;
  }
  // The projection is handed over before any pass runs, so the effect gets the ordinary one and
  // not the flipped one of the reflection.
  if (s.normalMapEffect) {
    D3DXMATRIX projection;
    AppDevice()->GetTransform(D3DTS_PROJECTION, &projection);
    s.normalMapEffect->SetMatrix("mP", projection);
  }
}

// Draws the whole frame in a fixed order: resources, common states, off-screen views, background,
// map, glare, hook. The order matters because the textures of the off-screen views must be ready
// before the main pass. The device's former render target is put back at the end.
int RenderFieldMap(D3DTexture* target, SFieldMapInfo* info, const RECT* rect, CFieldMap* map) {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return 0;
  FieldRenderState& s = GetFieldRenderState();
  if (!map && !s.maps.empty()) map = s.maps.front();
  if (info) PrepareFieldTargets(info, map);
  IDirect3DSurface9* savedTarget = nullptr;
  // Direct3D adds a reference to the returned surface, which the release at the end gives back.
  device->GetRenderTarget(0, &savedTarget);

  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  SetState(D3DRS_ALPHABLENDENABLE, FALSE);
  SetState(D3DRS_ALPHATESTENABLE, FALSE);
  SetState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Where the alpha test is switched on later, pixels with alpha 96 or more pass.
  SetState(D3DRS_ALPHAREF, 0x60);
  SetState(D3DRS_ZENABLE, TRUE);
  // Stage 0 multiplies texture and vertex colour, and the disabled stage 1 ends the chain there.
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  }
  // Read before the first pass, as the reflection and the background overwrite all four.
  const SavedStates saved{GetState(D3DRS_LIGHTING), GetState(D3DRS_AMBIENT), GetState(D3DRS_FOGENABLE),
                          GetState(D3DRS_FOGCOLOR)};

  // White stands in when lighting or light 0 is off, so the sky's average then lies between the
  // ambient colour and full white.
  D3DCOLOR lightColour = 0xFFFFFFFFu;
  BOOL lightOn = FALSE;
  D3DLIGHT9 light{};
  if (saved.lighting && SUCCEEDED(device->GetLightEnable(0, &lightOn)) && lightOn &&
      SUCCEEDED(device->GetLight(0, &light)))
    lightColour = FieldColorFromValue(light.Diffuse);

  // The given rectangle wins, then the full scene target, then the given target, then the back
  // buffer.
  RECT scene{0, 0, 0, 0};
  if (rect) {
    scene = *rect;
  } else if (s.sceneTarget) {
    scene = {0, 0, static_cast<LONG>(s.sceneTarget->imageWidth), static_cast<LONG>(s.sceneTarget->imageHeight)};
  } else if (target) {
    scene = {0, 0, static_cast<LONG>(target->imageWidth), static_cast<LONG>(target->imageHeight)};
  } else {
    const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
    scene = {0, 0, static_cast<LONG>(pp.BackBufferWidth), static_cast<LONG>(pp.BackBufferHeight)};
  }

  // The reflection is looked up by screen position: its waves are evened out by the scene's
  // width over height.
  if (s.normalMapEffect) {
    // A reversed rectangle would give a negative difference and a huge unsigned one; it becomes 0
    // instead.
    s.normalMapEffect->aspectWidth = static_cast<UINT>(std::max<LONG>(0, scene.right - scene.left));
    s.normalMapEffect->aspectHeight = static_cast<UINT>(std::max<LONG>(0, scene.bottom - scene.top));
  }

  const D3DCOLOR clearColour = FieldClearColor(info ? info->bgColor : 0, saved.fogEnable != 0, saved.fogColour);
  if (s.reflectTarget && map) ReflectionPass(s, info, map, saved, clearColour, lightColour);
  if (s.underTarget && map) UnderWaterPass(s, map);

  // A scene target exists when glare is in use, and the frame then takes the detour through it.
  // The viewport follows because Direct3D resets it to the full target when the target changes.
  D3D_SetRenderTarget(s.sceneTarget ? s.sceneTarget : target);
  SetViewportRect(&scene, 0.0f, 1.0f);
  Background(s, info, scene, saved);

  s.passId = field_pass::kMain;
  if (map) RenderFieldPass(map);

  if (s.sceneTarget) ComposeGlare(s, info, target, scene);
  // The hook runs after the glare but before the old target returns, so what it draws lands on top
  // of the finished picture.
  if (s.hook) s.hook(field_group::kAfterFrame, 0, nullptr);

  if (savedTarget) {
    device->SetRenderTarget(0, savedTarget);
    savedTarget->Release();
  }
  return 0;
}

// Shows the picture as a cylinder around the eye, one full turn being s in u. With s = 1, a yaw of
// pi / 2 and a view angle of pi / 2, the quad spans u from 0.25 to 0.5.
void DrawPipeBackground(const RECT* rect, D3DTexture* picture, D3DCOLOR colour, const SFieldMapInfo* info) {
  if (!rect || !picture || !info || !picture->textureWidth) return;
  // The image may fill just part of its texture: 640 of 1024 texels gives 0.625, which bgScaleU
  // then scales.
  const float s = static_cast<float>(picture->imageWidth) / static_cast<float>(picture->textureWidth) * info->bgScaleU;
  const float u0 = ViewYaw() / kTwoPi * s;
  DrawScreenQuad(*rect, picture, colour, u0, 0.0f, u0 + info->fov / kTwoPi * s, 1.0f);
}

void DrawSphereBackground(const RECT* rect, D3DTexture* picture, D3DCOLOR colour, const SFieldMapInfo* info) {
  if (!rect || !picture || !info || !picture->textureWidth || !picture->textureHeight) return;
  const D3DXVECTOR3 d = g_d3dApp->lookAt - g_d3dApp->eye;
  const float length = D3DXVec3Length(&d);
  // Looking down counts as positive. The clamp catches rounding that would push the ratio past 1
  // and make asin return NaN; an eye on its look-at point counts as level.
  const float pitch = length > 0 ? std::asin(std::clamp(-d.y / length, -1.0f, 1.0f)) : 0.0f;
  const float w = ViewYaw() / kTwoPi;
  const float s = static_cast<float>(picture->imageWidth) / static_cast<float>(picture->textureWidth) * info->bgScaleU;
  const float b = info->fov / kTwoPi;
  const float t0 =
      static_cast<float>(picture->imageHeight) / static_cast<float>(picture->textureHeight) * info->bgScaleV;
  // Straight up maps to 0, level to half and straight down to the full t0, so the picture's rows
  // cover the whole range of pitch.
  const float centre = t0 * ((pitch / (kTwoPi / 4) + 1) * 0.5f);
  const float h = t0 * info->aspect * b;
  DrawScreenQuad(*rect, picture, colour, s * w - s * b, centre - h, s * w + s * b, centre + h);
}

// Draws the picture as ground at landscapeHeight, from the horizon's row to the bottom of the
// rectangle. The four screen corners are cast back onto the ground, and the hit points give depth,
// fog and texture coordinates.
void DrawLandscapeBackground(const RECT* rect, D3DTexture* picture, D3DCOLOR colour, const SFieldMapInfo* info) {
  if (!rect || !picture || !info || rect->bottom <= rect->top) return;
  const D3DXMATRIX viewProjection = g_d3dApp->view * g_d3dApp->projection;
  const D3DXVECTOR3& eye = g_d3dApp->eye;
  const D3DXVECTOR3& at = g_d3dApp->lookAt;
  // The horizon: the point at the fog's end (or as far as a float goes) straight ahead at
  // ground height, in doubles so that the far point stays finite.
  double hx = at.x - eye.x, hz = at.z - eye.z;
  const double hl = std::sqrt(hx * hx + hz * hz);
  // Looking straight up or down leaves no horizontal direction; the far point is then the one
  // right above or below the eye.
  if (hl > 0) hx /= hl, hz /= hl;
  const double g = info->fogEnable ? info->fogEnd : FLT_MAX;
  const double p[4] = {eye.x + hx * g, info->landscapeHeight, eye.z + hz * g, 1.0};
  double clip[4];
  for (int c = 0; c < 4; ++c)
    clip[c] = p[0] * viewProjection.m[0][c] + p[1] * viewProjection.m[1][c] + p[2] * viewProjection.m[2][c] +
              p[3] * viewProjection.m[3][c];
  const double height = rect->bottom - rect->top;
  // Clip y runs upward and rows run downward: in a rectangle 480 high from row 0, y / w = 0.5
  // gives row 120.
  double rowValue = clip[3] != 0 ? (1 - clip[1] / clip[3]) * (height / 2) + rect->top : rect->top;
  if (!std::isfinite(rowValue)) rowValue = rect->top;
  // Clamped before the cast, since a double outside the range of LONG has no defined result.
  const LONG row = static_cast<LONG>(std::clamp<double>(rowValue, -1e9, 1e9));
  if (row >= rect->bottom) return;
  // A horizon above the rectangle means that ground fills it entirely.
  const LONG top = std::max(rect->top, row);

  struct LandVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
  } quad[4];
  const LONG xs[4] = {rect->left, rect->right, rect->left, rect->right};
  const LONG ys[4] = {top, top, rect->bottom, rect->bottom};
  FieldFogParams fog;
  // Table fog takes precedence, and vertex fog is asked for when no table mode is set.
  fog.mode = GetState(D3DRS_FOGTABLEMODE);
  if (fog.mode == D3DFOG_NONE) fog.mode = GetState(D3DRS_FOGVERTEXMODE);
  fog.density = GetFloatState(D3DRS_FOGDENSITY);
  fog.start = GetFloatState(D3DRS_FOGSTART);
  fog.end = GetFloatState(D3DRS_FOGEND);
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 origin, direction;
    ScreenToWorldRay(&origin, &direction, static_cast<float>(xs[i] - rect->left), static_cast<float>(ys[i] - rect->top),
                     rect);
    // A level ray never meets the ground plane, and the division below would fail, so nothing is
    // drawn.
    if (direction.y == 0) return;
    // From height 10 to ground 0 with a direction y of -0.5, t is 20.
    const float t = (info->landscapeHeight - origin.y) / direction.y;
    const D3DXVECTOR3 point = origin + direction * t;
    D3DXVECTOR4 c;
    const D3DXVECTOR4 ground(point.x, point.y, point.z, 1.0f);
    D3DXVec4Transform(&c, &ground, &viewProjection);
    if (c.w == 0) return;
    // The reciprocal of w lets the device interpolate the texture in perspective on an already
    // projected quad. The scales are world lengths per picture: x = 1024 at scale 512 gives u = 2.
    // The minus makes the picture's top point toward +z.
    quad[i] = {static_cast<float>(xs[i]) - 0.5f,
               static_cast<float>(ys[i]) - 0.5f,
               c.z / c.w,
               1.0f / c.w,
               colour,
               FogFactorColor(fog, c.w, 0),
               point.x / info->bgScaleU,
               -point.z / info->bgScaleV};
  }
  picture->DrawPrimitive(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, quad, sizeof(LandVertex));
}
