#include "platform/gpu/ff_program.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/log.h"
#include "platform/gpu/d3dx_math.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_program.h"

namespace platform::gpu {
namespace {

// Every stage the capabilities report.
constexpr int kStages = 8;

const char kVertexShader[] = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 3) in vec4 a_specular;
layout(location = 4) in vec4 a_tex0;
layout(location = 5) in vec4 a_tex1;
layout(location = 6) in vec4 a_tex2;
layout(location = 7) in vec4 a_tex3;
layout(location = 8) in vec4 a_tex4;
layout(location = 9) in vec4 a_tex5;
layout(location = 10) in vec4 a_tex6;
layout(location = 11) in vec4 a_tex7;

uniform int u_rhw;
uniform vec4 u_viewport;
uniform mat4 u_world, u_worldview, u_wvp, u_normal_matrix;
uniform int u_has_normal, u_has_diffuse, u_has_specular;
uniform int u_tex_size[8];
uniform int u_lighting, u_light_count;
uniform vec4 u_light_diffuse[8], u_light_specular[8], u_light_ambient[8];
uniform vec4 u_light_position[8], u_light_direction[8], u_light_atten[8], u_light_spot[8];
uniform vec4 u_mat_diffuse, u_mat_ambient, u_mat_specular, u_mat_emissive, u_global_ambient;
uniform float u_mat_power;
uniform ivec4 u_mat_source;
uniform int u_local_viewer, u_normalize, u_specular_enable;
uniform int u_fog_vertex_mode, u_range_fog, u_wfog;
uniform vec3 u_fog_params_vs;
uniform int u_tci[8], u_ttff[8];
uniform mat4 u_tex_matrix[8];
uniform int u_clip_mask;
uniform vec4 u_clip_plane[6];

out vec4 v_diffuse;
out vec4 v_specular;
flat out vec4 v_diffuse_flat;
flat out vec4 v_specular_flat;
out vec4 v_tc[8];
out float v_fog;
out float v_depth;
out float gl_ClipDistance[6];

float FogFactor(int mode, float d) {
  if (mode == 3) return clamp((u_fog_params_vs.y - d) / (u_fog_params_vs.y - u_fog_params_vs.x), 0.0, 1.0);
  if (mode == 1) return clamp(exp(-d * u_fog_params_vs.z), 0.0, 1.0);
  if (mode == 2) { float x = d * u_fog_params_vs.z; return clamp(exp(-x * x), 0.0, 1.0); }
  return 1.0;
}

vec4 Source(int s, vec4 material, vec4 c1, vec4 c2) {
  if (s == 1 && u_has_diffuse != 0) return c1;
  if (s == 2 && u_has_specular != 0) return c2;
  return material;
}

vec4 TexSet(int i) {
  if (i == 0) return a_tex0;
  if (i == 1) return a_tex1;
  if (i == 2) return a_tex2;
  if (i == 3) return a_tex3;
  if (i == 4) return a_tex4;
  if (i == 5) return a_tex5;
  if (i == 6) return a_tex6;
  return a_tex7;
}

void main() {
  vec4 diffuse = u_has_diffuse != 0 ? a_diffuse : vec4(1.0);
  vec4 specular = u_has_specular != 0 ? a_specular : vec4(0.0);
  vec3 view_pos = vec3(0.0);
  vec3 n = vec3(0.0);
  v_fog = u_has_specular != 0 ? specular.a : 1.0;
  if (u_rhw != 0) {
    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
    // Screen pixels have their centres on integer coordinates.
    vec2 ndc = (a_position.xy + 0.5 - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
    gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);
    v_depth = u_wfog != 0 ? w : a_position.z;
    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = 1.0;
  } else {
    vec4 pos = a_position;
    vec4 clip = u_wvp * pos;
    view_pos = (u_worldview * pos).xyz;
    if (u_has_normal != 0) n = mat3(u_normal_matrix) * a_normal;
    if (u_normalize != 0 && dot(n, n) > 0.0) n = normalize(n);
    gl_Position = vec4(clip.x + clip.w / u_viewport.z, -clip.y + clip.w / u_viewport.w, 2.0 * clip.z - clip.w, clip.w);
    v_depth = u_wfog != 0 ? clip.w : clip.z / clip.w;
    if (u_fog_vertex_mode != 0) v_fog = FogFactor(u_fog_vertex_mode, u_range_fog != 0 ? length(view_pos) : view_pos.z);
    vec4 world_pos = u_world * pos;
    for (int i = 0; i < 6; ++i)
      gl_ClipDistance[i] = (u_clip_mask & (1 << i)) != 0 ? dot(world_pos, u_clip_plane[i]) : 1.0;
    if (u_lighting != 0) {
      vec4 md = Source(u_mat_source.x, u_mat_diffuse, diffuse, specular);
      vec4 ms = Source(u_mat_source.y, u_mat_specular, diffuse, specular);
      vec4 ma = Source(u_mat_source.z, u_mat_ambient, diffuse, specular);
      vec4 me = Source(u_mat_source.w, u_mat_emissive, diffuse, specular);
      vec3 amb = u_global_ambient.rgb, dif = vec3(0.0), spe = vec3(0.0);
      vec3 V = u_local_viewer != 0 ? -normalize(view_pos) : vec3(0.0, 0.0, -1.0);
      for (int i = 0; i < u_light_count; ++i) {
        vec3 L;
        float atten = 1.0;
        int type = int(u_light_spot[i].w);
        if (type == 3) {
          L = -u_light_direction[i].xyz;
        } else {
          vec3 d = u_light_position[i].xyz - view_pos;
          float dist = length(d);
          if (dist > u_light_atten[i].w) continue;
          L = dist > 0.0 ? d / dist : vec3(0.0);
          float denom = u_light_atten[i].x + u_light_atten[i].y * dist + u_light_atten[i].z * dist * dist;
          atten = denom > 0.0 ? 1.0 / denom : 1.0;
          if (type == 2) {
            float rho = dot(-L, u_light_direction[i].xyz);
            float ct = u_light_spot[i].x, cp = u_light_spot[i].y;
            float spot = rho > ct ? 1.0 : (rho <= cp ? 0.0 : pow((rho - cp) / (ct - cp), u_light_spot[i].z));
            atten *= spot;
          }
        }
        amb += u_light_ambient[i].rgb * atten;
        float ndl = max(dot(n, L), 0.0);
        dif += u_light_diffuse[i].rgb * ndl * atten;
        if (u_specular_enable != 0 && ndl > 0.0) {
          float nh = max(dot(n, normalize(L + V)), 0.0);
          if (nh > 0.0) spe += u_light_specular[i].rgb * pow(nh, u_mat_power) * atten;
        }
      }
      diffuse = vec4(clamp(me.rgb + ma.rgb * amb + md.rgb * dif, 0.0, 1.0), md.a);
      specular = vec4(clamp(ms.rgb * spe, 0.0, 1.0), specular.a);
    }
  }
  for (int s = 0; s < 8; ++s) {
    int set = u_tci[s] & 0xFFFF, gen = u_tci[s] >> 16;
    vec4 tc;
    if (gen == 1) tc = vec4(n, 1.0);
    else if (gen == 2) tc = vec4(view_pos, 1.0);
    else if (gen == 3) tc = vec4(reflect(normalize(view_pos), n), 1.0);
    else {
      int size = u_tex_size[set];
      tc = TexSet(set);
      // Missing components read (…, 1, 0) so that 2D transforms translate with row 3.
      if (size <= 1) tc.y = size == 1 ? 1.0 : 0.0;
      if (size <= 2) tc.z = size == 2 ? 1.0 : 0.0;
      if (size <= 3) tc.w = size == 3 ? 1.0 : 0.0;
    }
    if ((u_ttff[s] & 0xFF) != 0) tc = u_tex_matrix[s] * tc;
    v_tc[s] = tc;
  }
  v_diffuse = diffuse;
  v_specular = specular;
  v_diffuse_flat = diffuse;
  v_specular_flat = specular;
}
)";

