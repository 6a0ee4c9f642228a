// The field's normal-map effect: eight techniques that shade field subsets in place of the
// fixed-function lighting. "DefaultMap" and "DefaultMap2" (two scrolled layers of one
// texture) light like the device does; "NormalMap" and "ParallaxMap" light per pixel with
// the tangent-space normal map (its alpha is the height of the parallax); "ReflectMap" adds
// the "REFLECT" picture seen through the wavy normal; "WaterMap", "UnderMap" and
// "WaterUnderMap" draw water from the reflection and the under-water view.
//
// The lights come in "LightObj" as eight Direct3D lights (26 floats each) in the subset's
// object space; type 0x7fffffff marks a light that is off. A directional light with theta 0
// and phi 1 stands for drawing without lighting: it gives its diffuse colour unshaded.
// The diffuse colour is the vertex colour, as the device takes it by default.
@sampler DecaleTex 0
@sampler NormalMap 1
@sampler ReflectMap 2
@sampler UnderMap 3
@common
uniform vec4 u_viewport;
uniform mat4 mWV;
uniform mat4 mP;
uniform mat4 mTex0;
uniform mat4 mTex1;
uniform sampler2D DecaleTex;
uniform sampler2D NormalMap;
uniform sampler2D ReflectMap;
uniform sampler2D UnderMap;
uniform vec4 LightObj[52];
uniform vec4 AmbientColor;
uniform vec4 LightSpecular;
uniform float Power;
uniform vec4 vEyePos;
uniform vec4 vFog;
uniform vec4 FogColor;
uniform float Aspect = 1.0;
uniform float WaterWave = 0.06;
uniform float UnderWave = 0.02;
uniform float HeightScale = 0.03;
uniform bool ReflectEnable;
// Off: the device would not light the subset; its colours stand as they are.
uniform bool LightingEnable = true;

// What the vertex stage hands on (object-space position, frame, colour, coordinates).
struct Surface {
  vec3 pos;
  vec3 normal;
  vec3 tangent;
  vec3 binormal;
  vec4 colour;
  vec2 tex0;
  vec2 tex1;
  vec4 clip;
  float depth;
};

// Direct3D clip space to the device's: depth 0..1 to -1..1, rows top first, and the
// half-pixel rule of transformed vertices.
vec4 ToDevice(vec4 clip) {
  return vec4(clip.x + clip.w / u_viewport.z, -clip.y + clip.w / u_viewport.w, 2.0 * clip.z - clip.w, clip.w);
}

float LightValue(int light, int k) {
  int i = light * 26 + k;
  return LightObj[i / 4][i % 4];
}
vec3 LightVector(int light, int k) {
  return vec3(LightValue(light, k), LightValue(light, k + 1), LightValue(light, k + 2));
}

// Diffuse and specular light reaching a point with normal n (object space).
void Light(Surface s, vec3 n, out vec3 diffuse, out vec3 specular) {
  diffuse = AmbientColor.rgb;
  specular = vec3(0.0);
  if (!LightingEnable) {
    diffuse = vec3(1.0);
    return;
  }
  vec3 toEye = normalize(vEyePos.xyz - s.pos);
  // The loop ends after the last light that is on: a light that is off still costs its whole
  // body where the lanes of a draw run in step. It tests at its end: a loop that tests first
  // runs its body once more with every lane masked off before it leaves, which costs as much
  // as a light that is on.
  int lights = 0;
  for (int i = 0; i < 8; ++i) {
    if (floatBitsToUint(LightValue(i, 0)) != 0x7fffffffu) lights = i + 1;
  }
  int i = 0;
  if (lights > 0) do {
    uint type = floatBitsToUint(LightValue(i, 0));
    if (type == 0x7fffffffu) continue;
    vec3 colour = LightVector(i, 1);
    if (type == 3u && LightValue(i, 24) == 0.0 && LightValue(i, 25) == 1.0) {
      diffuse += colour;
      continue;
    }
    vec3 toLight;
    float attenuation = 1.0;
    if (type == 3u) {
      toLight = -normalize(LightVector(i, 16));
    } else {
      vec3 d = LightVector(i, 13) - s.pos;
      float distance = length(d);
      toLight = distance > 0.0 ? d / distance : vec3(0.0, 1.0, 0.0);
      float denominator = LightValue(i, 21) + LightValue(i, 22) * distance + LightValue(i, 23) * distance * distance;
      attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
    }
    float lambert = max(dot(n, toLight), 0.0);
    diffuse += colour * lambert * attenuation;
    if (Power > 0.0 && lambert > 0.0) {
      vec3 halfway = normalize(toLight + toEye);
      specular += LightVector(i, 5) * pow(max(dot(n, halfway), 0.0), Power) * attenuation;
    }
  } while (++i < lights);
  specular *= LightSpecular.rgb;
}

