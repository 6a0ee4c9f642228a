/*
 * Turns effect text into linked GL programs and draws with them through a technique, pass and
 * parameter interface. Creation takes the programs of a spare effect with the same text, or else
 * parses the text, links each pass and gathers the passes' uniforms into one parameter list.
 * Setters change only values held in memory; BeginPass and CommitChanges send them to the program
 * of the open pass. The calls run SetTechnique, Begin, BeginPass, draws, EndPass, End, and End
 * puts back the textures the effect displaced. When an effect dies on the render thread, its
 * programs go to the device's backend as a spare.
 */
#include "platform/gpu/d3dx_effect.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/draw_state_journal.h"
#include "platform/gpu/effect_source.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_program.h"

// What an effect is made of (named: the effect's own state holds them).
namespace effect_parts {

// One uniform shared by the passes of an effect. A value parameter fills either floats or ints,
// with components times elements entries, and leaves the other empty; the setters test which one
// is empty to choose the store. A sampler leaves both empty and uses texture and unit.
struct Parameter {
  std::string name;
  GLenum type = 0;
  GLint count = 1;             // array elements
  std::vector<float> floats;   // float, vector and matrix parameters
  std::vector<GLint> ints;     // int and bool parameters
  IDirect3DTexture9* texture = nullptr;
  int unit = -1;               // samplers: the texture stage
};

// The entries of locations run parallel to the effect's parameter list, so entry i belongs to
// parameter i. Reordering or removing parameters would send values to the wrong uniforms.
struct Pass {
  GLuint program = 0;
  GLint viewport = -1;
  std::vector<GLint> locations;  // per parameter, -1 when the pass does not use it
};

struct Technique {
  std::string name;
  std::vector<Pass> passes;
};

// What an effect's text made: its techniques' programs and its parameters as they started
// (no texture set). Kept by the device as a spare once the effect is let go of; its end
// deletes the programs it still holds.
struct EffectPrograms {
  std::vector<std::unique_ptr<Technique>> techniques;
  std::vector<Parameter> parameters;
  // A pass that failed to link holds program 0, which glDeleteProgram ignores.
  ~EffectPrograms() {
    for (auto& t : techniques)
      for (auto& pass : t->passes) glDeleteProgram(pass.program);
  }
};

}  // namespace effect_parts

using effect_parts::EffectPrograms;
using effect_parts::Parameter;
using effect_parts::Pass;
using effect_parts::Technique;

namespace {

// Components of one element of a uniform type; 0 for samplers and unsupported types.
int Components(GLenum type) {
  switch (type) {
    case GL_FLOAT: case GL_INT: case GL_BOOL: case GL_UNSIGNED_INT: return 1;
    case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_BOOL_VEC2: return 2;
    case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_BOOL_VEC3: return 3;
    case GL_FLOAT_VEC4: case GL_INT_VEC4: case GL_BOOL_VEC4: case GL_FLOAT_MAT2: return 4;
    case GL_FLOAT_MAT3: return 9;
    case GL_FLOAT_MAT4: return 16;
    default: return 0;
  }
}

bool IsSampler(GLenum type) { return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW; }
// Decides whether a parameter is stored in floats or in ints. A new float type has to be added
// here as well as in Components and Send; otherwise Add would allocate ints while Send reads the
// empty floats.
bool IsFloatType(GLenum type) {
  return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4 ||
         type == GL_FLOAT_MAT2 || type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4;
}

// Returns 0 when the pass does not build, after appending the log with its place in front: for
// pass 1 of a technique "Glow" the message starts with "Glow pass 1 ".
GLuint LinkPass(const platform::gpu::EffectSource& source, const platform::gpu::EffectPassSource& pass,
                const std::string& where, std::string* errors) {
  const auto [vertex, fragment] = platform::gpu::PassStages(source, pass);
  std::string log;
  GLuint program = platform::gpu::BuildGlProgram(vertex.c_str(), fragment.c_str(), &log);
  if (!program) *errors += where + " " + log;
  return program;
}

}  // namespace