const char kFragmentShader[] = R"(#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
flat in vec4 v_diffuse_flat;
flat in vec4 v_specular_flat;
in vec4 v_tc[8];
in float v_fog;
in float v_depth;

uniform sampler2D u_sampler0, u_sampler1, u_sampler2, u_sampler3, u_sampler4, u_sampler5, u_sampler6, u_sampler7;
uniform int u_has_texture[8];
uniform int u_stage_count;
uniform int u_color_op[8], u_alpha_op[8], u_color_arg1[8], u_color_arg2[8], u_color_arg0[8];
uniform int u_alpha_arg1[8], u_alpha_arg2[8], u_alpha_arg0[8], u_result_arg[8];
uniform vec4 u_stage_constant[8];
uniform int u_projected[8];
uniform vec4 u_tfactor;
uniform int u_flat, u_specular_add, u_fog_mode;
uniform vec3 u_fog_params, u_fog_color;
uniform int u_alpha_func, u_alpha_ref;

out vec4 o_colour;

vec2 Coord(vec4 tc, int p) {
  if (p == 1) return tc.xy / tc.y;
  if (p == 2) return tc.xy / tc.z;
  if (p == 3) return tc.xy / tc.w;
  return tc.xy;
}

vec4 Arg(int a, int stage, vec4 diffuse, vec4 cur, vec4 tex, vec4 spec, vec4 temp) {
  int s = a & 15;
  vec4 v;
  if (s == 0) v = diffuse;
  else if (s == 1) v = cur;
  else if (s == 2) v = tex;
  else if (s == 3) v = u_tfactor;
  else if (s == 4) v = spec;
  else if (s == 5) v = temp;
  else v = u_stage_constant[stage];
  if ((a & 16) != 0) v = 1.0 - v;
  if ((a & 32) != 0) v = vec4(v.a);
  return v;
}

