// Stands (the characters' standing pictures, layers named "s_…" placed by the stand table),
// the whole-screen cross-fade "FADE", and the faces of the message windows with their slide.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_camera.h"
#include "graphics/picture_loader.h"
#include "scenario/backlog.h"
#include "scenario/message_window.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"

namespace {

constexpr int kPicturePathKind = 22;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsNoCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

bool IsStandItem(const ScenarioItem* item) {
  return item->layer && item->name.size() >= 2 && Lower(item->name[0]) == 's' && item->name[1] == '_';
}

// The character part of a stand name: after "s_", the letters up to the first character
// that is not a letter (a digit, a mark) — "s_ar01b" and "s_ar02" show one character.
std::string CharacterKey(const std::string& name) {
  std::size_t at = name.size() >= 2 && Lower(name[0]) == 's' && name[1] == '_' ? 2 : 0;
  std::string key;
  for (; at < name.size() && IsLetter(name[at]); ++at) key += Lower(name[at]);
  return key;
}

}  // namespace

bool GetStandPlace(int code, StandPlace* out) {
  static constexpr StandPlace kTable[] = {
      {0.5f, 0.56f, 1.0f, 120},  {0.5f, 0.45f, 0.8f, 110}, {0.25f, 0.45f, 0.8f, 108},
      {0.75f, 0.45f, 0.8f, 109}, {0.5f, 0.5f, 0.6f, 100},  {0.2f, 0.5f, 0.6f, 98},
      {0.8f, 0.5f, 0.6f, 99},    {0.2f, 0.45f, 0.8f, 106}, {0.8f, 0.45f, 0.8f, 107},
  };
  if (code < 2 || code > 10) return false;
  if (out) *out = kTable[code - 2];
  return true;
}

std::string StandPicturePath(const char* name, float x) {
  const std::string file = std::string("stand\\") + name;
  std::string path = GetResourcePath(kPicturePathKind, file.c_str());
  if (path.empty() || LocateFile(path.c_str(), nullptr, nullptr)) return path;
  const RECT v = CurrentView().rect;
  const bool right = x - static_cast<float>(v.left) >= static_cast<float>(v.right - v.left) / 2.0f;
  const std::string side = file + (right ? "r" : "l");
  return GetResourcePath(kPicturePathKind, side.c_str());
}

void FadeScreen(double time) {
  if (!std::isfinite(time)) time = 0;
  D3D_SetRenderTarget(nullptr);
  DrawScenarioItems(1.0);
  if (FAILED(CaptureToLayer("FADE", nullptr, 1.0, 199))) return;
  // The fade runs its whole time before the end removes the layer, whatever the sign of the
  // time: an end reached beside a running fade would remove the picture at once.
  std::vector<ItemTransition> list{MakeTransition(kTransAlpha, 0, 0, 0, time), MakeTransition(kTransEnd, 0, 0, 0, 0)};
  list[0].clock.flags |= 2;
  SetLayerTransitions(FindLayer("FADE"), list, 0);
}

