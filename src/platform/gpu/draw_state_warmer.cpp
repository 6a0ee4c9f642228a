#include "platform/gpu/draw_state_warmer.h"

#include <time.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "platform/gpu/d3dx_effect.h"
#include "platform/gpu/effect_source.h"
#include "platform/gpu/device_state.h"
#include "platform/gpu/ff_state_key.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_program.h"
#include "platform/gpu/gl_program_cache.h"
#include "platform/log_sink.h"

// A state's words:
//   effect text id (two words, 0 for the fixed-function program), technique, pass,
//   vertex stride, target format, depth format (0: none),
//   element count, then each vertex element (two words),
//   render state count, then (state, value) of each that differs from its start value,
//   stage state count, then (stage * kTextureStageStateCount + type, value) likewise,
//   a mask of the texture units read, then for each: format, power-of-two width, power-of-two
//   height, mipmaps, and the sampler's U and V wrap, linear magnification, linear
//   minification, mip filter, a level bias, a lowest level,
//   the slots and the world transforms of the fixed-function program a batch draws under
//   (0: the program of one picture and one world).
// Values that only feed the programs' arithmetic (reference values, colours, fog distances)
// are left at their start values: they make no other code.

namespace platform::gpu {

namespace {

bool g_keep = false;
std::vector<char> g_seed;
std::vector<char> g_every;
int g_share = 0, g_shares = 1;
// The lines of devices' starts not written yet (WriteDrawStateStartLines).
std::mutex g_start_lines_mutex;
std::vector<std::string> g_start_lines;

constexpr std::uint32_t kKindWords = std::tuple_size_v<PictureKind>;
constexpr std::uint32_t kMaxElements = 64;

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double ThreadSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }
double MonotonicSeconds() { return Seconds(CLOCK_MONOTONIC); }

double (*g_wall_clock)() = MonotonicSeconds;

const std::array<DWORD, kRenderStateCount>& StartRenderStates() {
  static const std::array<DWORD, kRenderStateCount> states = DefaultRenderStates(false);
  return states;
}

bool ValueOnly(DWORD state) {
  switch (state) {
    case D3DRS_ALPHAREF: case D3DRS_FOGCOLOR: case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY:
    case D3DRS_STENCILREF: case D3DRS_TEXTUREFACTOR: case D3DRS_AMBIENT: case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN: case D3DRS_POINTSIZE_MAX: case D3DRS_POINTSCALE_A: case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C: case D3DRS_TWEENFACTOR: case D3DRS_BLENDFACTOR:
      return true;
    default:
      return false;
  }
}

bool StageValueOnly(DWORD type) {
  return (type >= D3DTSS_BUMPENVMAT00 && type <= D3DTSS_BUMPENVMAT11) || type == D3DTSS_BUMPENVLSCALE ||
         type == D3DTSS_BUMPENVLOFFSET || type == D3DTSS_CONSTANT;
}

// The depth biases turn polygon offset on or off; their size is a value.
DWORD Normalised(DWORD state, DWORD value) {
  if (state == D3DRS_DEPTHBIAS || state == D3DRS_SLOPESCALEDEPTHBIAS)
    return std::bit_cast<float>(value) != 0.0f ? std::bit_cast<DWORD>(1.0f) : 0;
  return value;
}

// A unit's texture and sampler, as the driver's code depends on them.
void PutKind(DrawStateWords* w, IDirect3DTexture9* t, const std::array<DWORD, kSamplerStateCount>& ss) {
  const PictureKind kind = PictureKindOf(t, ss);
  w->insert(w->end(), kind.begin(), kind.end());
}

// A state's words read back, checked.
struct Parsed {
  std::uint64_t effect = 0;
  std::uint32_t technique = 0, pass = 0, stride = 0;
  D3DFORMAT target = 0, depth = 0;
  std::vector<D3DVERTEXELEMENT9> elements;
  std::array<DWORD, kRenderStateCount> render{};
  std::array<std::array<DWORD, kTextureStageStateCount>, kMaxTextureStages> stage{};
  std::uint32_t units = 0;
  const std::uint32_t* kinds[kMaxTextureStages] = {};
  std::uint32_t slots = 0, worlds = 0;
};

bool Parse(const DrawStateWords& w, Parsed* p) {
  std::size_t at = 0;
  auto take = [&](std::uint32_t* v) {
    if (at >= w.size()) return false;
    *v = w[at++];
    return true;
  };
  std::uint32_t low = 0, high = 0, count = 0, target = 0, depth = 0;
  if (!take(&low) || !take(&high) || !take(&p->technique) || !take(&p->pass) || !take(&p->stride) ||
      !take(&target) || !take(&depth) || !take(&count) || count == 0 || count > kMaxElements)
    return false;
  p->effect = low | static_cast<std::uint64_t>(high) << 32;
  p->target = target, p->depth = depth;
  if (p->stride == 0 || p->stride > 1024 || w.size() - at < 2 * std::size_t{count}) return false;
  p->elements.resize(count);
  std::memcpy(p->elements.data(), w.data() + at, count * sizeof(D3DVERTEXELEMENT9));
  at += 2 * count;
  for (const auto& e : p->elements)
    if (e.Stream != 0) return false;
  p->render = StartRenderStates();
  if (!take(&count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t state = 0, value = 0;
    if (!take(&state) || !take(&value) || state >= kRenderStateCount) return false;
    p->render[state] = value;
  }
  for (DWORD s = 0; s < kMaxTextureStages; ++s)
    for (DWORD t = 0; t < kTextureStageStateCount; ++t)
      p->stage[s][t] = DefaultStageState(s, static_cast<D3DTEXTURESTAGESTATETYPE>(t));
  if (!take(&count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t index = 0, value = 0;
    if (!take(&index) || !take(&value) || index >= kMaxTextureStages * kTextureStageStateCount) return false;
    p->stage[index / kTextureStageStateCount][index % kTextureStageStateCount] = value;
  }
  if (!take(&p->units) || p->units >= (1u << kMaxTextureStages)) return false;
  for (DWORD u = 0; u < kMaxTextureStages; ++u) {
    if (!((p->units >> u) & 1)) continue;
    if (w.size() - at < kKindWords) return false;
    p->kinds[u] = w.data() + at;
    at += kKindWords;
  }
  if (!take(&p->slots) || !take(&p->worlds) || p->slots > static_cast<std::uint32_t>(kMaxBatchSlots) ||
      p->worlds > static_cast<std::uint32_t>(kMaxBatchWorlds))
    return false;
  // Pictures by slot come from stage 0.
  if (p->slots && !p->kinds[0]) return false;
  return at == w.size();
}

}  // namespace

void WriteDrawStateStartLines() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(g_start_lines_mutex);
    lines.swap(g_start_lines);
  }
  for (const std::string& line : lines) platform::LogLine("%s", line.c_str());
}

