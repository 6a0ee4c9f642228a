/*
 * Carries out the script's picture commands by creating, changing and deleting scenario items. Two
 * pieces of state link the calls: the last item name, which stands in where some commands get an
 * empty name, and a list of pending transitions. A script queues transitions one by one with
 * effect kinds 1 to 16, then hands them all to an item with kind 0. Positions arrive as fractions
 * of a 1024 by 576 picture and are scaled to the current view here. A separate scan of script text
 * requests pictures before the commands need them.
 */
#include "scenario/snapshots.h"
#include "scenario/picture_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "core/display_helpers.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_effect.h"
#include "graphics/picture_loader.h"
#include "platform/gpu/d3dx_texture.h"
#include "scenario/enter_cursor.h"
#include "scenario/game_state.h"
#include "scenario/literal_arguments.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/script_state.h"
#include "scenario/save/slot_files.h"
#include "scenario/system_flags.h"
#include "script/script_stack.h"
#include "script/script_system.h"
#include "script/script_wait_bound.h"

namespace {

constexpr int kPicturePathKind = 22;
constexpr int kShaderPathKind = 18;
constexpr int kWriteFolderKind = 5;

// Set by most commands that name an item, and read by the effect, transition and patch commands
// when their own name is empty.
std::string g_lastItem;
// Filled by EffectCommand kinds 1 to 16 and emptied by kind 0 or a reset. The transitions belong
// to no item until then.
std::vector<ItemTransition> g_pending;
// Numbers the sprites that scripts leave unnamed. ResetPictureCommands does not set it back.
int g_spriteCounter = 0;

std::string Text(const char* text) { return text ? text : ""; }

// An empty name stands for the last item name.
std::string ItemName(const char* name) { return name && *name ? name : g_lastItem; }

std::string VisualPath(const std::string& file) {
  return GetResourcePath(kPicturePathKind, ("visual\\" + file).c_str());
}

// Finite and in a range a picture's numbers can take.
double Bounded(double v, double limit = 1.0e6) { return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0; }

// Each part keeps its low 8 bits and is not clamped: 256 becomes 0 and -1 becomes 255.
std::uint32_t Argb(int a, int r, int g, int b) {
  return static_cast<std::uint32_t>(a & 255) << 24 | static_cast<std::uint32_t>(r & 255) << 16 |
         static_cast<std::uint32_t>(g & 255) << 8 | static_cast<std::uint32_t>(b & 255);
}

}  // namespace

const std::string& LastItemName() { return g_lastItem; }
std::size_t PendingTransitionCount() { return g_pending.size(); }

void ResetPictureCommands() {
  g_lastItem.clear();
  g_pending.clear();
}

namespace {

void RequestPicture(const std::string& path, bool deferred) {
  if (path.empty()) return;
  PictureRequest request;
  request.path = path;
  request.filter = D3DX_FILTER_NONE;  // as the picture commands load them
  if (deferred)
    GamePictureLoader().Defer(std::move(request));
  else
    GamePictureLoader().Request(std::move(request));
}

}  // namespace

