/*
 * Boils the device state and vertex layout down to the integers that select a fixed-function
 * program, and hashes them for lookup. States without effect are folded to one value where
 * possible, so that draws needing the same shader compare equal. Stages are counted first, since
 * the per-stage loop copies operations only below that count.
 */
#include "platform/gpu/ff_state_key.h"

#include <cstdint>
#include <cstring>

#include "platform/gpu/gl_backend.h"

namespace platform::gpu {

std::size_t FfStateKeyHash::operator()(const FfStateKey& key) const {
  // The hash runs over the raw words, so every field must stay an int: padding bytes could make
  // equal keys hash differently.
  static_assert(sizeof(FfStateKey) % sizeof(int) == 0);
  int words[sizeof(FfStateKey) / sizeof(int)];
  std::memcpy(words, &key, sizeof words);
  std::uint64_t h = 1469598103934665603ull;
  for (int w : words) h = (h ^ static_cast<std::uint32_t>(w)) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

FfStateKey FfStateKeyOf(const GpuDeviceState& s, const VertexLayout& layout) {
  const auto& rs = s.render;
  FfStateKey k;
  k.rhw = layout.pretransformed;
  k.has_normal = layout.has_normal;
  k.has_diffuse = layout.has_diffuse;
  k.has_specular = layout.has_specular;
  for (int i = 0; i < 8; ++i) k.tex_size[i] = layout.texcoord_size[i];
  k.lighting = rs[D3DRS_LIGHTING] != 0;
  const bool fog = rs[D3DRS_FOGENABLE] != 0;
  // 0 is no fog, 1 is fog without a table mode, and table modes follow shifted by one:
  // D3DFOG_LINEAR (3) gives 4.
  k.fog_mode = fog ? (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? 1 + static_cast<int>(rs[D3DRS_FOGTABLEMODE]) : 1) : 0;
  k.fog_vertex_mode = fog && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE ? static_cast<int>(rs[D3DRS_FOGVERTEXMODE]) : 0;
  k.range_fog = rs[D3DRS_RANGEFOGENABLE] != 0;
  k.specular_add = rs[D3DRS_SPECULARENABLE] != 0;
  // 8 is D3DCMP_ALWAYS, so a disabled test shares its key with one that always passes.
  k.alpha_func = rs[D3DRS_ALPHATESTENABLE] ? static_cast<int>(rs[D3DRS_ALPHAFUNC]) : 8;
  k.flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  k.clip_mask = static_cast<int>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);

  while (k.stage_count < 8 && s.stage[k.stage_count][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++k.stage_count;
  // The order fixes the row numbers written as literals below.
  static const D3DTEXTURESTAGESTATETYPE kKinds[9] = {D3DTSS_COLOROP,   D3DTSS_ALPHAOP,   D3DTSS_COLORARG1,
                                                     D3DTSS_COLORARG2, D3DTSS_COLORARG0, D3DTSS_ALPHAARG1,
                                                     D3DTSS_ALPHAARG2, D3DTSS_ALPHAARG0, D3DTSS_RESULTARG};
  auto& ops = k.ops;
  for (int i = 0; i < 8; ++i) {
    const bool textured = s.textures[i] != nullptr;
    k.has_texture[i] = textured && i < k.stage_count;
    k.tci[i] = static_cast<int>(s.stage[i][D3DTSS_TEXCOORDINDEX]);
    const DWORD flags = s.stage[i][D3DTSS_TEXTURETRANSFORMFLAGS];
    k.ttff[i] = static_cast<int>(flags & 0xFF);
    // Holds the index of the dividing component: a projected count of 3 gives 2, while counts
    // below 2 leave projection off.
    k.projected[i] = (flags & D3DTTFF_PROJECTED) && (flags & 0xFF) >= 2 ? static_cast<int>((flags & 0xFF) - 1) : 0;
    if (i >= k.stage_count) continue;  // stages past the first disabled one take no part
    for (int n = 0; n < 9; ++n) ops[n][i] = static_cast<int>(s.stage[i][kKinds[n]]);
    // A stage without a texture whose operation reads the texture passes the current
    // colour on, as the untextured fills and vertex-coloured draws of the game expect.
    if (!textured) {
      auto reads_texture = [&](int op, int a1, int a2, int a0) {
        return (ops[a1][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE ||
               (op != D3DTOP_SELECTARG1 && (ops[a2][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
               ((op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP) && (ops[a0][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE);
      };
      // SELECTARG2 ignores argument 1, so a texture named only there leaves the stage as it is;
      // MODULATE of texture and diffuse becomes SELECTARG1 of current.
      if (ops[0][i] != D3DTOP_SELECTARG2 || (ops[3][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
        if (reads_texture(ops[0][i], 2, 3, 4)) ops[0][i] = D3DTOP_SELECTARG1, ops[2][i] = D3DTA_CURRENT;
      if (ops[1][i] != D3DTOP_DISABLE &&
          (ops[1][i] != D3DTOP_SELECTARG2 || (ops[6][i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE))
        if (reads_texture(ops[1][i], 5, 6, 7)) ops[1][i] = D3DTOP_SELECTARG1, ops[5][i] = D3DTA_CURRENT;
    }
  }
  return k;
}

}  // namespace platform::gpu