vec4 Op(int op, vec4 a1, vec4 a2, vec4 a0, vec4 diffuse, vec4 tex, vec4 cur) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return a1 * a2 * 2.0;
  if (op == 6) return a1 * a2 * 4.0;
  if (op == 7) return a1 + a2;
  if (op == 8) return a1 + a2 - 0.5;
  if (op == 9) return (a1 + a2 - 0.5) * 2.0;
  if (op == 10) return a1 - a2;
  if (op == 11) return a1 + a2 - a1 * a2;
  if (op == 12) return mix(a2, a1, diffuse.a);
  if (op == 13) return mix(a2, a1, tex.a);
  if (op == 14) return mix(a2, a1, u_tfactor.a);
  if (op == 15) return a1 + a2 * (1.0 - tex.a);
  if (op == 16) return mix(a2, a1, cur.a);
  if (op == 18) return vec4(a1.rgb + a1.a * a2.rgb, a1.a);
  if (op == 19) return vec4(a1.rgb * a2.rgb + a1.a, a1.a);
  if (op == 20) return vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a);
  if (op == 21) return vec4((1.0 - a1.rgb) * a2.rgb + a1.a, a1.a);
  if (op == 24) return vec4(clamp(dot(a1.rgb - 0.5, a2.rgb - 0.5) * 4.0, 0.0, 1.0));
  if (op == 25) return a0 + a1 * a2;
  if (op == 26) return a0 * a1 + (1.0 - a0) * a2;
  return a1;
}

float FogFactor(int mode, float d) {
  if (mode == 3) return clamp((u_fog_params.y - d) / (u_fog_params.y - u_fog_params.x), 0.0, 1.0);
  if (mode == 1) return clamp(exp(-d * u_fog_params.z), 0.0, 1.0);
  if (mode == 2) { float x = d * u_fog_params.z; return clamp(exp(-x * x), 0.0, 1.0); }
  return 1.0;
}