// Searches the script's text without running it, so it also finds calls in branches that may not
// be taken. A call must be written with its bracket directly after the name. Names starting with
// '#' or '*' are passed over, as they do not name a picture file to load.
void PrefetchScriptPictures(const std::string& source, bool deferred) {
  const std::string_view text(source);
  struct Command {
    std::string_view call;
    std::size_t argument;  // which argument names the picture
  };
  // The picture is the first argument of three commands, but the second of "_trans(", where the
  // item comes first.
  static constexpr Command kCommands[] = {{"_layer(", 0}, {"_stand(", 0}, {"_face(", 0}, {"_trans(", 1}};
  for (const Command& command : kCommands) {
    for (std::size_t at = text.find(command.call); at != std::string_view::npos;
         at = text.find(command.call, at + 1)) {
      const std::vector<std::string> arguments = LiteralArguments(text, at + command.call.size());
      // A call with too few arguments read is left for the command itself to deal with when it
      // runs.
      if (arguments.size() <= command.argument) continue;
      const std::string& name = arguments[command.argument];
      if (name.empty() || name[0] == '#' || name[0] == '*') continue;
      if (command.call == "_layer(") {
        RequestPicture(VisualPath(name), deferred);
      } else if (command.call == "_stand(") {
        // The stand's own picture, else its left or right variant by where it stands.
        const std::string file = "stand\\" + name;
        RequestPicture(GetResourcePath(kPicturePathKind, file.c_str()), deferred);
        RequestPicture(GetResourcePath(kPicturePathKind, (file + "l").c_str()), deferred);
        RequestPicture(GetResourcePath(kPicturePathKind, (file + "r").c_str()), deferred);
      } else if (command.call == "_face(") {
        RequestPicture(GetResourcePath(kPicturePathKind, ("face\\" + name).c_str()), deferred);
      } else {
        RequestPicture(GetResourcePath(kPicturePathKind, ("trans\\" + name).c_str()), deferred);
      }
    }
  }
}

// Puts a picture or, without a file name, a plain colour under an item name. An empty item name
// means "BG", and a negative priority becomes 0 for "BG" and 1 for other names.
void LayerCommand(const char* file, const char* name, int a, int r, int g, int b, int priority, double w, double h) {
  const std::string itemName = name && *name ? name : "BG";
  if (priority < 0) priority = itemName == "BG" ? 0 : 1;
  w = Bounded(w, 16384.0);
  h = Bounded(h, 16384.0);
  g_lastItem = itemName;
  const std::string picture = Text(file);
  // A name with '#' goes to CreateLayer as it stands, without a path and at size 1 by 1. Items of
  // the same name are not deleted here first, unlike on the paths below.
  if (!picture.empty() && picture[0] == '#') {
    CreateLayer(picture.c_str(), 1.0, 1.0, kItemLayer, itemName.c_str(), priority);
    return;
  }
  // The old items go before the new picture is looked up, so the name is left without an item when
  // no path is found.
  DeleteScenarioItems(itemName.c_str());
  if (!picture.empty()) {
    MarkGallerySeen(picture.c_str());
    const std::string path = VisualPath(picture);
    if (!path.empty()) CreateLayer(path.c_str(), w < 0 ? 1.0 : w, h < 0 ? 1.0 : h, kItemLayer, itemName.c_str(), priority);
    return;
  }
  // A negative size means the default, which for a colour is the full 1024 by 576, while for a
  // picture it is 1.0.
  CreateColorLayer(itemName.c_str(), Argb(a, r, g, b), priority, w < 0 ? 1024.0 : w, h < 0 ? 576.0 : h);
}

