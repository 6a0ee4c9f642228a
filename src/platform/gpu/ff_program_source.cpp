// The GLSL text of the fixed-function emulation, specialised per state: everything the
// state decides (vertex inputs, lighting on or off, fog modes, texture coordinate sources,
// each stage's operation and arguments, alpha test) becomes a compile-time constant, so
// the compiler keeps only the code that state runs; the values (matrices, colours, lights,
// constants) stay uniforms.
#include <string>

#include "platform/gpu/ff_state_key.h"

namespace platform::gpu {
namespace {

// One text for both kinds of vertices. Transformed ones get y turned over and z taken from 0..w to
// -w..w, so z/w of 0.25 becomes -0.5; adding w / width moves them half a pixel, as one pixel spans
// 2 / width. Pre-transformed ones reach the same layout by arithmetic on their pixels, without
// matrices or lighting. Lighting runs in view space and replaces diffuse and specular, but keeps
// specular alpha, which is the fog factor when no vertex fog mode is set. Names such as u_rhw are
// constants put in at the marker, despite looking like uniforms.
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

// @STATE
uniform vec4 u_viewport;
uniform int u_light_count;
uniform vec4 u_light_diffuse[8], u_light_specular[8], u_light_ambient[8];
uniform vec4 u_light_position[8], u_light_direction[8], u_light_atten[8], u_light_spot[8];
uniform vec4 u_mat_diffuse, u_mat_ambient, u_mat_specular, u_mat_emissive, u_global_ambient;
uniform float u_mat_power;
uniform ivec4 u_mat_source;
uniform int u_local_viewer, u_normalize, u_specular_enable;
uniform int u_wfog;
uniform vec3 u_fog_params_vs;
uniform mat4 u_tex_matrix[8];
uniform vec4 u_clip_plane[6];

out vec4 v_diffuse;
out vec4 v_specular;
flat out vec4 v_diffuse_flat;
flat out vec4 v_specular_flat;
out vec4 v_tc0, v_tc1, v_tc2, v_tc3, v_tc4, v_tc5, v_tc6, v_tc7;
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

void SetTc(int s, vec4 tc) {
  if (s == 0) v_tc0 = tc;
  else if (s == 1) v_tc1 = tc;
  else if (s == 2) v_tc2 = tc;
  else if (s == 3) v_tc3 = tc;
  else if (s == 4) v_tc4 = tc;
  else if (s == 5) v_tc5 = tc;
  else if (s == 6) v_tc6 = tc;
  else v_tc7 = tc;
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
    // Planes clip only transformed vertices; an enabled one passes these whole.
    for (int i = 0; i < 6; ++i)
      if ((u_clip_mask & (1 << i)) != 0) gl_ClipDistance[i] = 1.0;
  } else {
    vec4 pos = a_position;
    vec4 clip = WVP * pos;
    view_pos = (WORLDVIEW * pos).xyz;
    if (u_has_normal != 0) n = mat3(NORMAL_MATRIX) * a_normal;
    if (u_normalize != 0 && dot(n, n) > 0.0) n = normalize(n);
    gl_Position = vec4(clip.x + clip.w / u_viewport.z, -clip.y + clip.w / u_viewport.w, 2.0 * clip.z - clip.w, clip.w);
    v_depth = u_wfog != 0 ? clip.w : clip.z / clip.w;
    if (u_fog_vertex_mode != 0) v_fog = FogFactor(u_fog_vertex_mode, u_range_fog != 0 ? length(view_pos) : view_pos.z);
    vec4 world_pos = WORLD * pos;
    for (int i = 0; i < 6; ++i)
      if ((u_clip_mask & (1 << i)) != 0) gl_ClipDistance[i] = dot(world_pos, u_clip_plane[i]);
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
    if (s >= u_stage_count) break;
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
    SetTc(s, tc);
  }
#if FF_SLOTS > 0
  v_slot = a_slot.x;
#endif
  v_diffuse = diffuse;
  v_specular = specular;
  v_diffuse_flat = diffuse;
  v_specular_flat = specular;
}
)";

// Runs the stages in order, each reading the result of the one before in cur, or temp when the
// result argument is 5. A stage without a texture reads white, alpha operation 1 leaves alpha as
// it was, and operation 24 spreads its dot product over all four channels. Results are clamped
// after each stage, so a doubled 0.75 goes on as 1.0. Fog mode 1 takes the vertex factor; higher
// ones compute it here with the mode less one, so 4 is linear. Alpha 0.5 is tested as 128.
// Specular is added before fog, and fog leaves alpha alone.
const char kFragmentShader[] = R"(#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
flat in vec4 v_diffuse_flat;
flat in vec4 v_specular_flat;
in vec4 v_tc0, v_tc1, v_tc2, v_tc3, v_tc4, v_tc5, v_tc6, v_tc7;
in float v_fog;
in float v_depth;

