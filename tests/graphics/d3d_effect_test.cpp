// Effects (the demo's "transition" among them) and stand-alone surfaces.
#include "graphics/d3d_effect.h"
#include "graphics/d3d_surface.h"
#include "graphics_fixture.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/process_heap.h"

namespace {

// Loads effect files into D3DEffect records and checks what they do through the simulated drawing
// path: pixels read back, lines in the log, the lists of live records and the count of programs
// built. The fixture supplies effects, scratch files and filled textures, while the device, the
// log and the current effect are shared state that a test must set up or clear before relying on
// it. A drawing test goes through Begin, BeginPass, the draw, EndPass and End in that order, then
// reads pixels. The last test turns to depth-stencil surface records and what a device reset does
// to them.
const std::string kTransition = std::string(VOSTREL_SOURCE_DIR) + "/content/shader/transition.fx";

class EffectTest : public GraphicsTest {
 protected:
  // Uses EXPECT because gtest's ASSERT macros need a void function. A failed load is therefore
  // reported but still returns to the caller, which has to check the pointer before using it.
  D3DEffect* Load(const std::string& path) {
    D3DEffect* effect = nullptr;
    EXPECT_EQ(D3D_LoadEffect(&effect, path.c_str()), S_OK);
    return effect;
  }
  std::string Write(const char* name, const std::string& text) {
    std::string path = folder_.File(name);
    ScratchFolder::Write(path, text);
    return path;
  }
  // A managed A8R8G8B8 texture record of w x h filled by f(x, y).
  template <class F>
  D3DTexture* Picture(UINT w, UINT h, F f) {
    D3DTexture* t = nullptr;
    EXPECT_EQ(D3D_CreateTexture(&t, w, h, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Pitch is the row stride in bytes and may exceed w * 4, so each row's start is found on a
    // byte pointer before the cast to 32-bit texels.
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = f(x, y);
    t->texture->UnlockRect(0);
    return t;
  }
};

TEST_F(EffectTest, TransitionLoadsWithItsTechniqueAndParameterAndIsFoundByPath) {
  D3DEffect* effect = Load(kTransition);
  ASSERT_NE(effect, nullptr);
  EXPECT_STREQ(effect->name, "transition.fx");
  ASSERT_NE(effect->effect, nullptr);
  D3DXHANDLE technique = effect->effect->GetTechniqueByName("universal");
  ASSERT_NE(technique, nullptr);
  EXPECT_EQ(effect->effect->SetTechnique(technique), D3D_OK);
  EXPECT_EQ(effect->effect->SetTechnique("universal"), D3D_OK);  // names work as handles
  EXPECT_EQ(effect->effect->GetTechniqueByName("none"), nullptr);
  float smooth = 0;
  ASSERT_EQ(effect->effect->GetFloat("Smooth", &smooth), D3D_OK);
  EXPECT_FLOAT_EQ(smooth, 0.1f);  // the initialiser written in the file
  EXPECT_NE(effect->effect->GetParameterByName(nullptr, "Rule"), nullptr);
  // Subtracting 32 turns ASCII a-z into A-Z ('t' 116 becomes 'T' 84) and leaves slashes, dots and
  // other bytes alone. The lookup below must then return the same record, which shows that case in
  // the path doesn't matter.
  std::string upper = kTransition;
  for (auto& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  EXPECT_EQ(D3D_FindEffect(upper.c_str()), effect);
  EXPECT_EQ(D3D_FindEffect("shader\\other.fx"), nullptr);
}

TEST_F(EffectTest, TransitionShowsThePictureWhereTheRuleIsBelowTheProgress) {
  D3DEffect* effect = Load(kTransition);
  ASSERT_NE(effect, nullptr);
  D3DTexture* picture = Picture(4, 4, [](UINT, UINT) { return 0xFF2040C0u; });
  // The rule ramps from black on the left to white on the right.
  D3DTexture* rule = Picture(4, 4, [](UINT x, UINT) {
    // Columns 0 to 3 give 0, 85, 170 and 255; column 1, for example, becomes the opaque grey
    // 0xFF555555.
    std::uint32_t level = x * 85;
    return 0xFF000000u | level << 16 | level << 8 | level;
  });
  ASSERT_EQ(effect->effect->SetTechnique("universal"), D3D_OK);
  // A narrow soft edge keeps the result clear-cut: the nearest rule levels, 85/255 (0.33) and
  // 170/255 (0.67), both lie well away from one half.
  ASSERT_EQ(effect->effect->SetFloat("Smooth", 0.01f), D3D_OK);
  ASSERT_EQ(effect->Begin(), S_OK);
  ASSERT_EQ(effect->effect->BeginPass(0), D3D_OK);
  device->SetTexture(0, picture->texture);
  device->SetTexture(1, rule->texture);
  // Pixel centres sit at whole coordinates in Direct3D 9, so the half-pixel offset makes the quad
  // cover exactly x 0 to 31 and y 0 to 7. Each of the four texel columns is thus 8 pixels wide.
  // The alpha 0x80 is 128/255, about one half.
  struct {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v, u2, v2;
  } quad[4] = {{-0.5f, -0.5f, 0, 1, 0x80FFFFFF, 0, 0, 0, 0},
               {31.5f, -0.5f, 0, 1, 0x80FFFFFF, 1, 0, 1, 0},
               {-0.5f, 7.5f, 0, 1, 0x80FFFFFF, 0, 1, 0, 1},
               {31.5f, 7.5f, 0, 1, 0x80FFFFFF, 1, 1, 1, 1}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
  // The stride of 36 bytes is 16 for the position, 4 for the colour and 16 for two texture
  // coordinate pairs; it must agree with both the struct and the FVF.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 36), D3D_OK);
  effect->effect->EndPass();
  ASSERT_EQ(effect->End(), D3D_OK);
  // Progress one half: the rule's first two columns (0 and 85) show, the others (170, 255) do not.
  EXPECT_EQ(Pixel(2, 4), 0xFF2040C0u);
  // With 8 pixels to a column, x = 2, 10, 18 and 30 fall in rule columns 0, 1, 2 and 3.
  EXPECT_EQ(Pixel(10, 4), 0xFF2040C0u);
  // The mask drops alpha, so only the colour channels have to be black.
  EXPECT_EQ(Pixel(18, 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(30, 4) & 0xFFFFFF, 0u);
  // End gave the fixed-function drawing back.
  device->SetTexture(1, nullptr);
  // With both stages empty, the green read back below can come only from the vertices' diffuse
  // colour.
  device->SetTexture(0, nullptr);
  // Covers x 0 to 3 and y 20 to 23, below the first quad, so pixel (1, 21) can't have been touched
  // by the effect's draw. The stride is 20 bytes, as there are no texture coordinates.
  struct {
    float x, y, z, rhw;
    D3DCOLOR colour;
  } fill[4] = {{-0.5f, 19.5f, 0, 1, 0xFF00FF00}, {3.5f, 19.5f, 0, 1, 0xFF00FF00},
               {-0.5f, 23.5f, 0, 1, 0xFF00FF00}, {3.5f, 23.5f, 0, 1, 0xFF00FF00}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, fill, 20), D3D_OK);
  EXPECT_EQ(Pixel(1, 21), 0xFF00FF00u);
}

TEST_F(EffectTest, OneEffectIsCurrentAtATime) {
  D3DEffect* a = Load(kTransition);
  D3DEffect* b = nullptr;
  ASSERT_EQ(D3D_LoadEffect(&b, kTransition.c_str()), S_OK);  // a second record of the same file
  // Both records come from one file and would log the same name; renaming this one lets the log
  // lines tell which effect was ended.
  b->SetName("second");
  ASSERT_EQ(a->Begin(), D3D_OK);
  EXPECT_EQ(D3D_CurrentEffect(), a);
  // The log is cleared before each step so that a line found afterwards must come from that step.
  ClearLog();
  ASSERT_EQ(b->Begin(), D3D_OK);  // ends the first, with a line naming it
  EXPECT_EQ(D3D_CurrentEffect(), b);
  EXPECT_NE(LogText().find("D3DEffect::Begin: transition.fx"), std::string::npos);
  ClearLog();
  ASSERT_EQ(b->Begin(), D3D_OK);  // beginning the current effect again ends it first
  EXPECT_NE(LogText().find("D3DEffect::Begin: second"), std::string::npos);
  ClearLog();
  EXPECT_EQ(b->Release(), 0);  // destroying the current effect ends it
  EXPECT_NE(LogText().find("D3DEffect::destructor: second"), std::string::npos);
  EXPECT_EQ(D3D_CurrentEffect(), nullptr);
  // The first record is still held, so it alone stays in the list.
  EXPECT_EQ(D3D_EffectList().size(), 1u);
}

// An effect let go of keeps its programs a while (the driver's code for them with them): one
// made again from the same text takes them, nothing built, and starts from the values its
// text gives, not from those the first one was set to; another text, or the same one after
// the spares' time, builds its own.
TEST_F(EffectTest, AnEffectMadeAgainSoonFromTheSameTextTakesTheProgramsOfTheOneLetGoOf) {
  // The added line is only a comment, so the programs would be the same; a fresh build shows that
  // reuse goes by the file's text.
  const std::string other = Write("other.fx", ScratchFolder::Read(kTransition) + "// another text\n");
  struct Case {
    const char* name;
    // A reference, so the strings named in the table must outlive it; both do.
    const std::string& path;
    std::uint64_t presents;  // between the first's end and the second's start
    bool taken;
  } cases[] = {
      {"the same text", kTransition, 0, true},
      {"the same text a few frames later", kTransition, 10, true},
      {"another text", other, 0, false},
      {"the same text after the spares' time", kTransition, GpuBackend::kSpareEffectFrames + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DEffect* first = Load(kTransition);
    ASSERT_NE(first, nullptr);
    // Moves the value away from the file's 0.1, so that reading 0.1 from the second effect proves
    // the change wasn't carried over with the programs.
    ASSERT_EQ(first->effect->SetFloat("Smooth", 0.5f), D3D_OK);
    EXPECT_EQ(first->Release(), 0);
    std::uint64_t heap_requests = 0;
    for (std::uint64_t i = 0; i < c.presents; ++i) {
      // Taken again before every Present, so after the loop it holds the count from just before
      // the last one. The check below then pins the request for free pages to that very frame.
      heap_requests = platform::FreeHeapPageRequests();
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    // The present that let a spare effect go asked for the heap's free pages back.
    if (!c.taken && c.presents > 0) {
      EXPECT_EQ(platform::FreeHeapPageRequests(), heap_requests + 1);
    }
    // Read after the first effect is loaded and released, so only what the second load builds is
    // counted.
    const std::uint64_t built = platform::gpu::g_glProgramsBuilt;
    D3DEffect* again = Load(c.path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(platform::gpu::g_glProgramsBuilt - built, c.taken ? 0u : 1u);
    float smooth = 0;
    ASSERT_EQ(again->effect->GetFloat("Smooth", &smooth), D3D_OK);
    EXPECT_FLOAT_EQ(smooth, 0.1f);
    EXPECT_NE(again->effect->GetParameterByName(nullptr, "Rule"), nullptr);
    EXPECT_EQ(again->Release(), 0);
  }
}

TEST_F(EffectTest, BrokenAndMissingEffectFilesAreLoggedAndGiveNoRecord) {
  // The number in parentheses is the line in the text: @wobble stands on the second. The file with
  // no technique reports 0.
  struct Case {
    const char* name;
    std::string text;
    const char* logged;
  } cases[] = {
      {"syntax.fx", "@technique t\n@pass\n@vertex screen\n@fragment\nvoid main() { nonsense }\n", "fragment:"},
      {"directive.fx", "@technique t\n@wobble\n", "effect(2): error: unknown directive @wobble"},
      {"empty.fx", "// nothing\n", "effect(0): error: no technique"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, c.text);
    ClearLog();
    // A non-null starting value, never dereferenced, shows that a failed load itself writes null
    // to the output.
    D3DEffect* effect = reinterpret_cast<D3DEffect*>(1);
    EXPECT_TRUE(FAILED(D3D_LoadEffect(&effect, path.c_str())));
    EXPECT_EQ(effect, nullptr);
    std::string log = LogText();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("D3DEffect::Load: "), std::string::npos) << log;
  }
  ClearLog();
  D3DEffect* effect = nullptr;
  std::string missing = folder_.File("missing.fx");
  // A missing file comes back as E_OUTOFMEMORY, and the same code appears in the log line along
  // with the full path.
  EXPECT_EQ(D3D_LoadEffect(&effect, missing.c_str()), E_OUTOFMEMORY);
  EXPECT_NE(LogText().find("D3DEffect::Load: E_OUTOFMEMORY \"" + missing + "\""), std::string::npos);
  EXPECT_TRUE(D3D_EffectList().empty());
}

TEST_F(EffectTest, ParametersAcrossPassesAndTextureBindingsComeBackAtEnd) {
  // Tint stands in the common part and is used by both passes, while Picture belongs to the first
  // and Shift to the second. Setting each once by name must reach whichever passes use it.
  std::string path = Write("two.fx",
                           "@common\nuniform vec4 Tint;\n"
                           "@technique paint\n"
                           "@pass first\n@vertex screen\n@fragment\n"
                           "uniform sampler2D Picture;\nin vec2 v_tex0;\nout vec4 o_colour;\n"
                           "void main() { o_colour = texture(Picture, v_tex0) * Tint; }\n"
                           "@pass second\n@vertex screen\n@fragment\n"
                           "uniform mat4 Shift;\nout vec4 o_colour;\n"
                           "void main() { o_colour = Shift * Tint; }\n");
  D3DEffect* effect = Load(path);
  ASSERT_NE(effect, nullptr);
  ID3DXEffect* fx = effect->effect;
  D3DTexture* white = Picture(1, 1, [](UINT, UINT) { return 0xFFFFFFFFu; });
  D3DTexture* before = Picture(1, 1, [](UINT, UINT) { return 0xFF000000u; });
  // Bound before Begin so that there is a known texture to find again on stage 0 after End.
  device->SetTexture(0, before->texture);
  D3DXVECTOR4 tint(0.0f, 1.0f, 0.0f, 1.0f);
  ASSERT_EQ(fx->SetVector("Tint", &tint), D3D_OK);
  ASSERT_EQ(fx->SetTexture("Picture", white->texture), D3D_OK);
  D3DXMATRIX swap;  // moves green into red: column-vector product of what was given
  // The shader takes each row given here as a column, so m[1][0] feeds Tint's green into red and
  // m[3][3] carries alpha through.
  swap.m[1][0] = 1.0f, swap.m[3][3] = 1.0f;
  ASSERT_EQ(fx->SetMatrix("Shift", &swap), D3D_OK);
  // A name that the effect lacks and a float given to a sampler are both refused.
  EXPECT_EQ(fx->SetFloat("Unknown", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(fx->SetFloat("Picture", 1.0f), D3DERR_INVALIDCALL);
  UINT passes = 0;
  ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(passes, 2u);
  // Two passes make 0 and 1 the valid indices. The refused call opens no pass, so BeginPass(0)
  // still succeeds below.
  EXPECT_EQ(fx->BeginPass(2), D3DERR_INVALIDCALL);
  struct {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  } quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {3.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
               {-0.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0, 1}, {3.5f, 3.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  ASSERT_EQ(fx->BeginPass(0), D3D_OK);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 28);
  fx->EndPass();
  // Each draw moves 8 pixels right, so the three 4-pixel quads start at x = 0, 8 and 16 and can be
  // read separately.
  for (auto& v : quad) v.x += 8;
  ASSERT_EQ(fx->BeginPass(1), D3D_OK);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 28);
  // Changes a parameter while the pass is open; CommitChanges has to come before the next draw for
  // it to take effect. With green now 0, the third quad turns opaque black where the second was
  // red.
  tint = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f);
  fx->SetVector("Tint", &tint);
  ASSERT_EQ(fx->CommitChanges(), D3D_OK);
  for (auto& v : quad) v.x += 8;
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 28);
  fx->EndPass();
  ASSERT_EQ(fx->End(), D3D_OK);
  EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(9, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(17, 1), 0xFF000000u);
  IDirect3DTexture9* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, before->texture);
  // GetTexture adds a reference to the texture it returns, which has to be given back here.
  if (bound) bound->Release();
}

TEST_F(EffectTest, DepthStencilSurfacesAreD16AndComeBackEmptyAfterAReset) {
  D3DSurface* depth = nullptr;
  ASSERT_EQ(D3D_CreateDepthStencilSurface(32, 16, &depth), S_OK);
  ASSERT_NE(depth, nullptr);
  depth->SetName("SHADOWDEPTH");
  EXPECT_EQ(depth->description.Format, D3DFMT_D16);
  EXPECT_EQ(depth->description.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(depth->depthStencilDiscard, 1);
  EXPECT_EQ(depth->renderTargetLockable, -1);
  // Direct3D 9 requires default-pool resources to be released before a reset, so the record
  // outlives its surface. The pointer is read again from the record afterwards rather than kept
  // across the call.
  ASSERT_EQ(g_d3dApp->Reset(nullptr), S_OK);
  ASSERT_NE(depth->surface, nullptr);
  D3DSURFACE_DESC desc;
  depth->surface->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(depth->Restore(), S_OK);  // present: nothing to do
  EXPECT_EQ(D3D_SurfaceList().size(), 1u);
  EXPECT_EQ(depth->Release(), 0);
  EXPECT_TRUE(D3D_SurfaceList().empty());
}

}  // namespace