vec3 Fog(Surface s, vec3 colour) {
  if (vFog.y == 0.0) return colour;
  return mix(FogColor.rgb, colour, clamp(vFog.x + vFog.y * s.depth, 0.0, 1.0));
}

// technique: 0 DefaultMap, 1 DefaultMap2, 2 NormalMap, 3 ParallaxMap, 4 ReflectMap,
// 5 WaterMap, 6 UnderMap, 7 WaterUnderMap.
vec4 Shade(Surface s, int technique) {
  vec2 uv = s.tex0;
  vec3 n = normalize(s.normal);
  vec3 bump = vec3(0.0, 0.0, 1.0);
  if (technique >= 2) {
    mat3 tangentSpace = mat3(normalize(s.tangent), normalize(s.binormal), n);
    if (technique == 3) {
      vec3 toEye = normalize(transpose(tangentSpace) * (vEyePos.xyz - s.pos));
      uv += toEye.xy * (texture(NormalMap, uv).a - 0.5) * HeightScale;
    }
    bump = texture(NormalMap, uv).xyz * 2.0 - 1.0;
    n = normalize(tangentSpace * bump);
  }
  vec4 base = texture(DecaleTex, uv) * s.colour;
  if (technique == 1) {
    vec4 second = texture(DecaleTex, s.tex1);
    base = vec4(base.rgb * second.rgb, clamp(4.0 * base.a * second.a, 0.0, 1.0));
  }
  vec3 diffuse, specular;
  Light(s, n, diffuse, specular);
  vec3 colour = base.rgb * diffuse + specular;
  float alpha = base.a;
  vec2 screen = vec2(s.clip.x / s.clip.w * 0.5 + 0.5, 0.5 - s.clip.y / s.clip.w * 0.5);
  vec2 wave = bump.xy * vec2(1.0 / max(Aspect, 1e-3), 1.0);
  vec3 reflected = ReflectEnable ? texture(ReflectMap, screen + wave * WaterWave).rgb : colour;
  if (technique == 4) colour = mix(colour, reflected, 0.35);
  if (technique == 5 || technique == 7) colour = mix(colour, reflected, 0.6);
  if (technique == 6 || technique == 7) {
    colour = mix(texture(UnderMap, screen + wave * UnderWave).rgb, colour, alpha);
    alpha = 1.0;
  }
  return vec4(Fog(s, colour), alpha);
}
@technique DefaultMap
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 0);
  if (o_colour.a <= 0.0) discard;
}
@technique DefaultMap2
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 1);
  if (o_colour.a <= 0.0) discard;
}
@technique NormalMap
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 2);
  if (o_colour.a <= 0.0) discard;
}
@technique ParallaxMap
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 3);
  if (o_colour.a <= 0.0) discard;
}
@technique ReflectMap
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 4);
  if (o_colour.a <= 0.0) discard;
}
@technique WaterMap
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 5);
  if (o_colour.a <= 0.0) discard;
}
@technique UnderMap
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 6);
  if (o_colour.a <= 0.0) discard;
}
@technique WaterUnderMap
@pass
@vertex
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
layout(location = 14) in vec3 a_tangent;
layout(location = 15) in vec3 a_binormal;
out Surface v;
void main() {
  vec4 pos = vec4(a_position.xyz, 1.0);
  vec4 view = mWV * pos;
  vec4 uv = vec4(a_tex0.xy, 1.0, 0.0);
  v = Surface(a_position.xyz, a_normal, a_tangent, a_binormal, a_diffuse, (mTex0 * uv).xy, (mTex1 * uv).xy,
              mP * view, view.z);
  gl_Position = ToDevice(v.clip);
}
@fragment
in Surface v;
out vec4 o_colour;
void main() {
  o_colour = Shade(v, 7);
  if (o_colour.a <= 0.0) discard;
}
