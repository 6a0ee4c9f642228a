// The scenario's pictures: named layers (backgrounds, stands, flat colours, captured
// screens) and named sprites, kept in one list ordered by priority, each with its own list
// of timed transitions (fades, moves, scales, quakes …) advanced every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/d3d_plane.h"
#include "graphics/sprite/sprite.h"
#include "scenario/interpolated_value.h"

class D3DEffect;

// Transition kinds of layers and sprites.
enum ItemTransitionKind : int {
  kTransPivot = 1,
  kTransPosition = 2,
  kTransOffset = 3,
  kTransAlpha = 4,
  kTransScale = 5,
  kTransRotation = 6,
  kTransNothing = 7,
  kTransQuake = 8,
  kTransBlend = 9,
  kTransEnd = 10,
  kTransAnimation = 11,
  kTransRepeat = 12,
  kTransPriority = 13,
  kTransScroll = 14,
  kTransSound = 15,
  kTransColour = 16,
};

// One timed change of an item. The clock's flags say whether it runs (bit 0) and whether
// the transitions after it wait for it (bit 1, given by a positive duration); its name
// carries the sound or animation name.
struct ItemTransition {
  int kind = 0;
  float x = 0, y = 0;       // float targets (pivot, position, offset, scale, rotation, quake, scroll)
  std::uint32_t value = 0;  // integer targets (alpha, blend, loop, priority, volume, colour)
  InterpolatedValue clock;
  bool begun = false;       // the start values below were taken
  float start[2] = {0, 0};
  std::uint32_t startValue = 0;
};

// Makes a transition: a negative duration runs alongside the ones after it.
ItemTransition MakeTransition(int kind, float x, float y, std::uint32_t value, double seconds, int curve = 0,
                              const char* name = nullptr);

class CLayer : public D3DPlane {
 public:
  ~CLayer() override = default;
  int captured = 0;
  std::vector<ItemTransition> transitions;
  float pictureScale[2] = {1.0f, 1.0f};
  float quake[2] = {0, 0};
  float base[2] = {0, 0};
  double quakeClock = 0;
  float scroll[2] = {0, 0};
  int maskFit = 0;       // 1 the mask's coordinates are fitted before the next draw, -1 fitted, 0 no mask
  int positionCode = 0;  // the stand position; 1 once a move was given
  float layerScale = 1.0f;
};

class CSprite : public ISprite {
 public:
  ~CSprite() override = default;
  std::string note;
  std::vector<ItemTransition> transitions;
  float base[2] = {0, 0};
  float quake[2] = {0, 0};
  double quakeClock = 0;
};

constexpr int kItemLayer = 0;
constexpr int kItemStand = 1;
constexpr int kItemSprite = 2;

struct ScenarioItem {
  int kind = kItemLayer;
  int priority = 0;
  std::string name;
  CLayer* layer = nullptr;    // one reference held
  CSprite* sprite = nullptr;  // owned
  D3DEffect* effect = nullptr;
  D3DTexture* mask = nullptr;  // the rule picture of a wipe
  std::string technique;        // of the effect
  double transitionTime = 0;   // the wipe's soft edge ("Smooth")
  // Drops the layer's reference, deletes the sprite, drops the effect and the mask.
  void ReleaseObjects();
};

// The list in drawing order (after the last sort). Pointers stay valid until the item is
// deleted.
const std::vector<ScenarioItem*>& ScenarioItems();
// Sorts by ascending priority; of two layers of one priority the one further right first.
void SortScenarioItems();
// Case-insensitive; null when none.
ScenarioItem* FindScenarioItem(const char* name);
ScenarioItem* FindScenarioItemByPrefix(const char* prefix);
// The first layer (or sprite) item of exactly that name, case-insensitive; null when none.
CLayer* FindScenarioLayer(const char* name);
CSprite* FindScenarioSprite(const char* name);
// Null or "": every item; "*name": all but the item called name; else the item of that name.
void DeleteScenarioItems(const char* name = nullptr);
// Whether a layer item (sprite false) or a sprite item of that name exists.
bool ScenarioItemExists(const char* name, bool sprite);
void DeleteScenarioItem(ScenarioItem* item);

// A flat quad of the colour, width × height (times the view scale) at the view's top-left.
HRESULT CreateColorLayer(const char* name, std::uint32_t colour, int priority, double width, double height);
// A picture layer: "#other" shares another layer's texture and copies its placement; else
// the picture (path already resolved) centred on the view. Kind 1 layers are not scaled by
// the view scale. Negative on failure (no item); E_FAIL for an unknown "#" name.
HRESULT CreateLayer(const char* picture, double scaleX, double scaleY, int kind, const char* name, int priority,
                    CLayer** out = nullptr);
// The back buffer (or the named layer's texture) scaled into a new layer centred on the view.
// 1 for an unknown source layer.
HRESULT CaptureToLayer(const char* name, const char* source, double scale, int priority);
HRESULT RecaptureLayer(CLayer* layer);
// Every `interval` seconds the layer of that name is captured again (interval <= 0: off).
void SetLiveCapture(const char* name, double interval);
// "#other" clones another sprite item's sprite; null on failure.
CSprite* CreateSpriteItem(const char* name, const char* spriteFile);
// Mode 0 replaces, 1 puts the list in front, 2 after; the list is emptied.
void SetLayerTransitions(CLayer* layer, std::vector<ItemTransition>& list, int mode);
void SetSpriteTransitions(CSprite* sprite, std::vector<ItemTransition>& list, int mode);

// One advance of an item's transitions; true when the item is to be deleted.
bool AdvanceLayer(ScenarioItem& item, double step);
bool AdvanceSprite(ScenarioItem& item, double step);
bool AdvanceItem(ScenarioItem& item, double step);
// One axis of a quake: a random offset of whole hundredths below |amplitude| with a random
// sign; 0 below a hundredth.
float QuakeOffset(float amplitude);
// The frame's advance of every item, then the live capture.
void AdvanceScenarioItems(double step);
// The scenario's picture: the process below, then the items (each at alpha × its own),
// then the black bands over the view's margins.
void DrawScenarioItems(double alpha = 1.0);
// The picture of now becomes the "FADE" layer, which dissolves over |time| (blocking the
// scenario's transitions when time is positive) and then removes itself.
void FadeScreen(double time);

// The stand table: position code → place in the view (fractions), scale and priority.
struct StandPlace {
  float x, y, scale;
  int priority;
};
// False for codes without an entry (0, 1 and outside 2–10).
bool GetStandPlace(int code, StandPlace* out);
// Shows, moves, replaces or clears a stand; null when nothing is shown.
CLayer* ShowStand(const char* name, int code, double fadeTime, int priority = -1, int curve = 0);
// The stand picture's file: "stand\name", else with "r" (right half) or "l" appended.
std::string StandPicturePath(const char* name, float x);
// The current message window's face ("*" or null: none).
void ShowFace(const char* name);
// The curtains over the view's margins: shown or not, fading over `seconds`.
void SetCurtain(bool shown, double seconds);
// Moves the curtains toward shown or open (from the items' advance).
void StepCurtain(double step);
// The layers of the scenario that give a test its numbers.
CLayer* FindLayer(const char* name);
