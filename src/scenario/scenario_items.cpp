// The item list of the scenario's pictures: creating layers (pictures, flat colours,
// captures) and sprites, finding and deleting them by name, the priority sort and the
// live capture.
#include "scenario/scenario_items.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "core/timer.h"
#include "core/view.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/d3dx_texture.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/system_flags.h"

namespace {

// Owns its items. New ones go to the end, SortScenarioItems reorders them, and the name searches
// return the first match in the current order.
std::vector<ScenarioItem*> g_items;

// The one live capture: an interval of 0 means off, and elapsed is the time gathered since the
// last recapture was due. The layer is kept by name and looked up each time, so deleting it leaves
// no dangling pointer.
struct LiveCapture {
  std::string name;
  double interval = 0;
  double elapsed = 0;
} g_liveCapture;

// Folds ASCII letters only, so name matching does not change with the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsNoCase(const std::string& a, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (a.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(prefix[i])) return false;
  return true;
}

// Direct3D reads these fields by layout, so their order and sizes must match D3DPLANE_FVF_TEX1:
// transformed position with rhw, colour, one texture coordinate pair.
struct QuadVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

// The layer's quad: texels fall on pixels (−0.5), at depth 0.1.
HRESULT BuildQuad(CLayer* layer, UINT w, UINT h, float u1, float v1) {
  // A width of 800 spans x from -0.5 to 799.5. u1 and v1 are the share of the texture the image
  // fills: 800 texels in a 1024-wide texture give 0.78125, which keeps the padding out of sight.
  const float x1 = static_cast<float>(w) - 0.5f, y1 = static_cast<float>(h) - 0.5f;
  const QuadVertex quad[4] = {{-0.5f, -0.5f, 0.1f, 1, 0xFFFFFFFFu, 0, 0},
                              {x1, -0.5f, 0.1f, 1, 0xFFFFFFFFu, u1, 0},
                              {-0.5f, y1, 0.1f, 1, 0xFFFFFFFFu, 0, v1},
                              {x1, y1, 0.1f, 1, 0xFFFFFFFFu, u1, v1}};
  layer->width = w;
  layer->height = h;
  HRESULT hr = layer->CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, D3DPOOL_SYSTEMMEM);
  layer->flags |= D3DPLANE_COLORCHANGED | D3DPLANE_GEOMETRYCHANGED;
  return hr;
}

// The item takes over the caller's reference to the layer and ownership of the sprite;
// ReleaseObjects gives both up. Effect and mask are not set here.
ScenarioItem* MakeItem(int kind, int priority, const std::string& name, CLayer* layer, CSprite* sprite = nullptr) {
  auto* item = new ScenarioItem();
  item->kind = kind;
  item->priority = priority;
  item->name = name;
  item->layer = layer;
  item->sprite = sprite;
  return item;
}

void AddItem(ScenarioItem* item) {
  g_items.push_back(item);
  if (item->layer) item->layer->SetName(item->name.c_str());
}

// Halves round away from zero: edges 0 and 1281 give 640.5 and so 641.
POINT ViewCentre() {
  const RECT v = CurrentView().rect;
  return POINT{static_cast<LONG>(std::lround((v.left + v.right) / 2.0)),
               static_cast<LONG>(std::lround((v.top + v.bottom) / 2.0))};
}

// Base and current position are set together, so the layer starts with no offset between the two.
void PlaceAt(CLayer* layer, float x, float y) {
  layer->position[0] = layer->base[0] = x;
  layer->position[1] = layer->base[1] = y;
  layer->flags |= D3DPLANE_GEOMETRYCHANGED;
}

