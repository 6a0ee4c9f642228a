/*
 * Keeps a cache of GL programs keyed by fixed-function state, and feeds the bound one its
 * uniforms. A draw calls Use, which finds or builds the program for the state, binds it, notes the
 * scene it drew for and uploads the dirty values; SetWorld may then fill further world slots.
 * EndFrame advances the frame counter that ages the programs, sweeps idle ones into a list of lost
 * states, and rebuilds from that list when a scene returns. Both entry points first look for a new
 * arrival, so the bookkeeping belongs to the right stay. All of it needs the GL context current.
 */
#include "platform/gpu/ff_program.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "platform/gpu/d3dx_math.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_program.h"
#include "platform/log_sink.h"

namespace platform::gpu {
namespace {

// Every stage the capabilities report.
constexpr int kStages = 8;
// The frames of a scene's first picture after it comes to the top (its fade-in among them),
// and the most programs of it that stay for the scene's return: a few small programs are
// worth keeping, a spell's dozens would hold tens of megabytes for good.
constexpr std::uint64_t kFirstPictureFrames = 30;
constexpr int kFirstPictureKept = 3;

void Colour(GLint loc, const D3DCOLORVALUE& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }
// Unpacks 0xAARRGGBB into r, g, b, a: 0x80FF0000 becomes (1, 0, 0, 0.502).
void Colour(GLint loc, D3DCOLOR c) {
  glUniform4f(loc, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
              ((c >> 24) & 0xFF) / 255.0f);
}
// Float render states are stored as the bits of the float in a DWORD, so they are reinterpreted,
// not converted.
float AsFloat(DWORD v) { return std::bit_cast<float>(v); }

}  // namespace

// A failed build returns a variant with program 0, which the callers store like any other, so the
// same state is not compiled and logged at each draw.
FixedFunctionProgram::Variant FixedFunctionProgram::Build(const FfStateKey& key) {
  Variant v;
  std::string log;
  v.program = BuildGlProgram(FfVertexSource(key).c_str(), FfFragmentSource(key).c_str(), &log);
  if (!v.program) {
    LogLine("fixed-function program: %s", log.c_str());
    return v;
  }
  // A uniform the compiler dropped gives location -1, which glUniform calls ignore; Upload can
  // therefore send values without asking what this state uses.
  auto loc = [&](const char* name) { return glGetUniformLocation(v.program, name); };
  // Filled by position, so this list has to keep the order of the fields in Locations. When the
  // world matrices are arrays, the plain name gives the location of element 0.
  v.loc = {loc("u_viewport"), loc("u_world"), loc("u_worldview"), loc("u_wvp"), loc("u_normal_matrix"),
           loc("u_light_count"), loc("u_light_diffuse"), loc("u_light_specular"), loc("u_light_ambient"),
           loc("u_light_position"), loc("u_light_direction"), loc("u_light_atten"), loc("u_light_spot"),
           loc("u_mat_diffuse"), loc("u_mat_ambient"), loc("u_mat_specular"), loc("u_mat_emissive"),
           loc("u_mat_power"), loc("u_global_ambient"), loc("u_mat_source"), loc("u_local_viewer"),
           loc("u_normalize"), loc("u_specular_enable"), loc("u_fog_params_vs"), loc("u_wfog"),
           loc("u_tex_matrix"), loc("u_clip_plane"), loc("u_stage_constant"), loc("u_tfactor"),
           loc("u_fog_params"), loc("u_fog_color"), loc("u_alpha_ref")};
  // glUniform writes to the bound program, so it is bound before its samplers are set. These units
  // are set once here, as Upload does not touch them.
  glUseProgram(v.program);
  const char* samplers[] = {"u_sampler0", "u_sampler1", "u_sampler2", "u_sampler3",
                            "u_sampler4", "u_sampler5", "u_sampler6", "u_sampler7"};
  for (int i = 0; i < 8; ++i) glUniform1i(loc(samplers[i]), i);
  // Slot 0 is stage 0's own sampler on unit 0, so slot 1 takes kFirstSlotUnit itself, slot 2 the
  // unit after it.
  for (int k = 1; k < key.slots; ++k) glUniform1i(loc(("u_slot" + std::to_string(k)).c_str()), kFirstSlotUnit + k - 1);
  for (int k = 1; k < key.worlds; ++k) {
    const std::string at = "[" + std::to_string(k) + "]";
    v.world_slots.push_back({loc(("u_world" + at).c_str()), loc(("u_worldview" + at).c_str()),
                             loc(("u_wvp" + at).c_str()), loc(("u_normal_matrix" + at).c_str())});
  }
  return v;
}

// Forgets the programs but keeps the record of lost states and stays. With current_ null, the next
// Use looks its state up afresh even if the key has not changed.
void FixedFunctionProgram::Destroy() {
  for (auto& [key, v] : variants_)
    if (v.program) glDeleteProgram(v.program);
  variants_.clear();
  current_ = nullptr;
}

bool FixedFunctionProgram::EndFrame(std::uint64_t idle_frames) {
  NoteArrival();
  ++frame_;
  // A few programs a look, four looks a second: deleting a scene's dozens of programs at once
  // (the driver frees each one's compiled code) would hold up one frame for tens of
  // milliseconds.
  constexpr std::uint64_t kLookEvery = 16;
  constexpr std::size_t kDeletedALook = 2;
  // For an arrival noted by a draw in frame 100, the counter is 101 at that frame's end and
  // nothing is built; builds run from 102 to 129, at most 28 for one arrival.
  if (frame_ > arrival_frame_ + 1 && frame_ < first_picture_end_) BuildAhead();
  if (frame_ % kLookEvery != 0) return false;
  std::size_t deleted = 0;
  const bool in_scene = CurrentDrawingScenes().top != 0;
  for (auto it = variants_.begin(); it != variants_.end();) {
    // used is at most frame_, so the subtraction cannot wrap. With idle_frames 600 and a last use
    // in frame 1000, the program is idle from 1601 and goes at the next look, 1616. With no scene
    // on top, the stay protects nothing.
    const Variant& v = it->second;
    // A state whose program failed stays, so that its failure is logged once.
    if (frame_ - v.used <= idle_frames || !v.program || v.first_picture || (in_scene && v.stay == arrivals_)) {
      ++it;
      continue;
    }
    // A third idle program ends the look early, and false tells the caller that the sweep is not
    // finished.
    if (deleted == kDeletedALook) return false;  // more at the next look
    // current_ points into the map, so it is dropped before the erase leaves it dangling.
    if (&it->second == current_) current_ = nullptr;
    glDeleteProgram(v.program);
    // Remembers who drew with it and in which stay, which is what BuildAhead matches on.
    if (!v.ahead) let_go_[it->first] = {v.scenes, v.stay};
    it = variants_.erase(it);
    ++deleted;
  }
  return deleted > 0;
}

bool FixedFunctionProgram::Use(const GpuDeviceState& s, const VertexLayout& layout, unsigned dirty,
                               bool layout_changed, int slots, int worlds) {
  // The state that picks the program changes with stages and textures, fog, lighting, alpha
  // test, shading, clip planes and the vertex layout.
  constexpr unsigned kKeyBits =
      kDirtyStages | kDirtyFog | kDirtyLights | kDirtyAlphaTest | kDirtyRaster | kDirtyClipPlanes | kDirtySamplers;
  // Before the program is picked, so that NoteScene below credits this draw to the stay that has
  // just begun.
  NoteArrival();
  bool switched = false;
  if (!current_ || layout_changed || (dirty & kKeyBits) || slots != key_.slots || worlds != key_.worlds) {
    FfStateKey key = FfStateKeyOf(s, layout);
    key.slots = slots;
    key.worlds = worlds;
    // Dirty bits often leave the key as it was; comparing with the last key spares the map lookup
    // and keeps the upload down to what changed.
    if (!current_ || !(key == key_)) {
      auto it = variants_.find(key);
      if (it == variants_.end()) {
        // The state leaves the lost list as it is built, so it is never in both maps and
        // BuildAhead will not build it twice.
        const bool again = let_go_.erase(key) != 0;
        if (again) {
          ++g_ffProgramsBuiltAgain;
          if (frame_ >= first_picture_end_ && !ahead_) ++g_ffProgramsBuiltAgainInScene;
        }
        it = variants_.emplace(key, Build(key)).first;
        it->second.ahead = ahead_ && !again;
      }
      // Elements of an unordered_map keep their address when it grows, so this pointer holds until
      // the element itself is erased.
      current_ = &it->second;
      key_ = key;
      switched = true;
    }
  }
  current_->used = frame_;
  if (!ahead_) {
    current_->ahead = false;
    NoteScene();
  }
  // Tested after the use has been noted: a failed state keeps its place in the map and each later
  // draw with it ends here.
  if (!current_->program) return false;
  glUseProgram(current_->program);
  // A program keeps the values it was last given: one taken up again gets all of them.
  Upload(current_->loc, s, switched ? kDirtyAll : dirty);
  return true;
}

void FixedFunctionProgram::NoteArrival() {
  const DrawingScenes& scenes = CurrentDrawingScenes();
  if (scenes.arrivals == arrivals_) return;
  // A scene came to the top: what it draws in its first frames is its first picture (which
  // replaces the one it had before).
  arrivals_ = scenes.arrivals;
  arrived_ = scenes.top;
  // A reference into the map: the old value is saved before the new one replaces it. If scene A
  // comes as arrival 1, B as 2 and A again as 3, previous_stay_ becomes 1, and 0 would mean A's
  // first visit.
  std::uint64_t& stay = stays_[arrived_];
  previous_stay_ = stay;
  stay = arrivals_;
  arrival_frame_ = frame_;
  first_picture_end_ = frame_ + kFirstPictureFrames;
  first_picture_kept_ = 0;
  // Programs kept for this scene's earlier picture lose that protection now and must earn it
  // again, within the fresh count of three.
  for (auto& [key, v] : variants_) v.first_picture &= ~arrived_;
}

void FixedFunctionProgram::BuildAhead() {
  // One a frame, from the frame after the scene's first: building a program takes the driver
  // a few milliseconds, and the first frame builds what it draws.
  for (auto it = let_go_.begin(); it != let_go_.end(); ++it) {
    // Takes a state this scene drew with and that last drew in its stay before this one. States
    // left over from older stays, or last drawn by another scene, are passed over.
    if (!previous_stay_ || !(it->second.scenes & arrived_) || it->second.stay != previous_stay_) continue;
    Variant v = Build(it->first);
    // Counts as used now, otherwise its age would be the whole frame count and the next look could
    // delete it before a draw came.
    v.used = frame_;
    v.scenes = it->second.scenes;
    // Keeps the old stay, so a program no draw takes up can go idle again and return to the lost
    // list with the same record.
    v.stay = it->second.stay;
    variants_.emplace(it->first, std::move(v));
    let_go_.erase(it);
    ++g_ffProgramsBuiltAgain;
    // Building bound the new program: the current one is bound again.
    if (current_) glUseProgram(current_->program);
    return;
  }
}

void FixedFunctionProgram::NoteScene() {
  current_->scenes |= CurrentDrawingScenes().top;
  current_->stay = arrivals_;
  // A program drawn in many of these frames counts once, as its bit is then set. Once three are
  // marked, further ones get no lasting protection.
  if (frame_ < first_picture_end_ && !(current_->first_picture & arrived_) && first_picture_kept_ < kFirstPictureKept) {
    current_->first_picture |= arrived_;
    ++first_picture_kept_;
  }
}

namespace {

// The matrices of one world transform: world, world-view, world-view-projection and the
// normals' matrix, to these locations.
void UploadWorld(const std::array<GLint, 4>& at, const GpuDeviceState& s, const D3DMATRIX& world_matrix) {
  D3DXMATRIX world = world_matrix, view = s.view, proj = s.projection;
  // Direct3D multiplies row vectors from the left, hence world, view, projection in this order.
  // Uploaded without transposing, its rows become GL's columns, so "matrix * vector" in the shader
  // gives the same result.
  D3DXMATRIX wv = world * view, wvp = wv * proj, inv;
  // A transform flattened by a zero scale has no inverse; the identity stands in, leaving normals
  // unrotated.
  if (!D3DXMatrixInverse(&inv, nullptr, &wv)) D3DXMatrixIdentity(&inv);
  D3DXMATRIX normal;
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
  D3DXMatrixTranspose(&normal, &inv);
  glUniformMatrix4fv(at[0], 1, GL_FALSE, &world.m[0][0]);
  glUniformMatrix4fv(at[1], 1, GL_FALSE, &wv.m[0][0]);
  glUniformMatrix4fv(at[2], 1, GL_FALSE, &wvp.m[0][0]);
  glUniformMatrix4fv(at[3], 1, GL_FALSE, &normal.m[0][0]);
}

}  // namespace

void FixedFunctionProgram::SetWorld(int k, const GpuDeviceState& s, const D3DMATRIX& world) {
  // Slot 0 is filled by Upload from world[0], so k starts at 1 and maps to index k - 1. Call this
  // after Use: the values go to the bound program, and Use does not send these slots itself.
  if (!current_ || k <= 0 || static_cast<std::size_t>(k) > current_->world_slots.size()) return;
  UploadWorld(current_->world_slots[static_cast<std::size_t>(k) - 1], s, world);
}

void FixedFunctionProgram::Upload(const Locations& l, const GpuDeviceState& s, unsigned dirty) {
  const auto& rs = s.render;
  if (dirty & (kDirtyTransforms | kDirtyViewport)) {
    UploadWorld({l.world, l.worldview, l.wvp, l.normal_matrix}, s, s.world[0]);
    // Width and height are at least 1 because the shader divides by them.
    glUniform4f(l.viewport, static_cast<float>(s.viewport.X), static_cast<float>(s.viewport.Y),
                static_cast<float>(std::max<DWORD>(1, s.viewport.Width)),
                static_cast<float>(std::max<DWORD>(1, s.viewport.Height)));
    // A nonzero _34 means w carries depth, as in a perspective projection; the shader then
    // measures fog by w instead of z.
    glUniform1i(l.wfog, s.projection._34 != 0.0f);
  }
  // Lights are sent in view space, so a new view matrix needs them again although no light
  // changed.
  if (dirty & (kDirtyLights | kDirtyTransforms)) {
    glUniform1i(l.local_viewer, rs[D3DRS_LOCALVIEWER] != 0);
    glUniform1i(l.normalize, rs[D3DRS_NORMALIZENORMALS] != 0);
    glUniform1i(l.specular_enable, rs[D3DRS_SPECULARENABLE] != 0);
    // With vertex colours off, source 0 makes the shader take all four from the material.
    bool cv = rs[D3DRS_COLORVERTEX] != 0;
    glUniform4i(l.mat_source, cv ? rs[D3DRS_DIFFUSEMATERIALSOURCE] : 0, cv ? rs[D3DRS_SPECULARMATERIALSOURCE] : 0,
                cv ? rs[D3DRS_AMBIENTMATERIALSOURCE] : 0, cv ? rs[D3DRS_EMISSIVEMATERIALSOURCE] : 0);
    Colour(l.global_ambient, rs[D3DRS_AMBIENT]);
    float diffuse[32] = {}, specular[32] = {}, ambient[32] = {}, position[32] = {}, direction[32] = {},
          atten[32] = {}, spot[32] = {};
    int count = 0;
    D3DXMATRIX view = s.view;
    for (const auto& [index, slot] : s.lights) {
      // The first eight enabled lights in the container's order are packed without gaps; disabled
      // ones take up no index.
      if (!slot.enabled || count == 8) continue;
      const D3DLIGHT9& L = slot.light;
      float* d = diffuse + count * 4;
      d[0] = L.Diffuse.r, d[1] = L.Diffuse.g, d[2] = L.Diffuse.b, d[3] = L.Diffuse.a;
      float* sp = specular + count * 4;
      sp[0] = L.Specular.r, sp[1] = L.Specular.g, sp[2] = L.Specular.b, sp[3] = L.Specular.a;
      float* a = ambient + count * 4;
      a[0] = L.Ambient.r, a[1] = L.Ambient.g, a[2] = L.Ambient.b, a[3] = L.Ambient.a;
      D3DXVECTOR3 p = L.Position, dir = L.Direction;
      // A position takes the view's translation, a direction does not; it is normalised again
      // because the view may scale.
      D3DXVec3TransformCoord(&p, &p, &view);
      D3DXVec3TransformNormal(&dir, &dir, &view);
      D3DXVec3Normalize(&dir, &dir);
      position[count * 4] = p.x, position[count * 4 + 1] = p.y, position[count * 4 + 2] = p.z;
      direction[count * 4] = dir.x, direction[count * 4 + 1] = dir.y, direction[count * 4 + 2] = dir.z;
      atten[count * 4] = L.Attenuation0, atten[count * 4 + 1] = L.Attenuation1;
      atten[count * 4 + 2] = L.Attenuation2, atten[count * 4 + 3] = L.Range;
      // The angles cover the whole cone, while the shader compares cosines from the axis: a Phi of
      // 60 degrees is sent as cos 30 = 0.866. The light type travels in w as a float.
      spot[count * 4] = std::cos(L.Theta / 2), spot[count * 4 + 1] = std::cos(L.Phi / 2);
      spot[count * 4 + 2] = L.Falloff, spot[count * 4 + 3] = static_cast<float>(L.Type);
      ++count;
    }
    glUniform1i(l.light_count, count);
    glUniform4fv(l.light_diffuse, 8, diffuse);
    glUniform4fv(l.light_specular, 8, specular);
    glUniform4fv(l.light_ambient, 8, ambient);
    glUniform4fv(l.light_position, 8, position);
    glUniform4fv(l.light_direction, 8, direction);
    glUniform4fv(l.light_atten, 8, atten);
    glUniform4fv(l.light_spot, 8, spot);
  }
  if (dirty & kDirtyMaterial) {
    Colour(l.mat_diffuse, s.material.Diffuse);
    Colour(l.mat_ambient, s.material.Ambient);
    Colour(l.mat_specular, s.material.Specular);
    Colour(l.mat_emissive, s.material.Emissive);
    glUniform1f(l.mat_power, s.material.Power);
  }
  if (dirty & (kDirtyStages | kDirtyTransforms)) {
    // Eight constants in one call, unpacked like the colours above; the stages' texture matrices
    // are sent as one contiguous run.
    float constants[4 * kStages];
    for (int i = 0; i < kStages; ++i) {
      D3DCOLOR c = s.stage[i][D3DTSS_CONSTANT];
      constants[i * 4] = ((c >> 16) & 0xFF) / 255.0f, constants[i * 4 + 1] = ((c >> 8) & 0xFF) / 255.0f;
      constants[i * 4 + 2] = (c & 0xFF) / 255.0f, constants[i * 4 + 3] = ((c >> 24) & 0xFF) / 255.0f;
    }
    glUniform4fv(l.stage_constant, kStages, constants);
    glUniformMatrix4fv(l.tex_matrix, kStages, GL_FALSE, &s.texture[0].m[0][0]);
    Colour(l.tfactor, rs[D3DRS_TEXTUREFACTOR]);
  }
  if (dirty & (kDirtyFog | kDirtyLights)) {
    float start = AsFloat(rs[D3DRS_FOGSTART]), end = AsFloat(rs[D3DRS_FOGEND]), density = AsFloat(rs[D3DRS_FOGDENSITY]);
    glUniform3f(l.fog_params, start, end, density);
    // Vertex and pixel fog have uniforms of their own; the one this state does not use has
    // location -1.
    glUniform3f(l.fog_params_vs, start, end, density);
    D3DCOLOR c = rs[D3DRS_FOGCOLOR];
    glUniform3f(l.fog_color, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f);
  }
  // Sent as an integer 0-255, since the shader rounds alpha to that scale before comparing.
  if (dirty & kDirtyAlphaTest) glUniform1i(l.alpha_ref, static_cast<int>(rs[D3DRS_ALPHAREF] & 0xFF));
  if (dirty & kDirtyClipPlanes) glUniform4fv(l.clip_plane, 6, &s.clip_planes[0][0]);
}

}  // namespace platform::gpu