uniform sampler2D u_sampler0, u_sampler1, u_sampler2, u_sampler3, u_sampler4, u_sampler5, u_sampler6, u_sampler7;
uniform vec4 u_stage_constant[8];
uniform vec4 u_tfactor;
uniform vec3 u_fog_params, u_fog_color;
uniform int u_alpha_ref;
// @STATE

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
#if FF_SLOTS > 0
  texs[0] = u_has_texture[0] != 0 ? SlotTexture(Coord(v_tc0, u_projected[0])) : vec4(1.0);
#else
  texs[0] = u_has_texture[0] != 0 ? texture(u_sampler0, Coord(v_tc0, u_projected[0])) : vec4(1.0);
#endif
  texs[1] = u_has_texture[1] != 0 ? texture(u_sampler1, Coord(v_tc1, u_projected[1])) : vec4(1.0);
  texs[2] = u_has_texture[2] != 0 ? texture(u_sampler2, Coord(v_tc2, u_projected[2])) : vec4(1.0);
  texs[3] = u_has_texture[3] != 0 ? texture(u_sampler3, Coord(v_tc3, u_projected[3])) : vec4(1.0);
  texs[4] = u_has_texture[4] != 0 ? texture(u_sampler4, Coord(v_tc4, u_projected[4])) : vec4(1.0);
  texs[5] = u_has_texture[5] != 0 ? texture(u_sampler5, Coord(v_tc5, u_projected[5])) : vec4(1.0);
  texs[6] = u_has_texture[6] != 0 ? texture(u_sampler6, Coord(v_tc6, u_projected[6])) : vec4(1.0);
  texs[7] = u_has_texture[7] != 0 ? texture(u_sampler7, Coord(v_tc7, u_projected[7])) : vec4(1.0);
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

// Writes eight per-stage values as a constant array. GLSL can fold it once the stage loop is
// unrolled, which removes the branches this state does not take. values must point at eight ints
// or more; fewer would be read past their end.
std::string IntArray(const char* name, const int* values) {
  std::string out = "const int " + std::string(name) + "[8] = int[8](";
  // The eighth value closes the list: {2, 1, 1, 1, 1, 1, 1, 1} ends up as
  // "int[8](2,1,1,1,1,1,1,1);" and a newline.
  for (int i = 0; i < 8; ++i) out += std::to_string(values[i]) + (i < 7 ? "," : ");\n");
  return out;
}

// A single value in the same form, so that Int("u_flat", 1) gives "const int u_flat = 1;". The
// name has to match the shader text exactly, since that text does not declare it and would
// otherwise fail to compile.
std::string Int(const char* name, int value) {
  return "const int " + std::string(name) + " = " + std::to_string(value) + ";\n";
}

// The state's constants, after the number of batch slots (a preprocessor name: the slot's
// input and its use exist only with slots).
std::string SlotsDefine(int slots) { return "#define FF_SLOTS " + std::to_string(slots) + "\n"; }

// The fragment side of the slots: the texture of the vertex's slot, slot 0 being stage 0's
// own sampler. The slot is flat, one value for a whole triangle, so each 2x2 block of
// fragments takes one branch and the filtering's derivatives stay those of a lone texture.
std::string SlotFragmentSource(int slots) {
  // Without slots the main text samples u_sampler0 directly, under its #if, and nothing refers to
  // v_slot or SlotTexture.
  if (slots <= 0) return "";
  // For three slots this declares u_slot1 and u_slot2, then a function that tests v_slot against 1
  // and 2 and falls back to u_sampler0. The input must agree in type and flatness with the output
  // the vertex text declares, or the two stages do not link.
  std::string out = "flat in int v_slot;\n";
  for (int k = 1; k < slots; ++k) out += "uniform sampler2D u_slot" + std::to_string(k) + ";\n";
  out += "vec4 SlotTexture(vec2 c) {\n";
  // A chain of comparisons instead of an array of samplers: GLSL 3.30 allows sampler arrays to be
  // indexed by constant expressions alone, and the slot varies from triangle to triangle.
  for (int k = 1; k < slots; ++k)
    out += "  if (v_slot == " + std::to_string(k) + ") return texture(u_slot" + std::to_string(k) + ", c);\n";
  // Slot 0 ends here, and so does any number outside the range, so the function returns a colour
  // for every input.
  out += "  return texture(u_sampler0, c);\n}\n";
  return out;
}

// Puts the generated declarations where the marker stands. It comes after #version, which has to
// open the text, and before the functions that use the constants.
std::string WithState(const char* text, const std::string& state) {
  std::string out = text;
  // Each of the two texts holds the marker once, and 9 is its length. If an edit removed it, find
  // would give npos and replace would throw std::out_of_range, so the marker and this number
  // change together.
  const std::size_t at = out.find("// @STATE");
  out.replace(at, 9, state);
  return out;
}

}  // namespace