// Stretches a surface's rectangle into the layer's texture.
HRESULT CopyInto(CLayer* layer, IDirect3DSurface9* source, const RECT& from, D3DTEXTUREFILTERTYPE filter) {
  // The whole of the layer's width and height is filled, whatever the size of the source
  // rectangle; the filter matters when the two differ.
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!device || !layer->texture || !layer->texture->texture) return E_FAIL;
  IDirect3DSurface9* target = nullptr;
  HRESULT hr = layer->texture->texture->GetSurfaceLevel(0, &target);
  if (SUCCEEDED(hr)) {
    const RECT to{0, 0, static_cast<LONG>(layer->width), static_cast<LONG>(layer->height)};
    hr = device->StretchRect(source, &from, target, &to, filter);
    target->Release();
  }
  if (FAILED(hr)) LogPrint("%s: %s", "CaptureToLayer", ResultName(hr));
  return hr;
}

// The caller must release the surface returned. The size is written only on success.
IDirect3DSurface9* BackBuffer(RECT* size) {
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  IDirect3DSurface9* back = nullptr;
  if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return nullptr;
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  *size = RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  return back;
}

}  // namespace

// Layer, effect and mask are reference counted and may live on elsewhere; the sprite belongs to
// the item alone and is deleted. Clearing the pointers makes a second call do nothing.
void ScenarioItem::ReleaseObjects() {
  if (layer) layer->Release();
  delete sprite;
  if (effect) effect->Release();
  if (mask) mask->Release();
  layer = nullptr;
  sprite = nullptr;
  effect = nullptr;
  mask = nullptr;
}

ItemTransition MakeTransition(int kind, float x, float y, std::uint32_t value, double seconds, int curve,
                              const char* name) {
  ItemTransition t;
  t.kind = kind;
  t.x = x;
  t.y = y;
  t.value = value;
  // A time that is not finite becomes 0, and others are held within 86400 seconds either way, so
  // the clock does not receive NaN or infinity.
  t.clock.Set(kind, curve, std::isfinite(seconds) ? std::clamp(seconds, -86400.0, 86400.0) : 0.0, 0, 0);
  if (name) t.clock.name = name;
  return t;
}

// This is the live list, not a copy: creating, deleting or sorting items while walking it
// invalidates the iterators or changes the order underfoot.
const std::vector<ScenarioItem*>& ScenarioItems() { return g_items; }

void SortScenarioItems() {
  // A stable merge sort: the layer rule makes this no strict ordering, so the result is
  // that of merging runs in list order.
  auto before = [](const ScenarioItem* a, const ScenarioItem* b) {
    // Lower priority goes first; at equal priority two layers compare by x, the larger first, and
    // a sprite ties with both. From layer x 10, sprite, layer x 20 the merges give 20, 10, sprite.
    // The sprite equals each layer though the layers differ, which breaks the ordering
    // std::stable_sort requires.
    if (a->priority != b->priority) return a->priority < b->priority;
    return a->layer && b->layer && a->layer->position[0] > b->layer->position[0];
  };
  std::vector<ScenarioItem*> scratch(g_items.size());
  // Runs of 1, 2, 4 and so on are merged in pairs: five items take three passes, the last merging
  // four with one. An item of the right run passes one of the left only when it sorts strictly
  // before it, so ties keep their list order.
  for (std::size_t width = 1; width < g_items.size(); width *= 2) {
    for (std::size_t lo = 0; lo < g_items.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, g_items.size()), hi = std::min(lo + 2 * width, g_items.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) scratch[k++] = before(g_items[j], g_items[i]) ? g_items[j++] : g_items[i++];
      while (i < mid) scratch[k++] = g_items[i++];
      while (j < hi) scratch[k++] = g_items[j++];
    }
    std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(g_items.size()), g_items.begin());
  }
}

ScenarioItem* FindScenarioItem(const char* name) {
  if (!name) return nullptr;
  for (ScenarioItem* item : g_items)
    if (EqualNoCase(item->name, name)) return item;
  return nullptr;
}

// An empty prefix matches the first item in the list. When several names share the prefix, list
// order decides.
ScenarioItem* FindScenarioItemByPrefix(const char* prefix) {
  if (!prefix) return nullptr;
  for (ScenarioItem* item : g_items)
    if (StartsNoCase(item->name, prefix)) return item;
  return nullptr;
}