void EffectCommand(int kind, double x, double y, int a, int r, int g, int b, const char* name, double seconds,
                   int curve) {
  // NaN and infinity become 0, and the limit keeps the integer casts below in range: 1.0e6 * 255
  // is 255,000,000, which fits an int.
  x = Bounded(x);
  y = Bounded(y);
  if (kind == 0) {
    const std::string itemName = ItemName(name);
    if (name && *name) g_lastItem = name;
    ScenarioItem* item = FindScenarioItemByPrefix(itemName.c_str());
    // For kind 0, x carries the mode: 2.7 gives 2, and anything below 1 gives 0.
    const int mode = x >= 1 ? static_cast<int>(x) : 0;
    if (item && item->layer)
      SetLayerTransitions(item->layer, g_pending, mode);
    else if (item && item->sprite)
      SetSpriteTransitions(item->sprite, g_pending, mode);
    // Cleared even when no item was found, so that these transitions do not end up on the next
    // item.
    g_pending.clear();
    // A step of no time lets the new transitions act at once. If it reports the item as finished,
    // the item is deleted and must not be used afterwards.
    if (item && AdvanceItem(*item, 0.0)) DeleteScenarioItem(item);
    return;
  }
  if (kind < 1 || kind > 16) {
    LogPrint("_effect: kind %d is not a transition", kind);
    return;
  }
  const double m = CurrentView().scale;
  const RECT v = CurrentView().rect;
  // With effects switched off each transition still happens, but in no time. A duration of 1000 is
  // also read as 0, as is a curve of 1000.
  double duration = g_Settings.AdvEffectEnable ? Bounded(seconds, 86400.0) : 0.0;
  if (seconds == 1000) duration = 0;
  if (curve == 1000) curve = 0;
  float fx = 0, fy = 0;
  std::uint32_t value = 0;
  switch (kind) {
    case kTransPivot:
    case kTransOffset:
      // A distance, so it is scaled but not shifted: x = 0.5 at scale 1.5 gives 768 pixels.
      fx = static_cast<float>(x * 1024 * m), fy = static_cast<float>(y * 576 * m);
      break;
    case kTransPosition:
      // A place on the screen, so the view's corner is added after scaling.
      fx = static_cast<float>(x * 1024 * m + v.left), fy = static_cast<float>(y * 576 * m + v.top);
      break;
    case kTransAlpha:
      // An x of 0.5 gives 127; values outside 0 to 1 are clamped.
      value = static_cast<std::uint32_t>(std::clamp(static_cast<int>(x * 255), 0, 255));
      break;
    case kTransScale:
    case kTransScroll:
      fx = static_cast<float>(x), fy = static_cast<float>(y);
      break;
    case kTransRotation:
      // x counts full turns: 0.25 is 90 degrees.
      fx = static_cast<float>(x * 360);
      break;
    case kTransQuake:
      fx = static_cast<float>(x * m), fy = static_cast<float>(y * m);
      break;
    case kTransBlend:
    case kTransAnimation:
    case kTransPriority:
      value = static_cast<std::uint32_t>(static_cast<int>(x));
      break;
    case kTransSound:
      // The volume is scaled by the player's effect level: 80 at level 50 gives 40.
      value = static_cast<std::uint32_t>(static_cast<int>(static_cast<long long>(x) * g_SoundEffectLevel / 100));
      break;
    case kTransColour:
      value = Argb(a, r, g, b);
      break;
    default:
      break;
  }
  // For these two kinds the name belongs to the transition itself; for the others it is dropped,
  // as the item is named with kind 0.
  const bool named = kind == kTransAnimation || kind == kTransSound;
  g_pending.push_back(MakeTransition(kind, fx, fy, value, duration, curve, named ? name : nullptr));
}

// Sets up how an existing item changes over: with a rule picture as a wipe, otherwise without
// effect and mask. Nothing happens when the item is not found.
void TransCommand(const char* itemName, const char* rule, double seconds) {
  ScenarioItem* item = FindScenarioItemByPrefix(ItemName(itemName).c_str());
  if (!item) return;
  const bool wipe = rule && *rule;
  if (!std::isfinite(seconds)) seconds = 0;
  // A wipe needs a rule, a time above zero and pixel shader 2. If one is lacking, the branch below
  // gives back an effect the item still holds.
  if (wipe && seconds > 0 && IsPixelShader2Available()) {
    if (!item->effect) {
      const std::string path = GetResourcePath(kShaderPathKind, "transition");
      D3DEffect* effect = D3D_FindEffect(path.c_str());
      // The item owns one reference. An effect found already loaded needs its count raised, or the
      // later Release would take away a reference held by another item.
      if (effect)
        ++effect->refCount;
      else if (FAILED(D3D_LoadEffect(&effect, path.c_str())))
        effect = nullptr;
      item->effect = effect;
    }
    item->technique = "universal";
  } else if (item->effect) {
    item->effect->Release();
    item->effect = nullptr;
  }
  // The item owns its mask, so the old one is released before a new rule is loaded, and a failed
  // load leaves it with none.
  if (item->mask) item->mask->Release();
  item->mask = nullptr;
  if (wipe) {
    const std::string path = GetResourcePath(kPicturePathKind, (std::string("trans\\") + rule).c_str());
    D3DTexture* mask = nullptr;
    if (!path.empty() &&
        SUCCEEDED(D3D_LoadTexture(path.c_str(), &mask, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0)))
      item->mask = mask;
    else
      LogPrint("_trans: rule picture \"%.260s\" cannot be loaded", rule);
    if (item->layer && item->mask) item->layer->maskFit = 1;
  }
  // Negative times become 0 and long ones stop at 3600 seconds. NaN was turned into 0 above, since
  // clamping would not deal with it reliably.
  item->transitionTime = std::min(std::max(0.0, seconds), 3600.0);
}

