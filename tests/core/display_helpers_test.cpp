// Sampler filters from the two filter settings, and the shader-version queries.
#include "core/display_fixture.h"
#include "core/display_helpers.h"
#include "core/settings.h"

namespace {

using DisplayHelpers = DisplayFixture;

TEST_F(DisplayHelpers, SamplerFiltersFollowTheSettings) {
  StartDevice();
  IDirect3DDevice9* d = g_d3dApp->device;
  // In these cases the larger setting n decides the anisotropy: 2, 3 and 5 give 2, 4 and 16, that
  // is 2^(n-1), and 40 stops at the top bit. The filter itself is point for 0 and -1, linear for 1
  // and anisotropic from 2 up.
  struct Case {
    int last, min, mag;
    DWORD min_filter, mag_filter, anisotropy;
  } cases[] = {
      {0, 3, 1, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 4},
      {2, 0, 0, D3DTEXF_POINT, D3DTEXF_POINT, 1},
      {1, 1, 5, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, 16},
      {0, 2, 2, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, 2},
      {0, -1, 40, D3DTEXF_POINT, D3DTEXF_ANISOTROPIC, 0x80000000u},  // edited by hand
  };
  for (const auto& c : cases) {
    // 99 marks a sampler the call has not touched. The last index is inclusive: with 2, samplers 0
    // to 2 change and 3 keeps the mark.
    for (DWORD s = 0; s < 4; ++s) d->SetSamplerState(s, D3DSAMP_MINFILTER, 99);
    SetSamplerFilters(c.last, c.min, c.mag);
    for (int s = 0; s < 4; ++s) {
      DWORD min = 0, mag = 0, anisotropy = 0;
      d->GetSamplerState(static_cast<DWORD>(s), D3DSAMP_MINFILTER, &min);
      d->GetSamplerState(static_cast<DWORD>(s), D3DSAMP_MAGFILTER, &mag);
      d->GetSamplerState(static_cast<DWORD>(s), D3DSAMP_MAXANISOTROPY, &anisotropy);
      if (s > c.last) {
        EXPECT_EQ(min, 99u) << "sampler " << s << " is left alone";
        continue;
      }
      EXPECT_EQ(min, c.min_filter) << c.min;
      EXPECT_EQ(mag, c.mag_filter) << c.mag;
      EXPECT_EQ(anisotropy, c.anisotropy) << c.min << "/" << c.mag;
    }
  }
}

TEST_F(DisplayHelpers, ShadersNeedTheSettingAndVersionTwo) {
  EXPECT_FALSE(IsVertexShader2Available());  // no device
  StartDevice();
  const Settings saved = g_Settings;
  // The low word of a version holds the major and minor bytes, so 0x0200 is 2.0 and 0x01FF lies
  // just below it. The last case shows that the two shader kinds are judged separately.
  struct Case {
    int enabled;
    DWORD vs, ps;
    bool vs2, ps2;
  } cases[] = {
      {1, 0xFFFE0200u, 0xFFFF0200u, true, true},
      {0, 0xFFFE0300u, 0xFFFF0300u, false, false},
      {1, 0xFFFE01FFu, 0xFFFF01FFu, false, false},
      {1, 0xFFFE0101u, 0xFFFF0300u, false, true},
  };
  for (const auto& c : cases) {
    g_Settings.ShaderEnable = c.enabled;
    // The caps go away with g_d3dApp in TearDown, while g_Settings is global and is put back after
    // the loop.
    g_d3dApp->caps.VertexShaderVersion = c.vs;
    g_d3dApp->caps.PixelShaderVersion = c.ps;
    EXPECT_EQ(IsVertexShader2Available(), c.vs2) << std::hex << c.vs;
    EXPECT_EQ(IsPixelShader2Available(), c.ps2) << std::hex << c.ps;
  }
  g_Settings = saved;
}

}  // namespace
