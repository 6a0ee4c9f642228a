// The rule transition of scenario pictures: the picture appears where its rule picture is
// darker than the progress, with a soft edge "Smooth" wide. Stage 0 holds the picture,
// stage 1 the rule (read through the second texture coordinates); the alpha of the vertex
// colour is the progress, from 0 (hidden) to 1 (shown).
@sampler Image 0
@sampler Rule 1
@technique universal
@pass
@vertex screen
@fragment
in vec4 v_diffuse;
in vec2 v_tex0;
in vec2 v_tex1;
uniform sampler2D Image;
uniform sampler2D Rule;
uniform float Smooth = 0.1;
out vec4 o_colour;
void main() {
  vec4 picture = texture(Image, v_tex0);
  float rule = texture(Rule, v_tex1).r;
  float s = max(Smooth, 1.0 / 256.0);
  float shown = clamp((v_diffuse.a * (1.0 + s) - rule) / s, 0.0, 1.0);
  o_colour = vec4(picture.rgb * v_diffuse.rgb, picture.a * shown);
}