void KeepDrawStateJournal(bool keep) { g_keep = keep; }

void SetDrawStateSeed(std::vector<char> bytes) { g_seed = std::move(bytes); }

void SetDrawEveryStateAhead(std::vector<char> journal, int share, int shares) {
  g_every = std::move(journal);
  g_shares = std::max(shares, 1);
  g_share = std::clamp(share, 0, g_shares - 1);
}

void SetDrawAheadWallClock(double (*clock)()) { g_wall_clock = clock ? clock : MonotonicSeconds; }

DrawStateWords DrawStateOf(const GpuDeviceState& s, const VertexLayout& layout, UINT stride,
                           const EffectPassId& pass, int slots, int worlds) {
  DrawStateWords w;
  if (!layout.valid || layout.elements.empty() || layout.elements.size() > kMaxElements) return w;
  for (const auto& e : layout.elements)
    if (e.Stream != 0) return w;
  if (s.program && s.program != pass.program) return w;
  const std::uint64_t effect = s.program ? pass.text : 0;
  w.reserve(64);
  w.push_back(static_cast<std::uint32_t>(effect));
  w.push_back(static_cast<std::uint32_t>(effect >> 32));
  w.push_back(s.program ? pass.technique : 0);
  w.push_back(s.program ? pass.pass : 0);
  w.push_back(stride);
  w.push_back(s.render_target ? static_cast<std::uint32_t>(GpuAccess::Desc(s.render_target).Format) : 0);
  w.push_back(s.depth_stencil ? static_cast<std::uint32_t>(GpuAccess::Desc(s.depth_stencil).Format) : 0);
  w.push_back(static_cast<std::uint32_t>(layout.elements.size()));
  const std::size_t at = w.size();
  w.resize(at + 2 * layout.elements.size());
  std::memcpy(w.data() + at, layout.elements.data(), layout.elements.size() * sizeof(D3DVERTEXELEMENT9));
  const auto& start = StartRenderStates();
  std::size_t count_at = w.size();
  w.push_back(0);
  for (DWORD i = 0; i < kRenderStateCount; ++i) {
    if (ValueOnly(i)) continue;
    const DWORD value = Normalised(i, s.render[i]);
    if (value == Normalised(i, start[i])) continue;
    w.push_back(i), w.push_back(value), ++w[count_at];
  }
  count_at = w.size();
  w.push_back(0);
  for (DWORD st = 0; st < kMaxTextureStages; ++st)
    for (DWORD t = 0; t < kTextureStageStateCount; ++t) {
      if (StageValueOnly(t) || s.stage[st][t] == DefaultStageState(st, static_cast<D3DTEXTURESTAGESTATETYPE>(t)))
        continue;
      w.push_back(st * kTextureStageStateCount + t), w.push_back(s.stage[st][t]), ++w[count_at];
    }
  // The fixed-function program reads the textures of the stages up to the first disabled one.
  std::uint32_t units = 0;
  bool enabled = true;
  for (DWORD u = 0; u < kMaxTextureStages; ++u) {
    enabled = enabled && s.stage[u][D3DTSS_COLOROP] != D3DTOP_DISABLE;
    if (s.textures[u] && (s.program || enabled)) units |= 1u << u;
  }
  w.push_back(units);
  for (DWORD u = 0; u < kMaxTextureStages; ++u)
    if ((units >> u) & 1) PutKind(&w, s.textures[u], s.sampler[u]);
  w.push_back(static_cast<std::uint32_t>(slots));
  w.push_back(static_cast<std::uint32_t>(worlds));
  return w;
}