// The state behind ID3DXEffect. Techniques and parameters are held by pointer so that their name
// strings stay at one address while the lists grow, because the handles given to callers are
// pointers into those names.
struct ID3DXEffect::Impl {
  IDirect3DDevice9* device = nullptr;
  std::vector<std::unique_ptr<Technique>> techniques;
  std::vector<std::unique_ptr<Parameter>> parameters;
  // Points into techniques and owns nothing.
  Technique* current = nullptr;
  bool begun = false;
  bool saveState = true;
  // Index of the open pass, -1 when none is open; CommitChanges and EndPass refuse to work at -1.
  int pass = -1;
  std::vector<std::pair<DWORD, IDirect3DTexture9*>> saved;  // stage, texture before the effect
  std::string text;                                         // the effect's text (made whole)
  std::uint64_t text_id = 0;                                // its EffectTextId
  std::vector<Parameter> initial;                           // the parameters as they started

  // Drops the texture references, then hands over the programs, and releases the device last
  // because the backend is reached through it. The text is set only once creation has succeeded,
  // so a failed effect has an empty one: its programs are not kept, and they are deleted when the
  // local EffectPrograms goes out of scope.
  ~Impl() {
    for (auto& p : parameters)
      if (p->texture) p->texture->Release();
    for (auto& s : saved)
      if (s.second) s.second->Release();
    if (device && device->OnRenderThread()) {
      auto programs = std::make_shared<EffectPrograms>();
      programs->techniques = std::move(techniques);
      programs->parameters = std::move(initial);
      if (!text.empty())
        platform::gpu::GpuAccess::Backend(device)->KeepSpareEffect(std::move(text), std::move(programs));
    }
    if (device) device->Release();
  }

  // Takes the programs and starting parameters of a spare effect of the same text; false
  // when there is none.
  bool TakeSpare(const std::string& source) {
    // The spare comes back as a void pointer; the cast below relies on the destructor having
    // stored an EffectPrograms under this text.
    std::shared_ptr<void> spare = platform::gpu::GpuAccess::Backend(device)->TakeSpareEffect(source);
    if (!spare) return false;
    auto* programs = static_cast<EffectPrograms*>(spare.get());
    // Moving the techniques out leaves the spare with no programs to delete when it ends.
    techniques = std::move(programs->techniques);
    initial = std::move(programs->parameters);
    // Values restart from the stored initial ones, since the GL programs still hold whatever the
    // previous effect sent last. The order is kept because the passes' locations are indexed by
    // it.
    for (const Parameter& p : initial) parameters.push_back(std::make_unique<Parameter>(p));
    text = source;
    text_id = platform::gpu::EffectTextId(text);
    return true;
  }

  // Compares addresses first, which settles a handle from this effect without reading its
  // characters, then falls back to comparing the text as a name. Null finds nothing.
  Technique* FindTechnique(D3DXHANDLE handle) {
    if (!handle) return nullptr;
    for (auto& t : techniques)
      if (t->name.c_str() == handle) return t.get();
    for (auto& t : techniques)
      if (t->name == handle) return t.get();
    return nullptr;
  }

  // Same two-step lookup as FindTechnique: address first, then name.
  Parameter* FindParameter(D3DXHANDLE handle) {
    if (!handle) return nullptr;
    for (auto& p : parameters)
      if (p->name.c_str() == handle) return p.get();
    for (auto& p : parameters)
      if (p->name == handle) return p.get();
    return nullptr;
  }

