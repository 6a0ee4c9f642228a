// The fixed-function emulation: one small GLSL program per fixed-function state in use
// (see ff_state_key.h), compiled the first time a draw needs it and kept by its state.
// The programs reproduce Direct3D 9's transform, lighting (8 lights with material), vertex
// and table fog, texture stages 0-7, specular add and alpha test; their values come from
// uniforms set from the state cache.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gpu/drawing_scenes.h"
#include "platform/gpu/ff_state_key.h"
#include "platform/gpu/gl_api.h"

struct GpuDeviceState;
struct D3DMATRIX;

namespace platform::gpu {

struct VertexLayout;

class FixedFunctionProgram {
 public:
  // Binds the program of the current state (building it when first needed) and sends what
  // changed since the last call (`dirty` bits of the state cache); false when it cannot be
  // built (logged once per state). `slots` and `worlds`: the batch slots stage 0 picks its
  // texture from and the world transforms the vertices pick from (0: one of each).
  bool Use(const GpuDeviceState& state, const VertexLayout& layout, unsigned dirty, bool layout_changed,
           int slots = 0, int worlds = 0);
  // Gives world slot `k` of the bound program (one with worlds) this world transform, under
  // the view, projection and viewport of `state`.
  void SetWorld(int k, const GpuDeviceState& state, const D3DMATRIX& world);
  void Destroy();
  // Ends a presented frame: a program no draw has used for `idle_frames` frames is deleted
  // (the driver's compiled code of it with it), to be built again should a draw need it, so
  // that a scene's states go with the scene instead of adding up over a session. A program
  // the scene on top has drawn with since it came is not idle (a pause inside a scene must
  // not cost it its programs), nor one of the first few that the latest first picture of
  // some scene drew with (the scene coming back finds them). When a scene comes back, the
  // programs it drew with in its stay before and lost are built again one a frame during its
  // first picture, ahead of the draws that need them. True when the last of the idle
  // programs went in this frame.
  bool EndFrame(std::uint64_t idle_frames);
  // The number of programs kept (tests).
  std::size_t ProgramCount() const { return variants_.size(); }
  // Draws made ahead of the scene that will draw with their states (see draw_state_warmer.h)
  // belong to no scene: they neither count as a scene's nor build a scene's program again,
  // and a program built ahead that no scene drew with before it went idle is forgotten when
  // it goes (no scene lost it).
  void SetDrawingAhead(bool ahead) { ahead_ = ahead; }

 private:
  struct Locations {
    GLint viewport, world, worldview, wvp, normal_matrix;
    GLint light_count, light_diffuse, light_specular, light_ambient, light_position, light_direction, light_atten,
        light_spot, mat_diffuse, mat_ambient, mat_specular, mat_emissive, mat_power, global_ambient, mat_source,
        local_viewer, normalize, specular_enable;
    GLint fog_params_vs, wfog, tex_matrix, clip_plane;
    GLint stage_constant, tfactor, fog_params, fog_color, alpha_ref;
  };
  struct Variant {
    GLuint program = 0;
    Locations loc{};
    // World slots past the first: world, worldview, wvp and normal matrix of each.
    std::vector<std::array<GLint, 4>> world_slots;
    // The frame of its last use.
    std::uint64_t used = 0;
    // The scenes that were on top when it drew, and those whose latest first picture it drew.
    SceneMask scenes = 0;
    SceneMask first_picture = 0;
    // The scene's coming (the count of arrivals) in whose stay it last drew.
    std::uint64_t stay = 0;
    // Built ahead, and no scene has drawn with it yet.
    bool ahead = false;
  };
  static Variant Build(const FfStateKey& key);
  static void Upload(const Locations& l, const GpuDeviceState& state, unsigned dirty);
  // Takes a scene's coming to the top, and notes the scene the current program draws for.
  void NoteArrival();
  void NoteScene();
  // Builds again, ahead of its draws, one of the programs the scene that came last lost.
  void BuildAhead();

  std::unordered_map<FfStateKey, Variant, FfStateKeyHash> variants_;
  Variant* current_ = nullptr;
  FfStateKey key_;
  std::uint64_t frame_ = 0;
  // The states whose programs the sweep let go: the scenes that drew with each, and the stay
  // it last drew in.
  struct LetGo {
    SceneMask scenes = 0;
    std::uint64_t stay = 0;
  };
  std::unordered_map<FfStateKey, LetGo, FfStateKeyHash> let_go_;
  // Each scene's latest stay on top (the arrival that began it), and the stay before the
  // current one of the scene that came last.
  std::unordered_map<SceneMask, std::uint64_t> stays_;
  std::uint64_t previous_stay_ = 0;
  // The latest arrival of a scene on top, the frame it came in and the frame its first
  // picture ends.
  std::uint64_t arrivals_ = 0, arrival_frame_ = 0, first_picture_end_ = 0;
  int first_picture_kept_ = 0;
  SceneMask arrived_ = 0;
  bool ahead_ = false;
};

}  // namespace platform::gpu