void DrawStateWarmer::Start() {
  HeldLogLines held;
  StartJournal();
  std::vector<std::string> lines = held.Take();
  std::lock_guard lock(g_start_lines_mutex);
  g_start_lines.insert(g_start_lines.end(), lines.begin(), lines.end());
}

void DrawStateWarmer::StartJournal() {
  everything_ = !g_every.empty();
  on_ = g_keep || everything_;
  if (!on_) return;
  driver_ = DriverName();
  // GL's no-op driver (runs that fill no pixel, such as the build's run of the road) builds
  // no code for a state: the journal is kept, but nothing is drawn ahead.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ahead_ = !renderer || std::strcmp(renderer, "NOOP") != 0;
  if (everything_) {
    journal_.Load({}, driver_, g_every);
    for (std::size_t i = 0; i < journal_.LoadedCount(); ++i)
      if (i % static_cast<std::size_t>(g_shares) != static_cast<std::size_t>(g_share)) journal_.MarkWarmed(i);
  } else {
    path_ = ProgramCacheFolder() + "draw-states";
    journal_.Load(path_, driver_, g_seed);
    if (ahead_ && journal_.LoadedCount())
      if (const int started = processes_.Start(journal_.Loaded(), driver_))
        platform::LogLine("draw states: %d processes draw %zu of the journal's %zu states ahead", started,
                          processes_.StateCount(), journal_.LoadedCount());
  }
  // The first frame's time as shown counts from here.
  frame_end_ = g_wall_clock();
}

void DrawStateWarmer::Stop() {
  WriteDrawStateStartLines();
  if (on_ && !everything_ && !journal_.Save(path_, driver_))
    platform::LogLine("draw states: %s cannot be written", path_.c_str());
  processes_.Poll();
  processes_.End();
  LetGo();
  on_ = false;
}

void DrawStateWarmer::LetGo() {
  for (auto& [kind, texture] : textures_)
    if (texture) texture->Release();
  for (auto& [format, surface] : targets_)
    if (surface) surface->Release();
  textures_.clear();
  targets_.clear();
}

void DrawStateWarmer::Note(const GpuDeviceState& s, const VertexLayout& layout, UINT stride, int slots,
                           int worlds) {
  DrawStateWords words = DrawStateOf(s, layout, stride, pass_, slots, worlds);
  if (!words.empty()) journal_.Note(std::move(words));
}