void StandCommand(const char* name, int position, double seconds, int curve) {
  // A negative time asks for the default of 0.3 seconds. Skipping or replaying then overrides any
  // time with 0.
  double time = g_Settings.AdvEffectEnable ? (seconds < 0 ? 0.3 : Bounded(seconds, 3600.0)) : 0.0;
  if (Scenario().skipNow || IsReplayActive()) time = 0;
  if (curve == 1000) curve = 0;
  // No name together with position 1 clears all stands at once.
  if ((!name || !*name) && position == 1) {
    FadeScreen(time);
    // Collected first, because deleting items while walking the item list would change the list
    // under the loop.
    std::vector<ScenarioItem*> stands;
    for (ScenarioItem* item : ScenarioItems())
      if (item->kind == kItemStand) stands.push_back(item);
    for (ScenarioItem* item : stands) DeleteScenarioItem(item);
    return;
  }
  ShowStand(name, position, time, -1, curve);
  if (name && *name) g_lastItem = name;
}

void FaceCommand(const char* name) { ShowFace(name); }

void CaptureCommand(const char* name, const char* source, int priority, double scale, double interval) {
  const std::string itemName = name && *name ? name : "BG";
  // The items are drawn anew just before the capture, so it shows their present state and not that
  // of the last frame.
  D3D_SetRenderTarget(nullptr);
  DrawScenarioItems(1.0);
  // A negative priority becomes 1 even for "BG", where LayerCommand would use 0.
  CaptureToLayer(itemName.c_str(), source, scale, priority < 0 ? 1 : priority);
  g_lastItem = itemName;
  // A positive, finite interval keeps the capture live; otherwise it stays a single still.
  if (std::isfinite(interval) && interval > 0) SetLiveCapture(itemName.c_str(), interval);
}

void ClearCommand(const char* name) {
  // Asked for before the items are deleted, while the scene is still whole.
  RequestSaveSnapshot(false);
  if (!name || !*name) {
    // Without a name all items go and the background turns opaque black; with one, the background
    // colour stays.
    SetScenarioBackgroundColour(0xFF000000u);
    DeleteScenarioItems(nullptr);
    return;
  }
  DeleteScenarioItems(name);
}

void PriorityCommand(const char* name, int priority) {
  if (!name) return;
  ScenarioItem* item = FindScenarioItemByPrefix(name);
  if (!item) return;
  // A negative priority leaves the item's own unchanged, so the call then just makes it the last
  // item.
  if (priority >= 0) item->priority = priority;
  g_lastItem = name;
}