void main() {
  vec4 diffuse = u_flat != 0 ? v_diffuse_flat : v_diffuse;
  vec4 spec = u_flat != 0 ? v_specular_flat : v_specular;
  vec4 texs[8];
  texs[0] = u_has_texture[0] != 0 ? texture(u_sampler0, Coord(v_tc[0], u_projected[0])) : vec4(1.0);
  texs[1] = u_has_texture[1] != 0 ? texture(u_sampler1, Coord(v_tc[1], u_projected[1])) : vec4(1.0);
  texs[2] = u_has_texture[2] != 0 ? texture(u_sampler2, Coord(v_tc[2], u_projected[2])) : vec4(1.0);
  texs[3] = u_has_texture[3] != 0 ? texture(u_sampler3, Coord(v_tc[3], u_projected[3])) : vec4(1.0);
  texs[4] = u_has_texture[4] != 0 ? texture(u_sampler4, Coord(v_tc[4], u_projected[4])) : vec4(1.0);
  texs[5] = u_has_texture[5] != 0 ? texture(u_sampler5, Coord(v_tc[5], u_projected[5])) : vec4(1.0);
  texs[6] = u_has_texture[6] != 0 ? texture(u_sampler6, Coord(v_tc[6], u_projected[6])) : vec4(1.0);
  texs[7] = u_has_texture[7] != 0 ? texture(u_sampler7, Coord(v_tc[7], u_projected[7])) : vec4(1.0);
  vec4 cur = diffuse, temp = vec4(0.0);
  for (int i = 0; i < 8; ++i) {
    if (i >= u_stage_count) break;
    vec4 tex = texs[i];
    vec3 rgb = Op(u_color_op[i], Arg(u_color_arg1[i], i, diffuse, cur, tex, spec, temp),
                  Arg(u_color_arg2[i], i, diffuse, cur, tex, spec, temp),
                  Arg(u_color_arg0[i], i, diffuse, cur, tex, spec, temp), diffuse, tex, cur).rgb;
    float a = cur.a;
    if (u_alpha_op[i] != 1)
      a = Op(u_alpha_op[i], Arg(u_alpha_arg1[i], i, diffuse, cur, tex, spec, temp),
             Arg(u_alpha_arg2[i], i, diffuse, cur, tex, spec, temp),
             Arg(u_alpha_arg0[i], i, diffuse, cur, tex, spec, temp), diffuse, tex, cur).a;
    vec4 res = u_color_op[i] == 24 ? vec4(rgb.r) : vec4(rgb, a);
    res = clamp(res, 0.0, 1.0);
    if (u_result_arg[i] == 5) temp = res; else cur = res;
  }
  vec4 colour = cur;
  if (u_specular_add != 0) colour.rgb = clamp(colour.rgb + spec.rgb, 0.0, 1.0);
  if (u_fog_mode != 0) {
    float f = u_fog_mode == 1 ? v_fog : FogFactor(u_fog_mode - 1, v_depth);
    colour.rgb = mix(u_fog_color, colour.rgb, clamp(f, 0.0, 1.0));
  }
  if (u_alpha_func != 8) {
    int a = int(floor(colour.a * 255.0 + 0.5));
    bool pass;
    if (u_alpha_func == 1) pass = false;
    else if (u_alpha_func == 2) pass = a < u_alpha_ref;
    else if (u_alpha_func == 3) pass = a == u_alpha_ref;
    else if (u_alpha_func == 4) pass = a <= u_alpha_ref;
    else if (u_alpha_func == 5) pass = a > u_alpha_ref;
    else if (u_alpha_func == 6) pass = a != u_alpha_ref;
    else if (u_alpha_func == 7) pass = a >= u_alpha_ref;
    else pass = true;
    if (!pass) discard;
  }
  o_colour = colour;
}
)";

void Colour(GLint loc, const D3DCOLORVALUE& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }
void Colour(GLint loc, D3DCOLOR c) {
  glUniform4f(loc, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
              ((c >> 24) & 0xFF) / 255.0f);
}
float AsFloat(DWORD v) { return std::bit_cast<float>(v); }

}  // namespace

GLint FixedFunctionProgram::Loc(const char* name) const { return glGetUniformLocation(program_, name); }