void DrawStateWarmer::SetEffectPass(const EffectPassId& pass, const std::string& text) {
  if (!on_) return;
  pass_ = pass;
  if (!journal_.KnowsEffect(pass.text)) journal_.NoteEffect(pass.text, text);
}

void DrawStateWarmer::EndFrame() {
  // The processes drawing ahead are looked at once a second.
  if (++frames_ % 60 == 0) processes_.Poll();
  frame_start_ = ThreadSeconds();
  const double now = g_wall_clock();
  last_wall_ = now - frame_end_;
  frame_end_ = now;
}

bool DrawStateWarmer::FrameLeftRoom() const {
  return ThreadSeconds() - frame_start_ < kRoomyFrame && last_wall_ <= kShownFrame - kWarmBudget;
}

IDirect3DTexture9* DrawStateWarmer::Texture(IDirect3DDevice9* device, const std::uint32_t* kind, std::uint32_t copy) {
  const std::array<std::uint32_t, 5> key = {kind[0], kind[1], kind[2], kind[3], copy};
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  // Sides of 8 or 12 texels: a power of two or not, whole blocks of a compressed format.
  const UINT w = kind[1] ? 8 : 12, h = kind[2] ? 8 : 12;
  IDirect3DTexture9* t = nullptr;
  if (FAILED(device->CreateTexture(w, h, kind[3] ? 2 : 1, 0, static_cast<D3DFORMAT>(kind[0]), D3DPOOL_MANAGED, &t)))
    t = nullptr;
  textures_[key] = t;
  return t;
}

IDirect3DSurface9* DrawStateWarmer::Target(IDirect3DDevice9* device, D3DFORMAT format, bool depth) {
  const auto key = std::make_pair(format, depth);
  if (auto it = targets_.find(key); it != targets_.end()) return it->second;
  IDirect3DSurface9* s = nullptr;
  const HRESULT hr = depth ? device->CreateDepthStencilSurface(8, 8, format, D3DMULTISAMPLE_NONE, 0, FALSE, &s)
                           : device->CreateRenderTarget(8, 8, format, D3DMULTISAMPLE_NONE, 0, FALSE, &s);
  if (FAILED(hr)) s = nullptr;
  targets_[key] = s;
  return s;
}

