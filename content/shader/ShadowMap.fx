// The field's shadow map. Technique "RenderShadowScene": pass 0 draws the casters' depth as
// seen from the main light into the shadow texture (red = depth, alpha = the texture's
// coverage, so that cut-out leaves cast cut-out shadows); pass 1 draws the receivers over
// the scene with the blend (ZERO, SRCCOLOR): where a caster stands nearer the light the
// colour already drawn is multiplied by "LightAmbient", elsewhere it is kept. Four taps one
// texel ("TexSize") apart soften the edge.
@sampler SceneTex 0
@sampler ShadowTex 1
@common
uniform vec4 u_viewport;
// Direct3D clip space to the device's: depth 0..1 to -1..1, rows top first, and the
// half-pixel rule of transformed vertices.
vec4 ToDevice(vec4 clip) {
  return vec4(clip.x + clip.w / u_viewport.z, -clip.y + clip.w / u_viewport.w, 2.0 * clip.z - clip.w, clip.w);
}
@technique RenderShadowScene
@pass depth
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 4) in vec4 a_tex0;
uniform mat4 mWVP;
uniform mat4 mTex0;
out vec2 v_tex;
out vec2 v_depth;
void main() {
  vec4 clip = mWVP * vec4(a_position.xyz, 1.0);
  gl_Position = ToDevice(clip);
  v_depth = clip.zw;
  v_tex = (mTex0 * vec4(a_tex0.xy, 1.0, 0.0)).xy;
}
@fragment
in vec2 v_tex;
in vec2 v_depth;
uniform sampler2D SceneTex;
out vec4 o_colour;
void main() {
  float coverage = texture(SceneTex, v_tex).a;
  if (coverage < 0.375) discard;
  float depth = v_depth.x / v_depth.y;
  o_colour = vec4(depth, depth, depth, 1.0);
}
@pass receive
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
uniform mat4 mWV;
uniform mat4 mP;
uniform mat4 mLVP;
uniform mat4 mTex0;
out vec2 v_tex;
out vec4 v_light;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 clip = mP * (mWV * pos);
  // A hair nearer than the scene's own draw of the same triangles, so the depth test passes.
  clip.z -= 1e-5 * clip.w;
  gl_Position = ToDevice(clip);
  v_light = mLVP * pos;
  v_tex = (mTex0 * vec4(a_tex0.xy, 1.0, 0.0)).xy;
}
@fragment
in vec2 v_tex;
in vec4 v_light;
uniform sampler2D SceneTex;
uniform sampler2D ShadowTex;
uniform float TexSize = 1024.0;
uniform float Bias = 0.01;
uniform float LightAmbient = 0.3;
out vec4 o_colour;
void main() {
  if (texture(SceneTex, v_tex).a < 0.375 || v_light.w <= 0.0) discard;
  vec3 p = v_light.xyz / v_light.w;
  vec2 uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
  float texel = 1.0 / max(TexSize, 1.0);
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 offset = vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5) * texel;
    lit += p.z - Bias > texture(ShadowTex, uv + offset).r ? 0.0 : 0.25;
  }
  float shade = mix(LightAmbient, 1.0, lit);
  o_colour = vec4(shade, shade, shade, 1.0);
}