// Passes over items of the name that hold no layer, whereas FindLayer looks at the first item of
// the name only and gives null when that one is a sprite.
CLayer* FindScenarioLayer(const char* name) {
  if (!name) return nullptr;
  for (ScenarioItem* item : g_items)
    if (item->layer && EqualNoCase(item->name, name)) return item->layer;
  return nullptr;
}

CSprite* FindScenarioSprite(const char* name) {
  if (!name) return nullptr;
  for (ScenarioItem* item : g_items)
    if (item->sprite && EqualNoCase(item->name, name)) return item->sprite;
  return nullptr;
}

CLayer* FindLayer(const char* name) {
  ScenarioItem* item = FindScenarioItem(name);
  return item ? item->layer : nullptr;
}

bool ScenarioItemExists(const char* name, bool sprite) {
  ScenarioItem* item = FindScenarioItem(name);
  return item && (sprite ? item->sprite != nullptr : item->layer != nullptr);
}

void DeleteScenarioItem(ScenarioItem* item) {
  // The pointer is looked up before it is used, so null or an item already deleted is ignored. The
  // item leaves the list before its objects go, so no search can find it half released.
  auto at = std::find(g_items.begin(), g_items.end(), item);
  if (at == g_items.end()) return;
  g_items.erase(at);
  item->ReleaseObjects();
  delete item;
}

void DeleteScenarioItems(const char* name) {
  // Null or an empty name deletes every item, "*BG" every item but those named BG, and a plain
  // name all items that carry it.
  const bool all = !name || !*name;
  const bool allBut = !all && name[0] == '*';
  // Matches are gathered first because DeleteScenarioItem erases from g_items, which would
  // invalidate the loop over it.
  std::vector<ScenarioItem*> doomed;
  for (ScenarioItem* item : g_items) {
    const bool match = all || (allBut ? !EqualNoCase(item->name, name + 1) : EqualNoCase(item->name, name));
    if (match) doomed.push_back(item);
  }
  for (ScenarioItem* item : doomed) DeleteScenarioItem(item);
}

HRESULT CreateColorLayer(const char* name, std::uint32_t colour, int priority, double width, double height) {
  const std::string itemName = name && *name ? name : "BG";
  // The old item goes before the new quad is built, so a failure below leaves no item of this
  // name. CreateLayer does it the other way round.
  DeleteScenarioItems(itemName.c_str());
  const double m = CurrentView().scale;
  const RECT v = CurrentView().rect;
  auto* layer = new CLayer();
  // Sizes are given in unscaled units: a width of 1280 at view scale 1.5 makes 1920 pixels. The
  // limits keep the quad between 1 and 16384 pixels a side.
  const double w = std::clamp(width * m, 1.0, 16384.0), h = std::clamp(height * m, 1.0, 16384.0);
  HRESULT hr = BuildQuad(layer, static_cast<UINT>(w), static_cast<UINT>(h), 1, 1);
  if (FAILED(hr)) {
    layer->Release();
    return hr;
  }
  layer->colour = colour;
  layer->layerScale = static_cast<float>(m);
  PlaceAt(layer, static_cast<float>(v.left), static_cast<float>(v.top));
  AddItem(MakeItem(kItemLayer, priority, itemName, layer));
  return S_OK;
}