CLayer* ShowStand(const char* name, int code, double fadeTime, int priority, int curve) {
  if (!g_Settings.AdvEffectEnable || !std::isfinite(fadeTime)) fadeTime = 0;
  fadeTime = std::clamp(fadeTime, 0.0, 3600.0);
  const bool named = name && *name;
  const double m = CurrentView().scale;
  const RECT v = CurrentView().rect;
  auto place = [&](const StandPlace& s, float* x, float* y) {
    *x = static_cast<float>(v.left + (v.right - v.left) * s.x);
    *y = static_cast<float>(v.top + (v.bottom - v.top) * s.y);
  };
  // 1. The stand is already shown: it moves to another place or stays.
  if (named) {
    for (ScenarioItem* item : ScenarioItems()) {
      if (!IsStandItem(item) || !StartsNoCase(item->name, name)) continue;
      CLayer* l = item->layer;
      StandPlace s{};
      if (code != 1 && code != l->positionCode && GetStandPlace(code, &s)) {
        float x, y;
        place(s, &x, &y);
        std::vector<ItemTransition> list{
            MakeTransition(kTransPosition, x, y, 0, -fadeTime, curve),
            MakeTransition(kTransScale, s.scale, s.scale, 0, fadeTime, curve)};
        l->layerScale = static_cast<float>(m);
        SetLayerTransitions(l, list, 0);
        l->positionCode = code;
        item->priority = priority >= 0 ? priority : s.priority;
      }
      return l;
    }
  }
  // 2. and 3. The stand that the new one replaces, and where the new one goes.
  ScenarioItem* replaced = nullptr;
  float x = 0, y = 0, scale = 1.0f;
  int itemPriority = priority;
  int newCode = code;
  if (named && code == 1) {
    const std::string key = CharacterKey(name);
    for (ScenarioItem* item : ScenarioItems())
      if (IsStandItem(item) && !key.empty() && CharacterKey(item->name) == key) {
        replaced = item;
        break;
      }
    if (replaced) {
      x = replaced->layer->position[0];
      y = replaced->layer->position[1];
      scale = replaced->layer->scale[0];
      if (itemPriority < 0) itemPriority = replaced->priority;
      newCode = replaced->layer->positionCode;
    } else {
      newCode = 3;
    }
  }
  if (!replaced) {
    StandPlace s{};
    if (!GetStandPlace(newCode, &s)) {
      newCode = 3;
      GetStandPlace(newCode, &s);
    }
    for (ScenarioItem* item : ScenarioItems())
      if (item->layer && item->layer->positionCode == newCode) {
        replaced = item;
        break;
      }
    place(s, &x, &y);
    scale = static_cast<float>(s.scale * m);
    if (itemPriority < 0) itemPriority = s.priority;
  }
  // 4. The old stand goes.
  if (replaced) {
    if (named) {
      FadeScreen(fadeTime);
      DeleteScenarioItem(replaced);
    } else if (fadeTime > 0) {
      std::vector<ItemTransition> list{MakeTransition(kTransAlpha, 0, 0, 0, fadeTime),
                                       MakeTransition(kTransEnd, 0, 0, 0, 0)};
      SetLayerTransitions(replaced->layer, list, 0);
    } else {
      DeleteScenarioItem(replaced);
    }
  }
  if (!named) return nullptr;
  // 5. The new stand.
  const std::string path = StandPicturePath(name, x);
  // The stand's other pictures asked for ahead (its other side) are of no use now: their
  // memory goes (a stand shown on that side later loads its own).
  const std::string file = std::string("stand\\") + name;
  for (const char* form : {"", "l", "r"}) {
    const std::string other = GetResourcePath(kPicturePathKind, (file + form).c_str());
    if (!other.empty() && other != path) ForgetDecodedPicture(other);
  }
  CLayer* l = nullptr;
  if (path.empty() || FAILED(CreateLayer(path.c_str(), 1.0, 1.0, kItemStand, name, itemPriority, &l)) || !l)
    return nullptr;
  l->position[0] = l->base[0] = x;
  l->position[1] = l->base[1] = y;
  l->scale[0] = l->scale[1] = scale;
  l->positionCode = newCode;
  l->layerScale = static_cast<float>(m);
  l->flags |= D3DPLANE_GEOMETRYCHANGED;
  if (!replaced && fadeTime > 0) {
    std::vector<ItemTransition> list{MakeTransition(kTransAlpha, 0, 0, 0, 0),
                                     MakeTransition(kTransAlpha, 0, 0, 255u,
                                                    fadeTime, curve)};
    SetLayerTransitions(l, list, 0);
    l->positionCode = newCode;
  }
  return l;
}

namespace {

// The face follows its window's fade: it slides in from its screen edge while the window
// fades in and out while it fades out.
BOOL FaceSlide(D3DPlane* face, double, void* context) {
  const auto* w = static_cast<const MessageWindow*>(context);
  const double t = Scenario().windowFadeTime;
  const double b = std::clamp(w->state == 2 ? t / 0.2 : 1.0 - t / 0.2, 0.0, 1.0);
  const double m = CurrentView().scale;
  const RECT v = CurrentView().rect;
  const int alpha = 255 - static_cast<int>(255 * b);
  face->colour = (face->colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
  const double shift = face->width * b * m;
  face->position[0] = static_cast<float>(w->faceSide ? v.right + shift : v.left - shift);
  face->position[1] = static_cast<float>(w->originY);
  face->position[2] = 0;
  face->flags |= D3DPLANE_GEOMETRYCHANGED | D3DPLANE_COLORCHANGED;
  return TRUE;
}

}  // namespace

void ShowFace(const char* name) {
  MessageWindow& w = CurrentMessageWindow();
  if (w.face) w.face->Release();
  w.face = nullptr;
  if (!name || !*name || name[0] == '*') return;
  const std::string file = std::string("face\\") + name;
  const std::string path = GetResourcePath(kPicturePathKind, file.c_str());
  if (path.empty()) return;
  const bool mirrored = GetSystemFlag(kSystemFlagFaceRight);
  auto* face = new D3DPlane();
  if (FAILED(face->LoadTexture(path.c_str(), mirrored ? D3DPLANE_MIRRORED : 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) {
    LogPrint("face \"%.260s\" cannot be shown", name);
    face->Release();
    return;
  }
  const double m = CurrentView().scale;
  const RECT v = CurrentView().rect;
  face->scale[0] = face->scale[1] = static_cast<float>(m);
  face->filter = m == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  face->pivot[0] = mirrored ? static_cast<float>(face->width) : 0.0f;
  face->pivot[1] = static_cast<float>(face->height);
  face->position[0] = static_cast<float>(mirrored ? v.right : v.left);
  face->position[1] = static_cast<float>(CurrentMessageWindowIndex() == 0 ? v.bottom : w.originY);
  face->flags |= D3DPLANE_GEOMETRYCHANGED;
  w.faceSide = mirrored ? 1 : 0;
  face->updateCallback = FaceSlide;
  face->updateContext = &w;
  w.face = face;
  SetBacklogFace(name);
}