  // Adds the pass's active uniforms as parameters and records their locations.
  bool Collect(Pass& pass, const platform::gpu::EffectSource& source, std::string* errors) {
    GLint active = 0;
    glGetProgramiv(pass.program, GL_ACTIVE_UNIFORMS, &active);
    pass.viewport = glGetUniformLocation(pass.program, "u_viewport");
    // Starts with one -1 for each parameter known so far. If pass 0 uses A and B, and pass 1 uses
    // B and C, pass 1 begins as [-1, -1] and ends as [-1, b, c]; creation later pads pass 0 to [a,
    // b, -1].
    pass.locations.assign(parameters.size(), -1);
    for (GLint i = 0; i < active; ++i) {
      char raw[256] = {};
      GLint count = 0;
      GLenum type = 0;
      glGetActiveUniform(pass.program, static_cast<GLuint>(i), sizeof raw, nullptr, &count, &type, raw);
      std::string name = raw;
      // GL reports an array under its first element, such as "weights[0]"; the parameter is called
      // "weights", and the location looked up by that bare name is the one of element 0.
      if (auto bracket = name.find('['); bracket != std::string::npos) name.resize(bracket);
      // The viewport is filled in by Upload and is not a parameter; names starting with gl_ are
      // built-ins that cannot be set.
      if (name == "u_viewport" || name.rfind("gl_", 0) == 0) continue;
      if (!IsSampler(type) && !Components(type)) {
        *errors += "effect: parameter \"" + name + "\" has a type effects do not set\n";
        return false;
      }
      Parameter* p = FindParameter(name.c_str());
      GLint location = glGetUniformLocation(pass.program, name.c_str());
      if (!p) {
        p = Add(name, type, count, source);
        // The new parameter was appended to the list, so this keeps locations the same length
        // before the entry is written below.
        pass.locations.push_back(-1);
        // The starting value comes from the first pass that uses the parameter; initialisers in
        // later passes are not read.
        ReadDefault(*p, pass.program, location);
      } else if (p->type != type || p->count != count) {
        *errors += "effect: parameter \"" + name + "\" differs between passes\n";
        return false;
      }
      pass.locations[Index(p)] = location;
    }
    return true;
  }

