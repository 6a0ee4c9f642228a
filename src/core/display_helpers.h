// Device queries and settings that rendering code applies: whether version-2 shaders may
// be used, and the sampler filters chosen by "TextureFilterMin" and "TextureFilterMag".
#pragma once

// "ShaderEnable" is on and the device runs vertex (pixel) shaders of version 2.0 or later.
bool IsVertexShader2Available();
bool IsPixelShader2Available();

// Samplers 0 through lastSampler get the filters of the two settings: 0 point, 1 linear,
// s >= 2 anisotropic with an anisotropy of 2^(s-1), the larger of the two.
void SetSamplerFilters(int lastSampler, int minification, int magnification);