HRESULT CreateLayer(const char* picture, double scaleX, double scaleY, int kind, const char* name, int priority,
                    CLayer** out) {
  if (out) *out = nullptr;
  if (!picture) return E_INVALIDARG;
  const std::string itemName = name && *name ? name : "BG";
  const double m = CurrentView().scale;
  auto* layer = new CLayer();
  // "#name" makes a second layer from an existing one, sharing its texture but with its own vertex
  // buffer; "#" alone copies BG. The copied position, scale and transitions let it carry on from
  // where the source stands.
  if (picture[0] == '#') {
    CLayer* source = FindLayer(picture[1] ? picture + 1 : "BG");
    ScenarioItem* sourceItem = FindScenarioItem(picture[1] ? picture + 1 : "BG");
    if (!source) {
      layer->Release();
      return E_FAIL;
    }
    layer->SetTexture(source->texture);
    HRESULT hr = layer->CreateVB(D3DPT_TRIANGLESTRIP, source->fvf, source->vertices.data(), source->vertexCount, 0,
                                 D3DPOOL_SYSTEMMEM);
    if (FAILED(hr)) {
      layer->Release();
      return hr;
    }
    layer->width = source->width;
    layer->height = source->height;
    std::copy_n(source->pivot, 2, layer->pivot);
    std::copy_n(source->position, 3, layer->position);
    std::copy_n(source->scale, 2, layer->scale);
    std::copy_n(source->base, 2, layer->base);
    std::copy_n(source->pictureScale, 2, layer->pictureScale);
    layer->rotation = source->rotation;
    layer->colour = source->colour;
    layer->sourceBlend = source->sourceBlend;
    layer->destinationBlend = source->destinationBlend;
    layer->filter = source->filter;
    layer->layerScale = source->layerScale;
    layer->transitions = source->transitions;
    layer->positionCode = source->positionCode;
    if (sourceItem && sourceItem->mask) layer->maskFit = 1;
    layer->flags |= D3DPLANE_GEOMETRYCHANGED | D3DPLANE_COLORCHANGED;
  } else {
    D3DTexture* texture = nullptr;
    HRESULT hr = D3D_LoadTexture(picture, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0);
    if (FAILED(hr) || !texture) {
      LogPrint("scenario picture \"%.260s\" cannot be shown: %s", picture, ResultName(FAILED(hr) ? hr : E_FAIL));
      layer->Release();
      return FAILED(hr) ? hr : E_FAIL;
    }
    layer->SetTexture(texture);
    // The layer holds its own reference from SetTexture, so the one from loading is given back
    // here; the texture stays usable below through the layer.
    texture->Release();
    hr = BuildQuad(layer, texture->imageWidth, texture->imageHeight,
                   static_cast<float>(texture->imageWidth) / static_cast<float>(std::max(1u, texture->textureWidth)),
                   static_cast<float>(texture->imageHeight) / static_cast<float>(std::max(1u, texture->textureHeight)));
    if (FAILED(hr)) {
      layer->Release();
      return hr;
    }
    // Kind 1 ignores the view scale. With a view scale of 1.5 and scaleX 2, other kinds get a
    // scale of 3 and kind 1 gets 2; pictureScale keeps the 2 in both cases.
    const double s = kind == 1 ? 1.0 : m;
    layer->pictureScale[0] = static_cast<float>(scaleX);
    layer->pictureScale[1] = static_cast<float>(scaleY);
    layer->scale[0] = static_cast<float>(scaleX * s);
    layer->scale[1] = static_cast<float>(scaleY * s);
    // The pivot is the middle of the picture, so placing the layer at the view's centre centres it
    // and scaling works outward from there.
    layer->pivot[0] = static_cast<float>(layer->width) / 2;
    layer->pivot[1] = static_cast<float>(layer->height) / 2;
    layer->layerScale = static_cast<float>(m);
    const POINT c = ViewCentre();
    PlaceAt(layer, static_cast<float>(c.x), static_cast<float>(c.y));
  }
  // Deleted only once the new layer is complete: a picture that fails to load leaves the old item
  // showing, and "#BG" copied onto BG has finished reading its source.
  DeleteScenarioItems(itemName.c_str());
  AddItem(MakeItem(kind, priority, itemName, layer));
  if (out) *out = layer;
  return S_OK;
}

