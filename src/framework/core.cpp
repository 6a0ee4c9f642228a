/*
 * Runs the battle process frame by frame. Update works out the frame's time and context flags,
 * then either starts a queued script call, which skips the rest of the frame's work, or advances
 * the members and settles the cursor. Draw and capture_screen share render_frame, which clears,
 * draws the renderables, blackens the bars outside the view and puts the overlay on top. The
 * context record carries time and flags to the members, and core_environment holds hooks that are
 * tested before use.
 */
#include "framework/core.h"

#include <algorithm>
#include <lua.hpp>

#include "core/audio/sound_cache.h"
#include "core/cursor.h"
#include "core/files/resource_path.h"
#include "core/input/di_application.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "core/view.h"
#include "core/window_host.h"
#include "framework/core_clock.h"
#include "framework/renderer/renderables.h"
#include "graphics/d3d_application.h"
#include "menu2/grid_menu.h"
#include "menu2/widgets.h"
#include "platform/input/key_codes.h"
#include "script/script_system.h"

namespace velmora {

// The value -3 means that no result is recorded: set_result writes only while the process still
// holds it, and the destructor copies the process's result here.
std::int32_t g_lastBattleResult = -3;

namespace {

constexpr int kScriptKind = 12;

bool fast_forward_held() {
  if (!g_diApp) return false;
  // The high bit of a DirectInput key or button byte means pressed. The Control keys count even
  // with a grid menu open; the pad button does not.
  if ((g_diApp->keys[DIK_LCONTROL] & 0x80) || (g_diApp->keys[DIK_RCONTROL] & 0x80)) return true;
  if (!g_Settings.PadEnable || !(g_diApp->padState.js.rgbButtons[2] & 0x80)) return false;
  auto& grid_menu_open = core_environment().grid_menu_open;
  return !(grid_menu_open && grid_menu_open());
}

bool system_menu_or_message_box_open() {
  return FindProcess("SystemMenu") != nullptr || GetWindowHost().IsMessageBoxOpen();
}

// Keeps the process alive for the call; the last release deletes it.
class keep_alive_t {
 public:
  explicit keep_alive_t(CProcess* p) : p_(p) { p_->AddRef(); }
  ~keep_alive_t() { p_->Release(); }
  keep_alive_t(const keep_alive_t&) = delete;
  keep_alive_t& operator=(const keep_alive_t&) = delete;