void SpriteCommand(const char* file, const char* name, double x, double y, const char* animation, bool loop) {
  std::string upper = Text(file);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string itemName = Text(name);
  if (itemName.empty()) {
    char buffer[16];
    // Gives names from "sp0000" to "sp9999" and then starts over: the counter value 10000 yields
    // "sp0000" again.
    std::snprintf(buffer, sizeof buffer, "sp%04d", g_spriteCounter++ % 10000);
    itemName = buffer;
  }
  g_lastItem = itemName;
  CSprite* sprite = CreateSpriteItem(itemName.c_str(), upper.c_str());
  if (!sprite) return;
  const double m = CurrentView().scale;
  const RECT v = CurrentView().rect;
  // Offset and base start at the same point, computed as for a position transition: x = 0.5 at
  // scale 1.5 is 768 pixels right of the view's left edge.
  sprite->offset[0] = sprite->base[0] = static_cast<float>(Bounded(x) * 1024 * m + v.left);
  sprite->offset[1] = sprite->base[1] = static_cast<float>(Bounded(y) * 576 * m + v.top);
  // The sprite stays visible: the animation's flags replace all of the sprite's.
  if (animation && *animation) sprite->SetAnimation(animation, (loop ? 24u : 8u) | kSpriteVisible, 0.0);
}

void RenameCommand(const char* oldName, const char* newName) {
  if (!oldName || !newName) return;
  ScenarioItem* item = FindScenarioItemByPrefix(oldName);
  if (item) {
    item->name = newName;
    // The layer carries a name of its own, and PatchCommand looks layers up by name, so both have
    // to change together.
    if (item->layer) item->layer->SetName(newName);
  }
  // The new name becomes the last item name even when no item had the old one.
  g_lastItem = newName;
}

// Draws a difference picture into the texture of an existing layer, at x and y. The picture is
// marked as seen first, so it counts for the gallery even when one of the tests below ends the
// call.
void PatchCommand(const char* file, const char* layerName, int x, int y) {
  if (!file || !*file) return;
  MarkGallerySeen(file);
  CLayer* layer = FindLayer(ItemName(layerName).c_str());
  if (g_Settings.LimitDifferenceCG && (x >= 512 || y >= 512)) return;
  if (!layer || !layer->texture) return;
  // The marker file exists just while the picture is being drawn in. If the process ends in
  // between, the file stays on disk.
  const std::string marker = GetResourcePath(kWriteFolderKind, "LimitDifferenceCGCheck.dat");
  const std::uint32_t one = 1;
  if (!marker.empty()) SaveFileSafely(marker.c_str(), &one, sizeof one);
  const std::string path = VisualPath(file);
  if (!path.empty() && FAILED(layer->texture->LoadAt(path.c_str(), x, y)))
    LogPrint("_patch: \"%.260s\" cannot be drawn into the layer", file);
  std::this_thread::yield();
  if (!marker.empty()) save::DeleteFileRetry(marker.c_str());
}

void CurtainCommand(bool show, double seconds) {
  const RECT v = CurrentView().rect;
  // A curtain needs a margin beside or above the picture. Without one, the curtain and its time
  // stay as they are, but the cursor and skip handling below still apply.
  if (v.left > 0 || v.top > 0) {
    const double time = seconds < 0 ? 0.5 : ScriptWaitSeconds("_curtain", seconds);
    SetCurtain(show, time);
    Scenario().curtainTime = time;
  }
  SetEnterCursorVisible(false);
  // Unless the setting forbids it, a curtain ends skipping. The two variables and the two system
  // flags are cleared together so that they agree.
  if (!g_Settings.MsgSkipLowCancel) {
    SkipModeFlag = 0;
    Scenario().skipNow = 0;
    SetSystemFlagValue(kSystemFlagSkipMode, false);
    SetSystemFlagValue(kSystemFlagSkipping, false);
  }
}

// Marks a gallery entry as seen. Without a name it takes the file name of the innermost script
// frame, so a script can mark itself; with no script running it does nothing.
void SetMemoryCommand(const char* name) {
  std::string entry = Text(name);
  if (entry.empty()) {
    ScriptStack* stack = GetScriptStack();
    if (!stack || stack->frames.empty()) return;
    entry = stack->frames.back().file_name;
  }
  if (!entry.empty()) MarkGallerySeen(entry.c_str());
}