bool FixedFunctionProgram::Build() {
  std::string log;
  program_ = BuildGlProgram(kVertexShader, kFragmentShader, &log);
  if (!program_) {
    LogPrint("fixed-function program: %s", log.c_str());
    return false;
  }
  auto& l = loc_;
  l = {Loc("u_rhw"), Loc("u_viewport"), Loc("u_world"), Loc("u_worldview"), Loc("u_wvp"), Loc("u_normal_matrix"),
       Loc("u_has_normal"), Loc("u_has_diffuse"), Loc("u_has_specular"), Loc("u_tex_size"),
       Loc("u_lighting"), Loc("u_light_count"), Loc("u_light_diffuse"), Loc("u_light_specular"),
       Loc("u_light_ambient"), Loc("u_light_position"), Loc("u_light_direction"), Loc("u_light_atten"),
       Loc("u_light_spot"), Loc("u_mat_diffuse"), Loc("u_mat_ambient"), Loc("u_mat_specular"),
       Loc("u_mat_emissive"), Loc("u_mat_power"), Loc("u_global_ambient"), Loc("u_mat_source"),
       Loc("u_local_viewer"), Loc("u_normalize"), Loc("u_specular_enable"),
       Loc("u_fog_vertex_mode"), Loc("u_range_fog"), Loc("u_fog_params_vs"), Loc("u_wfog"), Loc("u_tci"),
       Loc("u_ttff"), Loc("u_tex_matrix"), Loc("u_clip_mask"), Loc("u_clip_plane"),
       Loc("u_has_texture"), Loc("u_stage_count"), Loc("u_color_op"), Loc("u_alpha_op"), Loc("u_color_arg1"),
       Loc("u_color_arg2"), Loc("u_color_arg0"), Loc("u_alpha_arg1"), Loc("u_alpha_arg2"), Loc("u_alpha_arg0"),
       Loc("u_result_arg"), Loc("u_stage_constant"), Loc("u_projected"), Loc("u_tfactor"), Loc("u_flat"),
       Loc("u_specular_add"), Loc("u_fog_mode"), Loc("u_fog_params"), Loc("u_fog_color"), Loc("u_alpha_func"),
       Loc("u_alpha_ref")};
  glUseProgram(program_);
  const char* samplers[] = {"u_sampler0", "u_sampler1", "u_sampler2", "u_sampler3",
                            "u_sampler4", "u_sampler5", "u_sampler6", "u_sampler7"};
  for (int i = 0; i < 8; ++i) glUniform1i(Loc(samplers[i]), i);
  return true;
}

void FixedFunctionProgram::Destroy() {
  if (program_) glDeleteProgram(program_);
  program_ = 0;
}