  // Expects a pointer taken from parameters, as FindParameter and Add return; the final 0 is not a
  // "not found" signal.
  std::size_t Index(const Parameter* p) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
      if (parameters[i].get() == p) return i;
    return 0;
  }

  // Sizes the value store by components times elements: a vec4 array of 3 gets 12 floats. A
  // sampler takes the unit the source assigns to its name, or the next free one.
  Parameter* Add(const std::string& name, GLenum type, GLint count, const platform::gpu::EffectSource& source) {
    auto p = std::make_unique<Parameter>();
    p->name = name;
    p->type = type;
    p->count = count;
    std::size_t n = static_cast<std::size_t>(Components(type)) * static_cast<std::size_t>(std::max(count, 1));
    if (IsFloatType(type)) p->floats.assign(n, 0.0f);
    else if (!IsSampler(type)) p->ints.assign(n, 0);
    if (IsSampler(type)) {
      for (const auto& [sampler, unit] : source.samplers)
        if (sampler == name) p->unit = unit;
      if (p->unit < 0) p->unit = NextFreeUnit(source);
    }
    parameters.push_back(std::move(p));
    return parameters.back().get();
  }

  // Skips units the source assigns, even to samplers that no pass uses, and units already given to
  // parameters. With 0 and 2 assigned by the source, the first unassigned sampler gets 1 and the
  // next gets 3. Value parameters keep unit -1 and so never block one.
  int NextFreeUnit(const platform::gpu::EffectSource& source) const {
    for (int unit = 0;; ++unit) {
      bool used = std::any_of(source.samplers.begin(), source.samplers.end(),
                              [&](const auto& s) { return s.second == unit; }) ||
                  std::any_of(parameters.begin(), parameters.end(), [&](const auto& q) { return q->unit == unit; });
      if (!used) return unit;
    }
  }

  // Initialisers written in the GLSL become the parameter's first value.
  static void ReadDefault(Parameter& p, GLuint program, GLint location) {
    // glGetUniform reads a single element, so arrays keep the zeros that Add gave them.
    if (location < 0 || p.count != 1) return;
    if (!p.floats.empty()) glGetUniformfv(program, location, p.floats.data());
    if (!p.ints.empty()) glGetUniformiv(program, location, p.ints.data());
  }

  // Sends the viewport and all parameters the open pass uses, changed or not. This also overwrites
  // values left in a program taken from a spare. Needs a current technique and an open pass.
  void Upload() {
    const Pass& pass = current->passes[static_cast<std::size_t>(this->pass)];
    // The glUniform calls below write to the program in use, so this has to come first.
    glUseProgram(pass.program);
    if (pass.viewport >= 0) {
      D3DVIEWPORT9 vp;
      device->GetViewport(&vp);
      // Width and height are at least 1, so a shader dividing by them does not meet zero.
      glUniform4f(pass.viewport, static_cast<float>(vp.X), static_cast<float>(vp.Y),
                  static_cast<float>(std::max<DWORD>(1, vp.Width)), static_cast<float>(std::max<DWORD>(1, vp.Height)));
    }
    for (std::size_t i = 0; i < parameters.size() && i < pass.locations.size(); ++i) {
      GLint loc = pass.locations[i];
      if (loc < 0) continue;
      Parameter& p = *parameters[i];
      if (IsSampler(p.type)) {
        // The same number serves as the sampler's GL unit and as the device's texture stage. With
        // no texture set, the stage keeps whatever is bound there.
        glUniform1i(loc, p.unit);
        if (p.texture) Bind(static_cast<DWORD>(p.unit), p.texture);
        continue;
      }
      Send(p, loc);
    }
  }

  // Picks the GL call by type and sends all elements of an array at once. Unsigned values are
  // stored in ints and passed on with their bits unchanged.
  static void Send(const Parameter& p, GLint loc) {
    const float* f = p.floats.data();
    const GLint* v = p.ints.data();
    GLsizei n = p.count;
    switch (p.type) {
      case GL_FLOAT: glUniform1fv(loc, n, f); break;
      case GL_FLOAT_VEC2: glUniform2fv(loc, n, f); break;
      case GL_FLOAT_VEC3: glUniform3fv(loc, n, f); break;
      case GL_FLOAT_VEC4: glUniform4fv(loc, n, f); break;
      case GL_FLOAT_MAT2: glUniformMatrix2fv(loc, n, GL_FALSE, f); break;
      case GL_FLOAT_MAT3: glUniformMatrix3fv(loc, n, GL_FALSE, f); break;
      case GL_FLOAT_MAT4: glUniformMatrix4fv(loc, n, GL_FALSE, f); break;
      case GL_INT: case GL_BOOL: glUniform1iv(loc, n, v); break;
      case GL_INT_VEC2: case GL_BOOL_VEC2: glUniform2iv(loc, n, v); break;
      case GL_INT_VEC3: case GL_BOOL_VEC3: glUniform3iv(loc, n, v); break;
      case GL_INT_VEC4: case GL_BOOL_VEC4: glUniform4iv(loc, n, v); break;
      case GL_UNSIGNED_INT: glUniform1uiv(loc, n, reinterpret_cast<const GLuint*>(v)); break;
      default: break;
    }
  }

  // Records a stage's earlier texture only the first time the effect touches it. Without that
  // check, a second pass or CommitChanges would save the effect's own texture, and End would
  // restore that one.
  void Bind(DWORD stage, IDirect3DTexture9* texture) {
    bool known = std::any_of(saved.begin(), saved.end(), [&](const auto& s) { return s.first == stage; });
    if (saveState && !known) {
      IDirect3DTexture9* before = nullptr;
      device->GetTexture(stage, &before);
      saved.emplace_back(stage, before);
    }
    device->SetTexture(stage, texture);
  }

  void RestoreState() {
    for (auto& [stage, texture] : saved) {
      // The saved entry's reference keeps the texture alive until the stage has it back, so
      // Release comes second.
      device->SetTexture(stage, texture);
      if (texture) texture->Release();
    }
    saved.clear();
  }
};

