// The text form of our effect files, which stand in for compiled and source D3DX effects:
// GLSL stages grouped into techniques and passes by "@" directives.
//
//   // comment lines and blank lines outside blocks are ignored
//   @sampler Image 0        GLSL sampler uniform -> texture stage (else by first use)
//   @common                 GLSL put in front of every stage of every pass
//   @technique universal
//   @pass                   (an optional name may follow)
//   @vertex screen          the built-in stage for pre-transformed vertices, or
//   @vertex                 followed by the GLSL of the vertex stage
//   @fragment               followed by the GLSL of the fragment stage
//
// Each stage is compiled as "#version 330 core", the @common text and its own text. Vertex
// inputs use the device's attribute locations (position 0, diffuse 2, coordinates 4…);
// the screen stage passes on v_diffuse, v_tex0 and v_tex1.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::gpu {

struct EffectPassSource {
  std::string name;
  bool screenVertex = false;
  std::string vertex;
  std::string fragment;
};

struct EffectTechniqueSource {
  std::string name;
  std::vector<EffectPassSource> passes;
};

struct EffectSource {
  std::string common;
  std::vector<std::pair<std::string, int>> samplers;
  std::vector<EffectTechniqueSource> techniques;
};

// False with one "effect(LINE): error: …" line per problem in *errors.
bool ParseEffectSource(std::string_view text, EffectSource* out, std::string* errors);

// The vertex stage of "@vertex screen".
extern const char kScreenVertexStage[];

// The whole text of a pass's two stages as they are compiled (vertex, fragment).
std::pair<std::string, std::string> PassStages(const EffectSource& source, const EffectPassSource& pass);

}  // namespace platform::gpu