DrawStateWarmer::Warmed DrawStateWarmer::Warm(IDirect3DDevice9* device, const DrawStateWords& words) {
  Parsed p;
  if (!Parse(words, &p) || !p.target) return Warmed::kDone;
  const std::string* text = p.effect ? journal_.EffectText(p.effect) : nullptr;
  if (p.effect && !text) return Warmed::kDone;
  // Making an effect's programs (a dozen from their binaries) is a frame's work of its own:
  // the state is drawn at a later frame, with the effect kept as a spare meanwhile. Programs
  // not in the program cache yet (a player's first run) are compiled first, one a frame.
  if (text && !GpuAccess::Backend(device)->HasSpareEffect(*text)) {
    switch (CompileEffectPassAhead(p.effect, *text)) {
      case Compiled::kOne: return Warmed::kLater;
      case Compiled::kFailed: return Warmed::kDone;
      case Compiled::kAll: break;
    }
    return DrawUnderEffectPass(device, *text, p.technique, p.pass, kEffectFrames, [] {}) ? Warmed::kLater
                                                                                          : Warmed::kDone;
  }
  // The software rasteriser finds the code it built for a state in its disk cache by a key
  // that hashes the program's intermediate code as the program holds it, and building the
  // code of a program's first new state rewrites that intermediate code in place: the key of
  // every later state of the same program object then differs from the key the same state
  // has in a process that found all its code in the cache (a player's later run). A process
  // drawing every state ahead builds each one under program objects of its own, made again
  // from their binaries, so that each is kept under the key a later run looks for.
  if (everything_) GpuAccess::Backend(device)->ff.Destroy();
  IDirect3DSurface9* target = Target(device, p.target, false);
  IDirect3DSurface9* depth = p.depth ? Target(device, p.depth, true) : nullptr;
  if (!target || (p.depth && !depth)) return Warmed::kDone;
  IDirect3DTexture9* textures[kMaxTextureStages] = {};
  for (DWORD u = 0; u < kMaxTextureStages; ++u)
    if (p.kinds[u] && !(textures[u] = Texture(device, p.kinds[u]))) return Warmed::kDone;
  p.elements.push_back(D3DDECL_END());
  IDirect3DVertexDeclaration9* declaration = nullptr;
  if (FAILED(device->CreateVertexDeclaration(p.elements.data(), &declaration))) return Warmed::kDone;
  device->SetRenderTarget(0, target);
  device->SetDepthStencilSurface(depth);
  device->SetVertexDeclaration(declaration);
  declaration->Release();
  GpuDeviceState& s = *GpuAccess::State(device);
  for (DWORD u = 0; u < kMaxTextureStages; ++u) {
    device->SetTexture(u, textures[u]);
    for (DWORD t = 0; t < kSamplerStateCount; ++t)
      s.sampler[u][t] = DefaultSamplerState(static_cast<D3DSAMPLERSTATETYPE>(t));
    if (const std::uint32_t* k = p.kinds[u]) {
      auto& ss = s.sampler[u];
      ss[D3DSAMP_ADDRESSU] = k[4], ss[D3DSAMP_ADDRESSV] = k[5];
      ss[D3DSAMP_MAGFILTER] = k[6] ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      ss[D3DSAMP_MINFILTER] = k[7] ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      ss[D3DSAMP_MIPFILTER] = k[8];
      ss[D3DSAMP_MIPMAPLODBIAS] = k[9] ? std::bit_cast<DWORD>(-0.5f) : 0;
      ss[D3DSAMP_MAXMIPLEVEL] = k[10] ? 1 : 0;
    }
  }
  s.render = p.render;
  s.stage = p.stage;
  s.dirty = kDirtyAll;
  // One triangle of no area: every vertex the same (all zero).
  const std::vector<std::uint8_t> zeros(3 * std::size_t{p.stride}, 0);
  auto draw = [&] { device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, zeros.data(), p.stride); };
  if (p.slots || p.worlds) {
    // A batch under the program with slots: a triangle for each of its slots, each with a
    // picture of the kind of its own (its slot) and a world transform of its own (its world
    // slot), joined into one batch by the device as the scene's draws were.
    const std::uint32_t pictures = std::max(p.slots, p.worlds);
    IDirect3DTexture9* copies[std::max(kMaxBatchSlots, kMaxBatchWorlds)] = {};
    for (std::uint32_t k = 0; k < pictures; ++k) {
      copies[k] = p.slots ? Texture(device, p.kinds[0], k < p.slots ? k : 0) : textures[0];
      if (p.slots && !copies[k]) return Warmed::kDone;
    }
    // A picture not on the GPU yet goes there with a draw of its own, which no batch joins.
    for (std::uint32_t k = 0; k < pictures; ++k)
      if (copies[k] && GpuAccess::NeedsUpload(copies[k])) {
        device->SetTexture(0, copies[k]);
        draw();
      }
    device->SetProgram(0);
    device->FlushBatch();
    D3DMATRIX world = s.world[0];
    for (std::uint32_t k = 0; k < pictures; ++k) {
      device->SetTexture(0, copies[k]);
      if (p.worlds) {
        world._41 = static_cast<float>(k);
        device->SetTransform(D3DTS_WORLD, &world);
      }
      draw();
    }
    device->FlushBatch();
    return Warmed::kDone;
  }
  if (text) {
    DrawUnderEffectPass(device, *text, p.technique, p.pass, kEffectFrames, draw);
    // The effect's programs go with the state (see above): the next state of the effect is
    // drawn under the effect made again.
    if (everything_) GpuAccess::Backend(device)->TakeSpareEffect(*text);
  } else {
    device->SetProgram(0);
    draw();
    device->FlushBatch();
  }
  return Warmed::kDone;
}