// There is no reference count: the first Release destroys the buffer.
ULONG ID3DXBuffer::Release() {
  delete this;
  return 0;
}

ID3DXEffect::ID3DXEffect() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
ID3DXEffect::~ID3DXEffect() = default;

ULONG ID3DXEffect::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG ID3DXEffect::Release() {
  // The count is copied to a local because refs_ cannot be read after the delete. It starts at 1,
  // the creator's reference.
  int left = --refs_;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return static_cast<ULONG>(left);
}

// The handle is the address of the name inside the effect, so it must not be used after the effect
// is gone.
D3DXHANDLE ID3DXEffect::GetTechniqueByName(const char* name) {
  Technique* t = impl_->FindTechnique(name);
  return t ? t->name.c_str() : nullptr;
}

D3DXHANDLE ID3DXEffect::GetParameterByName(D3DXHANDLE parent, const char* name) {
  if (parent) return nullptr;
  Parameter* p = impl_->FindParameter(name);
  return p ? p->name.c_str() : nullptr;
}

D3DXHANDLE ID3DXEffect::GetCurrentTechnique() { return impl_->current ? impl_->current->name.c_str() : nullptr; }

HRESULT ID3DXEffect::SetTechnique(D3DXHANDLE technique) {
  Technique* t = impl_->FindTechnique(technique);
  if (!t) return D3DERR_INVALIDCALL;
  impl_->current = t;
  return D3D_OK;
}

// Fails without a technique or when already begun, so Begin calls do not nest. With
// D3DXFX_DONOTSAVESTATE no earlier textures are recorded, and End leaves the effect's textures
// bound.
HRESULT ID3DXEffect::Begin(UINT* passes, DWORD flags) {
  if (!impl_->current || impl_->begun) return D3DERR_INVALIDCALL;
  impl_->begun = true;
  impl_->saveState = !(flags & D3DXFX_DONOTSAVESTATE);
  impl_->pass = -1;
  if (passes) *passes = static_cast<UINT>(impl_->current->passes.size());
  return D3D_OK;
}

// Needs Begin first and the render thread, since it makes GL calls. Opening another pass without
// EndPass simply switches to it.
HRESULT ID3DXEffect::BeginPass(UINT pass) {
  if (!impl_->begun || pass >= impl_->current->passes.size() || !impl_->device->OnRenderThread())
    return D3DERR_INVALIDCALL;
  impl_->pass = static_cast<int>(pass);
  const GLuint program = impl_->current->passes[pass].program;
  impl_->device->SetProgram(program);
  // The pass is reported with its technique's position in the list, the same numbering
  // DrawUnderEffectPass takes together with the text.
  const auto technique = std::find_if(impl_->techniques.begin(), impl_->techniques.end(),
                                      [&](const auto& t) { return t.get() == impl_->current; });
  platform::gpu::GpuAccess::Backend(impl_->device)
      ->warmer.SetEffectPass({program, impl_->text_id, static_cast<std::uint32_t>(technique - impl_->techniques.begin()),
                              pass},
                             impl_->text);
  impl_->Upload();
  return D3D_OK;
}

// Values set while a pass is open reach the program only through this call or the next BeginPass.
HRESULT ID3DXEffect::CommitChanges() {
  if (impl_->pass < 0) return D3DERR_INVALIDCALL;
  impl_->Upload();
  return D3D_OK;
}

// Only marks the pass as closed; the program and the textures stay set until another pass begins
// or End runs.
HRESULT ID3DXEffect::EndPass() {
  if (impl_->pass < 0) return D3DERR_INVALIDCALL;
  impl_->pass = -1;
  return D3D_OK;
}

// Also closes a pass left open. Setting program 0 returns the device to its fixed-function
// emulation, and the saved textures go back last.
HRESULT ID3DXEffect::End() {
  if (!impl_->begun) return D3DERR_INVALIDCALL;
  impl_->begun = false;
  impl_->pass = -1;
  impl_->device->SetProgram(0);
  platform::gpu::GpuAccess::Backend(impl_->device)->warmer.EndEffectPass();
  impl_->RestoreState();
  return D3D_OK;
}