// Whatever is written into the text has to come from the key and take part in its comparison:
// programs are found again by key, and two states that differ in something left out of it would
// share one program.
std::string FfVertexSource(const FfStateKey& k) {
  // These names are read by the vertex text alone or by both texts. The three arrays serve the
  // coordinate loop: u_tci holds the set in its low 16 bits and the generation mode above them, so
  // 0x20000 takes the view-space position; u_tex_size is indexed by that set, not by the stage.
  std::string c = Int("u_rhw", k.rhw) + Int("u_has_normal", k.has_normal) + Int("u_has_diffuse", k.has_diffuse) +
                  Int("u_has_specular", k.has_specular) + Int("u_lighting", k.lighting) +
                  Int("u_fog_vertex_mode", k.fog_vertex_mode) + Int("u_range_fog", k.range_fog) +
                  Int("u_clip_mask", k.clip_mask) + Int("u_stage_count", k.stage_count) +
                  IntArray("u_tex_size", k.tex_size) + IntArray("u_tci", k.tci) + IntArray("u_ttff", k.ttff);
  // One integer pair serves both kinds of batching: x is the texture slot and y the world slot. It
  // is declared if either is in use, so a batch with worlds but no slots still has its input.
  if (k.slots > 0 || k.worlds > 0)
    c += "layout(location = " + std::to_string(kAttribSlot) + ") in ivec2 a_slot;\n";
  // Declared under the same condition as the #if in main that writes it and as the fragment side
  // that reads it.
  if (k.slots > 0) c += "flat out int v_slot;\n";
  // The world transforms: one, or an array the vertex's world slot picks from.
  if (k.worlds > 0) {
    // Even a count of 1 gives arrays, indexed by the vertex's world slot. Element k is what Build
    // looks up as "u_world[k]", with element 0 in the plain locations. A vertex's y has to stay
    // below this count, as the shader does not check it.
    const std::string n = std::to_string(k.worlds);
    // The macros let main say WORLD or WVP without knowing which form it got; all four matrices
    // are picked by the same index, so position, fog distance and normal agree.
    c += "uniform mat4 u_world[" + n + "], u_worldview[" + n + "], u_wvp[" + n + "], u_normal_matrix[" + n +
         "];\n#define WORLD u_world[a_slot.y]\n#define WORLDVIEW u_worldview[a_slot.y]\n"
         "#define WVP u_wvp[a_slot.y]\n#define NORMAL_MATRIX u_normal_matrix[a_slot.y]\n";
  } else {
    // The same four macros over plain matrices, which needs no slot attribute in the vertex data.
    c += "uniform mat4 u_world, u_worldview, u_wvp, u_normal_matrix;\n#define WORLD u_world\n"
         "#define WORLDVIEW u_worldview\n#define WVP u_wvp\n#define NORMAL_MATRIX u_normal_matrix\n";
  }
  // The define goes first, so that it is known to every #if further down the text.
  return WithState(kVertexShader, SlotsDefine(k.slots) + c);
}

// Built from the same key as the vertex text, which keeps the stage count and the slots of the two
// in step.
std::string FfFragmentSource(const FfStateKey& k) {
  // The order is that of the rows of the key's ops table. Swapping two names would still compile,
  // but would hand one argument's values to another.
  static const char* const kOpNames[9] = {"u_color_op",   "u_alpha_op",   "u_color_arg1",
                                          "u_color_arg2", "u_color_arg0", "u_alpha_arg1",
                                          "u_alpha_arg2", "u_alpha_arg0", "u_result_arg"};
  // u_flat chooses between the two copies of the colours the vertex stage passes on, so flat
  // shading needs no other vertex text. u_alpha_func of 8 skips the alpha test altogether,
  // including its discard.
  std::string c = Int("u_stage_count", k.stage_count) + Int("u_flat", k.flat) +
                  Int("u_specular_add", k.specular_add) + Int("u_fog_mode", k.fog_mode) +
                  Int("u_alpha_func", k.alpha_func) + IntArray("u_has_texture", k.has_texture) +
                  IntArray("u_projected", k.projected);
  // Each row holds one setting for all eight stages: row 0 is the colour operation of stages 0 to
  // 7, row 8 where each stage puts its result.
  for (int i = 0; i < 9; ++i) c += IntArray(kOpNames[i], k.ops[i]);
  // The slot function comes last in the inserted part. The marker stands below the sampler
  // declarations, so u_sampler0 is already known to it, and above main, which calls it.
  return WithState(kFragmentShader, SlotsDefine(k.slots) + c + SlotFragmentSource(k.slots));
}

}  // namespace platform::gpu
