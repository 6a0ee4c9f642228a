// Drawing the states a run is about to meet ahead of time. The device notes every state it
// draws with in the journal of draw states (draw_state_journal.h); at a Present whose frame
// left room, it takes the next states of earlier runs that this run has not met yet and draws
// one triangle of no area under each, into a small target of the same formats, with small
// textures of the same kinds: the software rasteriser builds its code for the state then,
// and the scene's first frame finds it built. The states are drawn with the programs the
// game will draw with: the fixed-function program of the state (kept in the device's table
// of them), or the effect's own pass (the effect is kept as a spare for its text, which the
// scene's effect then takes). The device's state is put back afterwards, and draws made
// ahead count in no frame's draws.
//
// Only the game's device keeps a journal (KeepDrawStateJournal before it is made); other
// devices (tests, tools) draw exactly what they are asked to.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu/d3d9_types.h"
#include "platform/gpu/draw_ahead_process.h"
#include "platform/gpu/draw_state_journal.h"

class IDirect3DDevice9;
class IDirect3DTexture9;
class IDirect3DSurface9;
struct GpuDeviceState;

namespace platform::gpu {

struct VertexLayout;

// Devices made from now on keep the journal (or not).
void KeepDrawStateJournal(bool keep);
// The bytes of a journal made with the game (see draw_state_journal.h), read by devices made
// from now on when the player's own is missing or unusable; empty: none.
void SetDrawStateSeed(std::vector<char> bytes);
// A process drawing ahead for the game (draw_ahead_process.h): devices made from now on draw
// every state of its share (the states at positions share, share + shares, …) of the journal
// whose bytes are given, in its order and as fast as they can, and keep no journal of their own.
void SetDrawEveryStateAhead(std::vector<char> journal, int share = 0, int shares = 1);

// The lines of a device's start about its journal (one that was ignored or removed, the
// states processes draw ahead) are held, so that the log's block of the device's start holds
// the device's own lines alone; this writes them, once that block is written. A device that
// ends writes what is still held.
void WriteDrawStateStartLines();

// The clock a frame's time as shown is read from (seconds; null: the monotonic clock). Tests
// give their own, as a busy machine's wall times would decide what they check.
void SetDrawAheadWallClock(double (*clock)());

// The effect pass a program belongs to: the effect's text (EffectTextId), the technique's
// number in the effect and the pass's.
struct EffectPassId {
  unsigned program = 0;
  std::uint64_t text = 0;
  std::uint32_t technique = 0, pass = 0;
};

// The words of a draw state (see the .cpp); empty for a state that cannot be drawn again
// (vertices from more than one stream, a program that is no effect's pass). `slots` and
// `worlds`: those of the fixed-function program a batch of several pictures or world
// transforms draws under (0: the program of one).
DrawStateWords DrawStateOf(const GpuDeviceState& s, const VertexLayout& layout, UINT stride,
                           const EffectPassId& pass, int slots = 0, int worlds = 0);

class DrawStateWarmer {
 public:
  // Reads the journal when devices keep one (the device's context is current).
  void Start();
  // Writes the journal and lets go of what drawing ahead made (before the device ends).
  void Stop();
  // Lets go of the targets and textures drawing ahead made (a reset, which no default-pool
  // resource may outlive, and the device's end); made again when next needed.
  void LetGo();
  bool On() const { return on_; }
  // Every state of the journal was drawn ahead (or none is left that can be).
  bool AllDrawnAhead() const { return journal_.Ahead(journal_.LoadedCount()).empty(); }

  // The draw being sent to GL is under `s` (render thread); a batch's, under the program
  // with `slots` and `worlds`.
  void NoteDraw(const GpuDeviceState& s, const VertexLayout& layout, UINT stride, int slots = 0, int worlds = 0) {
    if (on_ && !warming_) Note(s, layout, stride, slots, worlds);
  }
  // The effect pass drawn with from now on (an effect's BeginPass), and its end.
  void SetEffectPass(const EffectPassId& pass, const std::string& text);
  void EndEffectPass() { pass_ = {}; }

  // At a Present, before the frame is shown: draws states ahead when the frame's own work
  // on this thread took less than kRoomyFrame and the last frame as shown (from the end of
  // one Present to the next's, the fill on the rasteriser's threads included) left room for
  // kWarmBudget within kShownFrame, for up to kWarmBudget (at least one state, or the making
  // of one effect), or for one state after kStarvedFrames frames without room. True when it
  // drew or made anything (the driver's working memory for it is free in the heap).
  bool WarmAhead(IDirect3DDevice9* device);
  // The frame ends (after its Present).
  void EndFrame();
  // At a Present: this frame's own work on this thread was quick and the last frame as shown
  // left room (the test WarmAhead makes before drawing ahead).
  bool FrameLeftRoom() const;

  // Frames a warmed effect is kept for the scene that will make it.
  static constexpr std::uint64_t kEffectFrames = 900;
  static constexpr double kRoomyFrame = 0.016, kWarmBudget = 0.004, kShownFrame = 1.0 / 60;
  // Frames without room (their own work quick, their fill or the machine slow) after which one
  // state is drawn ahead anyway.
  static constexpr int kStarvedFrames = 8;
  // States ahead of the furthest one met that are drawn ahead.
  static constexpr std::size_t kAhead = 32;

  const DrawStateJournal& Journal() const { return journal_; }

 private:
  void StartJournal();
  void Note(const GpuDeviceState& s, const VertexLayout& layout, UINT stride, int slots, int worlds);
  // Draws a state ahead; kLater when this frame made the effect it needs instead (or
  // kDone, also for a state that cannot be drawn again).
  enum class Warmed { kDone, kLater };
  Warmed Warm(IDirect3DDevice9* device, const DrawStateWords& words);
  // A small texture of a kind; `copy` tells apart the pictures of one kind a batch takes.
  // Compiles the next program of the effect's passes that the program cache lacks (one that
  // does not build is logged, and the effect not tried again); kAll when none is left.
  enum class Compiled { kOne, kAll, kFailed };
  Compiled CompileEffectPassAhead(std::uint64_t id, const std::string& text);
  IDirect3DTexture9* Texture(IDirect3DDevice9* device, const std::uint32_t* kind, std::uint32_t copy = 0);
  IDirect3DSurface9* Target(IDirect3DDevice9* device, D3DFORMAT format, bool depth);

  bool on_ = false, warming_ = false;
  bool everything_ = false;  // the process drawing ahead for the game: every state, at once
  DrawAheadProcesses processes_;  // those drawing ahead for this one
  bool ahead_ = true;  // the driver builds code worth drawing ahead for
  std::string path_, driver_;
  DrawStateJournal journal_;
  EffectPassId pass_;
  double frame_start_ = 0;  // this thread's CPU time when the frame began
  double frame_end_ = 0;    // the wall clock at the last frame's end
  double last_wall_ = 0;    // the last frame's time as shown
  int frames_without_room_ = 0;
  std::uint64_t frames_ = 0;
  // What drawing ahead draws with: textures by kind (and copy), targets by format.
  std::map<std::array<std::uint32_t, 5>, IDirect3DTexture9*> textures_;
  std::map<std::pair<D3DFORMAT, bool>, IDirect3DSurface9*> targets_;
  // Per effect text: the passes looked at by CompileEffectPassAhead; the effects that failed.
  std::map<std::uint64_t, std::size_t> effect_passes_compiled_;
  std::set<std::uint64_t> failed_effects_;
};

}  // namespace platform::gpu