// Copies no more than the parameter holds, and a shorter input leaves the remaining values as they
// were. For integer and bool parameters each float is cut toward zero: 2.9 is stored as 2.
HRESULT ID3DXEffect::SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) {
  Parameter* p = impl_->FindParameter(parameter);
  if (!p || !values || IsSampler(p->type)) return D3DERR_INVALIDCALL;
  if (!p->floats.empty()) {
    std::copy_n(values, std::min<std::size_t>(count, p->floats.size()), p->floats.begin());
  } else {
    for (std::size_t i = 0; i < std::min<std::size_t>(count, p->ints.size()); ++i)
      p->ints[i] = static_cast<GLint>(values[i]);
  }
  return D3D_OK;
}

HRESULT ID3DXEffect::SetFloat(D3DXHANDLE parameter, float value) { return SetFloatArray(parameter, &value, 1); }
// Offers four floats, of which a smaller parameter takes the first ones: a vec3 gets x, y and z.
HRESULT ID3DXEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) {
  return value ? SetFloatArray(parameter, &value->x, 4) : D3DERR_INVALIDCALL;
}
HRESULT ID3DXEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value) {
  return value ? SetFloatArray(parameter, &value->m[0][0], 16) : D3DERR_INVALIDCALL;
}

// Sets the first component only. Once samplers are ruled out, one of the two stores has at least
// one entry, because Collect rejects types that have no components.
HRESULT ID3DXEffect::SetInt(D3DXHANDLE parameter, INT value) {
  Parameter* p = impl_->FindParameter(parameter);
  if (!p || IsSampler(p->type)) return D3DERR_INVALIDCALL;
  if (!p->ints.empty()) p->ints[0] = value;
  else p->floats[0] = static_cast<float>(value);
  return D3D_OK;
}

HRESULT ID3DXEffect::SetBool(D3DXHANDLE parameter, BOOL value) { return SetInt(parameter, value ? 1 : 0); }

// Copies bytes without converting, unlike SetFloatArray, so the data must already be in the
// parameter's own type. Eight bytes given to a vec4 change x and y only.
HRESULT ID3DXEffect::SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) {
  Parameter* p = impl_->FindParameter(parameter);
  if (!p || !data || IsSampler(p->type)) return D3DERR_INVALIDCALL;
  if (!p->floats.empty())
    std::memcpy(p->floats.data(), data, std::min<std::size_t>(bytes, p->floats.size() * 4));
  else
    std::memcpy(p->ints.data(), data, std::min<std::size_t>(bytes, p->ints.size() * 4));
  return D3D_OK;
}

// Null clears the parameter. The texture reaches its stage at the next BeginPass or CommitChanges.
HRESULT ID3DXEffect::SetTexture(D3DXHANDLE parameter, IDirect3DTexture9* texture) {
  Parameter* p = impl_->FindParameter(parameter);
  if (!p || !IsSampler(p->type)) return D3DERR_INVALIDCALL;
  // Taken before the old reference is dropped, so setting the same texture again cannot destroy
  // it.
  if (texture) texture->AddRef();
  if (p->texture) p->texture->Release();
  p->texture = texture;
  return D3D_OK;
}

HRESULT ID3DXEffect::GetFloat(D3DXHANDLE parameter, float* value) {
  Parameter* p = impl_->FindParameter(parameter);
  if (!p || !value || IsSampler(p->type)) return D3DERR_INVALIDCALL;
  *value = p->floats.empty() ? static_cast<float>(p->ints[0]) : p->floats[0];
  return D3D_OK;
}