DrawStateWarmer::Compiled DrawStateWarmer::CompileEffectPassAhead(std::uint64_t id, const std::string& text) {
  if (failed_effects_.count(id)) return Compiled::kFailed;
  std::size_t& next = effect_passes_compiled_[id];
  EffectSource source;
  std::string errors;
  if (!ParseEffectSource(text, &source, &errors)) {
    platform::LogLine("draw states: an effect to draw ahead cannot be read: %s", errors.c_str());
    failed_effects_.insert(id);
    return Compiled::kFailed;
  }
  std::size_t index = 0;
  for (const auto& technique : source.techniques)
    for (const auto& pass : technique.passes) {
      if (index++ < next) continue;
      ++next;
      const auto [vertex, fragment] = PassStages(source, pass);
      if (HasCachedProgram(vertex.c_str(), fragment.c_str())) continue;
      std::string log;
      const GLuint program = BuildGlProgram(vertex.c_str(), fragment.c_str(), &log);
      if (!program) {
        platform::LogLine("draw states: an effect to draw ahead does not build (technique %s): %s",
                          technique.name.c_str(), log.c_str());
        failed_effects_.insert(id);
        return Compiled::kFailed;
      }
      // Its binary is in the program cache now (where the cache can be written): the effect
      // takes it from there.
      glDeleteProgram(program);
      return Compiled::kOne;
    }
  return Compiled::kAll;
}

bool DrawStateWarmer::WarmAhead(IDirect3DDevice9* device) {
  const double start = ThreadSeconds();
  if (!on_ || !ahead_ || !journal_.LoadedCount()) return false;
  if (!everything_ && start - frame_start_ >= kRoomyFrame) return false;
  // A frame whose fill kept the rasteriser's threads busy for most of a 60th of a second is
  // no room for drawing ahead, however little of it was this thread's own work: a field's
  // frame of 13 ms took 5 ms more for the states it drew ahead. Where no frame leaves room (a
  // busy or small machine), a scene would still meet all its states in its first frame: after
  // kStarvedFrames such frames, one state is drawn ahead all the same.
  const bool room = everything_ || last_wall_ <= kShownFrame - kWarmBudget;
  if (!room) frames_without_room_ = std::min(frames_without_room_ + 1, kStarvedFrames);
  if (!room && frames_without_room_ < kStarvedFrames) return false;
  std::vector<std::size_t> ahead = journal_.Ahead(everything_ ? journal_.LoadedCount() : kAhead);
  if (ahead.empty()) return false;
  frames_without_room_ = 0;
  const double budget = everything_ ? 1e9 : room ? kWarmBudget : 0.0;
  device->FlushBatch();
  // What the device held: put back (through its own setters, which keep the references right).
  GpuDeviceState& s = *GpuAccess::State(device);
  const GpuDeviceState saved = s;
  for (IDirect3DTexture9* t : saved.textures)
    if (t) t->AddRef();
  IDirect3DResource9* held[] = {saved.render_target, saved.depth_stencil, saved.declaration, saved.streams[0].buffer,
                                saved.indices};
  for (IDirect3DResource9* r : held)
    if (r) r->AddRef();
  const EffectPassId pass = pass_;
  const std::uint64_t draws = g_glDrawCount, calls = g_deviceDrawCalls;
  warming_ = true;
  GpuAccess::Backend(device)->ff.SetDrawingAhead(true);
  for (std::size_t position : ahead) {
    if (Warm(device, journal_.State(position)) == Warmed::kLater) break;
    journal_.MarkWarmed(position);
    if (ThreadSeconds() - start >= budget) break;
  }
  warming_ = false;
  GpuAccess::Backend(device)->ff.SetDrawingAhead(false);
  g_glDrawCount = draws, g_deviceDrawCalls = calls;
  pass_ = pass;
  device->SetProgram(saved.program);
  for (DWORD u = 0; u < kMaxSamplers; ++u) device->SetTexture(u, saved.textures[u]);
  if (saved.render_target) device->SetRenderTarget(0, saved.render_target);
  device->SetDepthStencilSurface(saved.depth_stencil);
  if (saved.declaration)
    device->SetVertexDeclaration(saved.declaration);
  else
    device->SetFVF(saved.fvf);
  device->SetStreamSource(0, saved.streams[0].buffer, saved.streams[0].offset, saved.streams[0].stride);
  device->SetIndices(saved.indices);
  s.render = saved.render;
  std::copy(std::begin(saved.world), std::end(saved.world), std::begin(s.world));
  s.sampler = saved.sampler;
  s.stage = saved.stage;
  s.viewport = saved.viewport;
  s.scissor = saved.scissor;
  s.dirty = kDirtyAll;
  for (IDirect3DTexture9* t : saved.textures)
    if (t) t->Release();
  for (IDirect3DResource9* r : held)
    if (r) r->Release();
  return true;
}

}  // namespace platform::gpu