void FixedFunctionProgram::Upload(const GpuDeviceState& s, const VertexLayout& layout, unsigned dirty,
                                  bool layout_changed) {
  const auto& l = loc_;
  const auto& rs = s.render;
  if (layout_changed) {
    glUniform1i(l.rhw, layout.pretransformed);
    glUniform1i(l.has_normal, layout.has_normal);
    glUniform1i(l.has_diffuse, layout.has_diffuse);
    glUniform1i(l.has_specular, layout.has_specular);
    glUniform1iv(l.tex_size, 8, layout.texcoord_size);
  }
  if (dirty & (kDirtyTransforms | kDirtyViewport)) {
    D3DXMATRIX world = s.world[0], view = s.view, proj = s.projection;
    D3DXMATRIX wv = world * view, wvp = wv * proj, inv;
    if (!D3DXMatrixInverse(&inv, nullptr, &wv)) D3DXMatrixIdentity(&inv);
    D3DXMATRIX normal;
    D3DXMatrixTranspose(&normal, &inv);
    glUniformMatrix4fv(l.world, 1, GL_FALSE, &world.m[0][0]);
    glUniformMatrix4fv(l.worldview, 1, GL_FALSE, &wv.m[0][0]);
    glUniformMatrix4fv(l.wvp, 1, GL_FALSE, &wvp.m[0][0]);
    glUniformMatrix4fv(l.normal_matrix, 1, GL_FALSE, &normal.m[0][0]);
    glUniform4f(l.viewport, static_cast<float>(s.viewport.X), static_cast<float>(s.viewport.Y),
                static_cast<float>(std::max<DWORD>(1, s.viewport.Width)),
                static_cast<float>(std::max<DWORD>(1, s.viewport.Height)));
    glUniform1i(l.wfog, proj._34 != 0.0f);
  }
  if (dirty & (kDirtyLights | kDirtyTransforms)) {
    glUniform1i(l.lighting, rs[D3DRS_LIGHTING] != 0);
    glUniform1i(l.local_viewer, rs[D3DRS_LOCALVIEWER] != 0);
    glUniform1i(l.normalize, rs[D3DRS_NORMALIZENORMALS] != 0);
    glUniform1i(l.specular_enable, rs[D3DRS_SPECULARENABLE] != 0);
    bool cv = rs[D3DRS_COLORVERTEX] != 0;
    glUniform4i(l.mat_source, cv ? rs[D3DRS_DIFFUSEMATERIALSOURCE] : 0, cv ? rs[D3DRS_SPECULARMATERIALSOURCE] : 0,
                cv ? rs[D3DRS_AMBIENTMATERIALSOURCE] : 0, cv ? rs[D3DRS_EMISSIVEMATERIALSOURCE] : 0);
    Colour(l.global_ambient, rs[D3DRS_AMBIENT]);
    float diffuse[32] = {}, specular[32] = {}, ambient[32] = {}, position[32] = {}, direction[32] = {},
          atten[32] = {}, spot[32] = {};
    int count = 0;
    D3DXMATRIX view = s.view;
    for (const auto& [index, slot] : s.lights) {
      if (!slot.enabled || count == 8) continue;
      const D3DLIGHT9& L = slot.light;
      float* d = diffuse + count * 4;
      d[0] = L.Diffuse.r, d[1] = L.Diffuse.g, d[2] = L.Diffuse.b, d[3] = L.Diffuse.a;
      float* sp = specular + count * 4;
      sp[0] = L.Specular.r, sp[1] = L.Specular.g, sp[2] = L.Specular.b, sp[3] = L.Specular.a;
      float* a = ambient + count * 4;
      a[0] = L.Ambient.r, a[1] = L.Ambient.g, a[2] = L.Ambient.b, a[3] = L.Ambient.a;
      D3DXVECTOR3 p = L.Position, dir = L.Direction;
      D3DXVec3TransformCoord(&p, &p, &view);
      D3DXVec3TransformNormal(&dir, &dir, &view);
      D3DXVec3Normalize(&dir, &dir);
      position[count * 4] = p.x, position[count * 4 + 1] = p.y, position[count * 4 + 2] = p.z;
      direction[count * 4] = dir.x, direction[count * 4 + 1] = dir.y, direction[count * 4 + 2] = dir.z;
      atten[count * 4] = L.Attenuation0, atten[count * 4 + 1] = L.Attenuation1;
      atten[count * 4 + 2] = L.Attenuation2, atten[count * 4 + 3] = L.Range;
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
    int count = 0;
    while (count < kStages && s.stage[count][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++count;
    GLint has_texture[kStages], tci[kStages], ttff[kStages], projected[kStages];
    GLint ops[11][kStages];
    float constants[4 * kStages];
    const D3DTEXTURESTAGESTATETYPE kinds[11] = {D3DTSS_COLOROP,   D3DTSS_ALPHAOP,   D3DTSS_COLORARG1,
                                                D3DTSS_COLORARG2, D3DTSS_COLORARG0, D3DTSS_ALPHAARG1,
                                                D3DTSS_ALPHAARG2, D3DTSS_ALPHAARG0, D3DTSS_RESULTARG};
    for (int i = 0; i < kStages; ++i) {
      has_texture[i] = s.textures[i] != nullptr;
      tci[i] = static_cast<GLint>(s.stage[i][D3DTSS_TEXCOORDINDEX]);
      DWORD flags = s.stage[i][D3DTSS_TEXTURETRANSFORMFLAGS];
      ttff[i] = static_cast<GLint>(flags);
      projected[i] = (flags & D3DTTFF_PROJECTED) && (flags & 0xFF) >= 2 ? static_cast<GLint>((flags & 0xFF) - 1) : 0;
      for (int k = 0; k < 9; ++k) ops[k][i] = static_cast<GLint>(s.stage[i][kinds[k]]);
      // A stage without a texture whose operation reads the texture passes the current
      // colour on, as the untextured fills and vertex-coloured draws of the game expect.
      if (!has_texture[i]) {
        auto reads_texture = [&](int op, int a1, int a2, int a0) {
          return (ops[a1][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE ||
                 (op != D3DTOP_SELECTARG1 && (ops[a2][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
                 ((op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP) && (ops[a0][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE);
        };
        if (ops[0][i] != D3DTOP_SELECTARG2 || (ops[3][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
          if (reads_texture(ops[0][i], 2, 3, 4)) ops[0][i] = D3DTOP_SELECTARG1, ops[2][i] = D3DTA_CURRENT;
        if (ops[1][i] != D3DTOP_DISABLE && (ops[1][i] != D3DTOP_SELECTARG2 || (ops[6][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE))
          if (reads_texture(ops[1][i], 5, 6, 7)) ops[1][i] = D3DTOP_SELECTARG1, ops[5][i] = D3DTA_CURRENT;
      }
      D3DCOLOR c = s.stage[i][D3DTSS_CONSTANT];
      constants[i * 4] = ((c >> 16) & 0xFF) / 255.0f, constants[i * 4 + 1] = ((c >> 8) & 0xFF) / 255.0f;
      constants[i * 4 + 2] = (c & 0xFF) / 255.0f, constants[i * 4 + 3] = ((c >> 24) & 0xFF) / 255.0f;
    }
    glUniform1iv(l.has_texture, kStages, has_texture);
    glUniform1i(l.stage_count, count);
    GLint locs[9] = {l.color_op, l.alpha_op, l.color_arg1, l.color_arg2, l.color_arg0,
                     l.alpha_arg1, l.alpha_arg2, l.alpha_arg0, l.result_arg};
    for (int k = 0; k < 9; ++k) glUniform1iv(locs[k], kStages, ops[k]);
    glUniform4fv(l.stage_constant, kStages, constants);
    glUniform1iv(l.tci, kStages, tci);
    glUniform1iv(l.ttff, kStages, ttff);
    glUniform1iv(l.projected, kStages, projected);
    glUniformMatrix4fv(l.tex_matrix, kStages, GL_FALSE, &s.texture[0].m[0][0]);
    Colour(l.tfactor, rs[D3DRS_TEXTUREFACTOR]);
  }
  if (dirty & (kDirtyFog | kDirtyLights)) {
    int mode = 0;
    if (rs[D3DRS_FOGENABLE]) mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? 1 + static_cast<int>(rs[D3DRS_FOGTABLEMODE]) : 1;
    glUniform1i(l.fog_mode, mode);
    glUniform1i(l.fog_vertex_mode, rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE
                                        ? static_cast<int>(rs[D3DRS_FOGVERTEXMODE]) : 0);
    glUniform1i(l.range_fog, rs[D3DRS_RANGEFOGENABLE] != 0);
    float start = AsFloat(rs[D3DRS_FOGSTART]), end = AsFloat(rs[D3DRS_FOGEND]), density = AsFloat(rs[D3DRS_FOGDENSITY]);
    glUniform3f(l.fog_params, start, end, density);
    glUniform3f(l.fog_params_vs, start, end, density);
    D3DCOLOR c = rs[D3DRS_FOGCOLOR];
    glUniform3f(l.fog_color, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f);
    glUniform1i(l.specular_add, rs[D3DRS_SPECULARENABLE] != 0);
  }
  if (dirty & kDirtyAlphaTest) {
    glUniform1i(l.alpha_func, rs[D3DRS_ALPHATESTENABLE] ? static_cast<int>(rs[D3DRS_ALPHAFUNC]) : 8);
    glUniform1i(l.alpha_ref, static_cast<int>(rs[D3DRS_ALPHAREF] & 0xFF));
  }
  if (dirty & kDirtyRaster) glUniform1i(l.flat, rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT);
  if (dirty & kDirtyClipPlanes) {
    glUniform1i(l.clip_mask, static_cast<int>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F));
    glUniform4fv(l.clip_plane, 6, &s.clip_planes[0][0]);
  }
}

}  // namespace platform::gpu