// The defines, include, flags and pool arguments are ignored. Both outputs are cleared before the
// remaining checks, so a failed call leaves no stale pointer in them.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const void*, void*, DWORD, void*,
                         ID3DXEffect** effect, ID3DXBuffer** errors) {
  if (errors) *errors = nullptr;
  if (!effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  if (!device || !data || !device->OnRenderThread()) return D3DERR_INVALIDCALL;
  platform::gpu::EffectSource source;
  std::string messages;
  HRESULT hr = D3D_OK;
  // Releases the half-built effect on each early return; success hands its single reference to the
  // caller.
  std::unique_ptr<ID3DXEffect, void (*)(ID3DXEffect*)> made(new ID3DXEffect(), [](ID3DXEffect* e) { e->Release(); });
  auto& impl = *made->impl_;
  // Pairs with the Release in the destructor of Impl.
  device->AddRef();
  impl.device = device;
  std::string text(static_cast<const char*>(data), size);
  // A spare of the same text skips parsing and linking altogether.
  if (impl.TakeSpare(text)) {
    impl.current = impl.techniques.front().get();
    *effect = made.release();
    return D3D_OK;
  }
  if (!platform::gpu::ParseEffectSource(std::string_view(static_cast<const char*>(data), size), &source, &messages)) {
    hr = D3DXERR_INVALIDDATA;
  } else {
    for (const auto& t : source.techniques) {
      auto technique = std::make_unique<Technique>();
      technique->name = t.name;
      for (std::size_t i = 0; i < t.passes.size(); ++i) {
        Pass pass;
        pass.program = LinkPass(source, t.passes[i], t.name + " pass " + std::to_string(i), &messages);
        // Stored before Collect runs, so that the technique owns the program even if its uniforms
        // are refused. After a failure the loop goes on, and the messages cover the other passes
        // too.
        technique->passes.push_back(pass);
        if (!pass.program || !impl.Collect(technique->passes.back(), source, &messages)) hr = E_FAIL;
      }
      impl.techniques.push_back(std::move(technique));
    }
    // Parameters found in later passes are unknown to earlier ones.
    for (auto& t : impl.techniques)
      for (auto& pass : t->passes) pass.locations.resize(impl.parameters.size(), -1);
  }
  if (FAILED(hr)) {
    if (errors && !messages.empty()) *errors = new ID3DXBuffer(messages);
    return hr;
  }
  impl.current = impl.techniques.front().get();
  // Set only now, past the failure return, because a non-empty text is what lets the destructor
  // keep the programs as a spare.
  impl.text = std::move(text);
  impl.text_id = platform::gpu::EffectTextId(impl.text);
  // Copied before the caller can set anything, so a later effect made from the spare starts with
  // the same values.
  for (const auto& p : impl.parameters) impl.initial.push_back(*p);
  *effect = made.release();
  return D3D_OK;
}

bool platform::gpu::DrawUnderEffectPass(IDirect3DDevice9* device, const std::string& text, std::uint32_t technique,
                                        std::uint32_t pass, std::uint64_t keep_frames,
                                        const std::function<void()>& draw) {
  ID3DXEffect* effect = nullptr;
  if (FAILED(D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                              &effect, nullptr)))
    return false;
  auto& impl = *effect->impl_;
  UINT passes = 0;
  // The chain stops at the first failure. Passing the technique's own name pointer makes the
  // lookup match by address, so the number selects exactly that technique.
  const bool drawn = technique < impl.techniques.size() &&
                     SUCCEEDED(effect->SetTechnique(impl.techniques[technique]->name.c_str())) &&
                     SUCCEEDED(effect->Begin(&passes, 0)) && pass < passes && SUCCEEDED(effect->BeginPass(pass));
  if (drawn) {
    draw();
    effect->EndPass();
  }
  // Begin may have succeeded while the pass number was out of range, so this tests begun and not
  // drawn.
  if (impl.begun) effect->End();
  // Must come before HoldSpareEffect: destroying the effect is what puts its programs among the
  // spares. The impl reference is dead from here on.
  effect->Release();
  GpuAccess::Backend(device)->HoldSpareEffect(text, keep_frames);
  return drawn;
}