HRESULT CaptureToLayer(const char* name, const char* source, double scale, int priority) {
  const std::string itemName = name && *name ? name : "BG";
  // A scale that is not finite or not positive counts as 1, and larger ones stop at 4, which
  // bounds the size of the texture made below.
  if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
  scale = std::min(scale, 4.0);
  IDirect3DSurface9* from = nullptr;
  RECT size{};
  if (source && *source) {
    CLayer* layer = FindLayer(source);
    // An unknown source gives 1, which FAILED does not treat as an error; the existing item of the
    // target name stays.
    if (!layer) return 1;
    if (!layer->texture || !layer->texture->texture ||
        FAILED(layer->texture->texture->GetSurfaceLevel(0, &from)))
      return E_FAIL;
    size = RECT{0, 0, static_cast<LONG>(layer->width), static_cast<LONG>(layer->height)};
  } else {
    from = BackBuffer(&size);
    if (!from) return E_FAIL;
    // The layer this capture replaces goes first: its texture's storage is then free for the
    // new one (a screen-sized target made and cleared anew costs the frame megabytes of fresh
    // memory). What it showed is in the back buffer already.
    DeleteScenarioItems(itemName.c_str());
  }
  auto* layer = new CLayer();
  // At least one pixel a side, since a tiny scale would truncate to 0. A 1280 x 720 source at 0.25
  // makes 320 x 180.
  const UINT w = std::max<UINT>(1, static_cast<UINT>(size.right * scale));
  const UINT h = std::max<UINT>(1, static_cast<UINT>(size.bottom * scale));
  HRESULT hr = layer->CreateTexture(w, h);
  if (SUCCEEDED(hr)) hr = CopyInto(layer, from, size, scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  from->Release();
  if (FAILED(hr)) {
    layer->Release();
    return hr;
  }
  layer->captured = 1;
  layer->pivot[0] = static_cast<float>(w) / 2;
  layer->pivot[1] = static_cast<float>(h) / 2;
  layer->layerScale = static_cast<float>(CurrentView().scale);
  layer->filter = D3DTEXF_POINT;
  const POINT c = ViewCentre();
  PlaceAt(layer, static_cast<float>(c.x), static_cast<float>(c.y));
  // A named source may be the very item being replaced, so it is deleted only now, after its
  // pixels are copied. For a back-buffer capture it is already gone.
  DeleteScenarioItems(itemName.c_str());
  AddItem(MakeItem(kItemLayer, priority, itemName, layer));
  return S_OK;
}

// Refills the layer's existing texture from the back buffer and leaves its size, position and
// place in the list alone. The filter is linear because the layer may be smaller or larger than
// the screen.
HRESULT RecaptureLayer(CLayer* layer) {
  RECT size{};
  IDirect3DSurface9* back = BackBuffer(&size);
  if (!back) return E_FAIL;
  HRESULT hr = CopyInto(layer, back, size, D3DTEXF_LINEAR);
  back->Release();
  return hr;
}

// There is one live capture at a time: a new call replaces the last and starts its time at 0.
// Null, or an interval that is not finite and positive, switches it off.
void SetLiveCapture(const char* name, double interval) {
  if (!name || !std::isfinite(interval) || interval <= 0) {
    g_liveCapture = LiveCapture{};
    return;
  }
  g_liveCapture = LiveCapture{name, interval, 0.0};
}

CSprite* CreateSpriteItem(const char* name, const char* spriteFile) {
  if (!name || !spriteFile) return nullptr;
  auto* sprite = new CSprite();
  if (spriteFile[0] == '#') {
    ScenarioItem* other = FindScenarioItem(spriteFile + 1);
    if (!other || !other->sprite || !other->sprite->data) {
      delete sprite;
      return nullptr;
    }
    // The copy shares the other sprite's data, so it takes a reference of its own. It gets a new
    // serial and drops the transitions and callbacks, which belong to the original: otherwise its
    // callbacks would fire for both.
    sprite->CopyState(*other->sprite);
    sprite->data->AddRef();
    sprite->serial = NextSpriteSerial();
    sprite->transitions.clear();
    sprite->stepCallback = nullptr;
    sprite->endCallback = nullptr;
    sprite->eventCallback = nullptr;
  } else if (!sprite->Load(spriteFile)) {
    LogPrint("scenario sprite \"%.260s\" cannot be shown", spriteFile);
    delete sprite;
    return nullptr;
  }
  const double m = CurrentView().scale;
  sprite->mode = kSpriteModeScreen;
  sprite->flags |= kSpriteVisible;
  sprite->scale[0] = sprite->scale[1] = sprite->scale[2] = static_cast<float>(m);
  sprite->filter = m == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  sprite->offset[2] = 1.0f;
  // Replaced last, so a failed load keeps the old item, and a sprite may be copied onto its own
  // name.
  DeleteScenarioItems(name);
  AddItem(MakeItem(kItemSprite, 110, name, nullptr, sprite));
  return sprite;
}

namespace {

template <class Owner>
void MergeTransitions(Owner* owner, std::vector<ItemTransition>& list, int mode) {
  std::vector<ItemTransition>& own = owner->transitions;
  // Mode 1 puts the new transitions before the owner's, mode 2 after them, and other values
  // replace them. The caller's list is empty afterwards, so it cannot be applied twice.
  if (mode == 1)
    own.insert(own.begin(), list.begin(), list.end());
  else if (mode == 2)
    own.insert(own.end(), list.begin(), list.end());
  else
    own = list;
  list.clear();
}

}  // namespace

void SetLayerTransitions(CLayer* layer, std::vector<ItemTransition>& list, int mode) {
  if (!layer) return;
  // The list must be examined before the merge empties it. Once set here, positionCode stays 1
  // even when later transitions do not move the layer.
  for (const ItemTransition& t : list)
    if (t.kind == kTransPosition || t.kind == kTransOffset) layer->positionCode = 1;
  MergeTransitions(layer, list, mode);
}

void SetSpriteTransitions(CSprite* sprite, std::vector<ItemTransition>& list, int mode) {
  if (sprite) MergeTransitions(sprite, list, mode);
}

// True means the item is finished, and AdvanceScenarioItems then deletes it. An item with neither
// layer nor sprite stays.
bool AdvanceItem(ScenarioItem& item, double step) {
  if (item.layer) return AdvanceLayer(item, step);
  if (item.sprite) return AdvanceSprite(item, step);
  return false;
}

void AdvanceScenarioItems(double step) {
  // In real-time mode the items run on the clock, not on the frame's step.
  static double last = -1.0;
  if (GetSystemFlag(kSystemFlagRealTimeEffects)) {
    const double now = GetElapsedTime();
    // The first call in this mode has no earlier time and uses the frame's step. Later ones use
    // the clock's difference, never below 0. Leaving the mode resets last, so time spent outside
    // it is not made up in one jump.
    step = last >= 0.0 ? std::max(0.0, now - last) : step;
    last = now;
  } else {
    last = -1.0;
  }
  StepCurtain(step);
  SortScenarioItems();
  // Advancing an item may add or delete others, so the loop runs over a copy and checks that each
  // pointer is still listed before using it. Items added meanwhile first move in the next call.
  const std::vector<ScenarioItem*> snapshot = g_items;
  for (ScenarioItem* item : snapshot) {
    if (std::find(g_items.begin(), g_items.end(), item) == g_items.end()) continue;
    if (AdvanceItem(*item, step)) DeleteScenarioItem(item);
  }
  if (g_liveCapture.interval > 0) {
    CLayer* layer = FindLayer(g_liveCapture.name.c_str());
    if (!layer) {
      // A missing layer ends the live capture for good: making a layer of that name later does not
      // restart it.
      g_liveCapture = LiveCapture{};
      return;
    }
    g_liveCapture.elapsed += std::max(0.0, step);
    if (g_liveCapture.elapsed >= g_liveCapture.interval) {
      // Keeps the remainder, so the rhythm does not drift: at an interval of 0.5, 0.4 plus a step
      // of 0.3 recaptures and leaves 0.2. A step spanning several intervals still recaptures once.
      g_liveCapture.elapsed = std::fmod(g_liveCapture.elapsed, g_liveCapture.interval);
      RecaptureLayer(layer);
    }
  }
}