 private:
  CProcess* p_;
};

// The bars of the back buffer outside the view. The list is kept while the back buffer and
// the view stay as they are; a display-mode change builds it anew, so no bar is left over
// from the old size (it would blacken part of the picture) and no new margin goes uncleared.
const std::vector<D3DRECT>& letterbox_bars(LONG w, LONG h, const RECT& v) {
  // The size of -1 matches no back buffer, so the first call builds the list. The returned
  // reference is to this static list, whose contents change when the sizes do.
  static struct {
    LONG w = -1, h = -1;
    RECT view{};
    std::vector<D3DRECT> bars;
  } kept;
  if (kept.w == w && kept.h == h && kept.view.left == v.left && kept.view.top == v.top &&
      kept.view.right == v.right && kept.view.bottom == v.bottom)
    return kept.bars;
  kept.w = w;
  kept.h = h;
  kept.view = v;
  kept.bars.clear();
  // For a 1280 x 960 buffer and a view from (0, 120) to (1280, 840) the side tests fail and two
  // bars result: rows 0 to 120 and rows 840 to 960.
  if (v.left > 0) kept.bars.push_back({0, 0, v.left, h});
  if (v.top > 0) kept.bars.push_back({0, 0, w, v.top});
  if (v.right < w) kept.bars.push_back({v.right, 0, w, h});
  if (v.bottom < h) kept.bars.push_back({0, v.bottom, w, h});
  return kept.bars;
}

}  // namespace

core_environment_t& core_environment() {
  // Built on the first call and returned by reference, so a hook assigned later is seen by all
  // callers. Two hooks start out empty.
  static core_environment_t environment{
      [] {
        // The walk holds the toolkit's group lock.
        return menu2::GetWidgets().Walk(true, [](menu2::CWidget* w) { return dynamic_cast<menu2::CMenu2*>(w) != nullptr; });
      },
      nullptr, nullptr};
  return environment;
}

mouse_snapshot_t read_mouse() {
  POINT p = GetCursorPlatform().PointerPosition();
  mouse_snapshot_t m;
  m.x = static_cast<float>(p.x) + 0.5f;
  m.y = static_cast<float>(p.y) + 0.5f;
  const RECT& r = CurrentView().rect;
  // The right and bottom edges are outside: with a right edge of 1280, pixel 1279 is the last one
  // inside.
  m.inside = p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom;
  return m;
}

script_call_queue_t::script_call_queue_t(core_t* core) : core_(core) {
  ScriptStack* stack = GetScriptStack();
  state_ = stack ? stack->lua.State() : nullptr;
  // The default script is fixed when the queue is built; a later change of the current script does
  // not affect calls queued without a script name.
  if (const char* name = GetCurrentScriptName(); name && *name)
    default_script_ = GetResourcePath(kScriptKind, name);
}

script_call_queue_t::~script_call_queue_t() {
  // Only a state that is still the host's is collected (the host may have closed it).
  ScriptStack* stack = GetScriptStack();
  if (state_ && stack && stack->lua.State() == state_) lua_gc(state_, LUA_GCCOLLECT, 0);
}

bool script_call_queue_t::run_pending() {
  if (queue_.empty()) return false;
  // Calls are held, not dropped, while the clock stands still or another process is on top.
  if (!(core_->context.flags & advancer::advance_context_t::kClockRuns)) return false;
  if (ProcessCount() == 0 || FindProcess(nullptr) != core_) return false;
  while (!queue_.empty()) {
    // The call is copied and removed before its callback runs, so the callback may queue further
    // calls.
    script_call_t call = queue_.front();
    queue_.pop_front();
    if (call.callback) call.callback();
    std::string script = call.script.empty() ? std::string(default_script_.c_str())
                                             : std::string(GetResourcePath(kScriptKind, call.script.c_str()));
    auto& starter = core_environment().call_script;
    // The first call that starts a script ends the loop, and the rest wait for a later run. A call
    // that starts nothing is dropped and the next one is tried.
    if (starter && starter(script.c_str(), call.label.c_str())) return true;
  }
  return false;
}

core_t::core_t(renderer::renderables_t* renderables) : CProcess("battle"), renderables(renderables) {
  SendProcessToBottom(this);
  // The process starts inactive and hidden at the bottom of the stack, so its clock does not run
  // until it is made active.
  active = false;
  visible = false;
}

core_t::~core_t() {
  dying = 1;
  {
    // The inner block gives the cache lock back before the rest of the teardown.
    std::lock_guard<std::recursive_mutex> lock(sound::cache_lock());
    sound::clear_cache();
  }
  g_lastBattleResult = result;
  cursor_requests.clear();
  mouse_snapshot_holder.reset();
  mouse_snapshot.reset();
  // The members then go in reverse order of declaration: advancables, owned objects (the
  // list clears from the back), the script-call queue with its garbage collection, the
  // overlay and the name copy; the process leaves the stack last.
}

void core_t::set_result(std::int32_t value) {
  // The first recorded result stands; later calls change nothing.
  if (result != -3) return;
  result = value;
  state_word |= kResultRecorded;
}

void core_t::update_context_flags() {
  context_inputs_t in;
  in.process_active = active;
  in.pause_inactive = g_Settings.PauseInactive != 0;
  in.main_window_active = IsMainWindowActive();
  in.system_menu_open = system_menu_or_message_box_open();
  in.on_top = ProcessCount() != 0 && FindProcess(nullptr) == this;
  // The mask 0x1C is 4 + 8 + 16, the clock and the two input bits. These are computed anew, while
  // the updating and rendering bits keep their values.
  context.flags = static_cast<std::uint8_t>((context.flags & ~0x1C) | context_flag_bits(in));
}

bool core_t::Update(double elapsed) {
  keep_alive_t alive(this);
  pre_update();
  bool first = first_frame != 0;
  context.elapsed = frame_step(elapsed, time_scale, fast_forward_held(), first);
  first_frame = first ? 1 : 0;
  // The old bit is put back at the end instead of being cleared, so a nested Update does not end
  // the outer one's updating state.
  const std::uint8_t saved_updating = context.flags & advancer::advance_context_t::kUpdating;
  context.flags |= advancer::advance_context_t::kUpdating;
  // This has to come before run_pending, which reads the clock bit.
  update_context_flags();
  if (!script_calls.run_pending()) {
    pre_advance(context);
    advancables.advance(context);
    if (context.flags & advancer::advance_context_t::kOverlayInput) debug_.input();
    // A second run lets calls queued during the advance start in the same frame.
    script_calls.run_pending();
    // The flags date from before the advance, so the top of the stack is checked again: a member
    // or script may have put another process there.
    if ((context.flags & advancer::advance_context_t::kOwnsInput) && FindProcess(nullptr) == this)
      update_mouse_and_cursor();
  }
  context.flags = static_cast<std::uint8_t>((context.flags & ~advancer::advance_context_t::kUpdating) | saved_updating);
  return true;
}

void core_t::update_mouse_and_cursor() {
  // Once set, the moved state lasts until the last holder lets go of the snapshot. Movement that
  // ends outside the view does not set it.
  if (mouse_moved) {
    if (mouse_snapshot.expired()) mouse_moved = 0;
  } else if (auto snapshot = mouse_snapshot.lock()) {
    mouse_snapshot_t now = read_mouse();
    if (now.inside && (now.x != snapshot->x || now.y != snapshot->y)) mouse_moved = 1;
  }
  int kind = -1;
  // The newest live request wins. Expired ones are removed only when they reach the back of the
  // list.
  while (!cursor_requests.empty() && kind < 0) {
    if (auto request = cursor_requests.back().lock()) {
      kind = *request;
    } else {
      cursor_requests.pop_back();
    }
  }
  // Without a request the kind is 1 after a mouse movement and 0 before it.
  if (kind < 0) kind = mouse_moved ? 1 : 0;
  last_cursor_kind_ = kind;
  SetCursorKind(kind);
}

std::shared_ptr<CSRTYPE> core_t::push_cursor(CSRTYPE kind) {
  auto request = std::make_shared<CSRTYPE>(kind);
  // The list keeps no ownership: the request lasts as long as the caller holds the returned
  // pointer, and a kind written through it takes effect at the next cursor update.
  cursor_requests.push_back(request);
  return request;
}

std::shared_ptr<mouse_snapshot_t> core_t::take_mouse_snapshot() {
  mouse_moved = 0;
  // A live snapshot is moved to the present position in place, so its holders share the new
  // starting point.
  if (auto snapshot = mouse_snapshot.lock()) {
    mouse_snapshot_t now = read_mouse();
    snapshot->x = now.x;
    snapshot->y = now.y;
    return snapshot;
  }
  auto snapshot = std::make_shared<mouse_snapshot_t>(read_mouse());
  mouse_snapshot = snapshot;
  return snapshot;
}

// The core holds this snapshot itself, so movement is noticed even when nobody else keeps one.
void core_t::reset_mouse_moved() { mouse_snapshot_holder = take_mouse_snapshot(); }

void core_t::render_frame() {
  state_word |= kFrameDrawn;
  const std::uint8_t saved_rendering = context.flags & advancer::advance_context_t::kRendering;
  context.flags |= advancer::advance_context_t::kRendering;
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (device) {
    // A scene that fills the viewport clears it itself (colour and depth) before drawing into
    // it, and the margins around the view are cleared after the frame (the letterbox bars):
    // nothing to clear here then.
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    D3DVIEWPORT9 port{};
    if (renderables && renderables->scene_fills_viewport() && SUCCEEDED(device->GetViewport(&port))) {
      const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
      const RECT& v = CurrentView().rect;
      const LONG l = static_cast<LONG>(port.X), t = static_cast<LONG>(port.Y);
      const LONG r = l + static_cast<LONG>(port.Width), b = t + static_cast<LONG>(port.Height);
      const bool whole = l <= 0 && t <= 0 && r >= static_cast<LONG>(pp.BackBufferWidth) &&
                         b >= static_cast<LONG>(pp.BackBufferHeight);
      // The viewport may also match the view clipped to the back buffer. With a 1280 x 960 buffer
      // and a view from (0, 120) to (1280, 840), a port at (0, 120) sized 1280 x 720 ends at
      // (1280, 840) and needs no clear here.
      const bool view = l == std::max<LONG>(0, v.left) && t == std::max<LONG>(0, v.top) &&
                        r >= std::min<LONG>(v.right, static_cast<LONG>(pp.BackBufferWidth)) &&
                        b >= std::min<LONG>(v.bottom, static_cast<LONG>(pp.BackBufferHeight));
      if (whole || view) flags = 0;
    }
    if (flags) device->Clear(0, nullptr, flags, 0xFF000000u, 1.0f, 0);
  }
  if (renderables) renderables->draw();
  if (device) {
    const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
    const std::vector<D3DRECT>& bars =
        letterbox_bars(static_cast<LONG>(pp.BackBufferWidth), static_cast<LONG>(pp.BackBufferHeight), CurrentView().rect);
    // Direct3D takes a zero count with a null list as the whole viewport, so an empty list must
    // not get there. The bars get depth 0, the near end, unlike the 1 used above.
    if (!bars.empty())
      device->Clear(static_cast<DWORD>(bars.size()), bars.data(), D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u,
                    0.0f, 0);
  }
  // Drawn after the bars, so that clearing them cannot wipe the overlay.
  if (debug_.on()) debug_.draw();
  context.flags = static_cast<std::uint8_t>((context.flags & ~advancer::advance_context_t::kRendering) | saved_rendering);
}

int core_t::Draw() {
  keep_alive_t alive(this);
  render_frame();
  return 1;
}

bool core_t::capture_screen(const char* name, float scale, int extra, const std::function<void()>& drawn) {
  render_frame();
  // Runs on the finished frame before the capture, so what it draws is in the picture; it runs
  // even when no capture hook is set.
  if (drawn) drawn();
  auto& capture = core_environment().capture_to_layer;
  if (!capture) return false;
  const char* layer = (name && *name) ? name : name_copy.c_str();
  return capture(layer, nullptr, scale, extra) >= 0;
}

}  // namespace velmora
