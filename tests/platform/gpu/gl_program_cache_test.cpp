// The program cache: a program built once is loaded from its binary and draws the same; a
// damaged, foreign or unreadable file is never taken and the program is compiled (and the
// file written again); without a writable folder programs are still built. A program
// compiled from source keeps none of its stages (each holds its compiler's whole output), the
// frame that compiled it gives the heap's free pages back, and the spare GL storage goes before
// the compiler starts.
#include "platform/gpu/gl_program_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_program.h"
#include "platform/process_heap.h"

namespace {

using platform::gpu::BuildGlProgram;
using platform::gpu::LoadCachedProgram;
using platform::gpu::ProgramCacheFolder;

const char kVertex[] = R"(#version 330 core
// program cache test
const vec2 kCorners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(kCorners[gl_VertexID], 0.0, 1.0); }
)";
const char kFragment[] = R"(#version 330 core
uniform vec4 u_colour;
out vec4 o_colour;
void main() { o_colour = u_colour; }
)";

GLint AttachedShaders(GLuint program) {
  GLint count = -1;
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
  return count;
}

GLuint Build(const char* fragment = kFragment) {
  std::string log;
  GLuint program = BuildGlProgram(kVertex, fragment, &log);
  EXPECT_EQ(log, "");
  return program;
}

class ProgramCache : public GpuTest {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
    setenv("XDG_CACHE_HOME", folder_.File("cache").c_str(), 1);
    GpuTest::SetUp();
  }
  void TearDown() override {
    GpuTest::TearDown();
    if (saved_)
      setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }

  std::vector<std::filesystem::path> Files() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ProgramCacheFolder(), ec))
      files.push_back(entry.path());
    return files;
  }

  // Fills the render target with the program's colour (a single covering triangle).
  std::uint32_t DrawWith(GLuint program) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST}) glDisable(cap);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "u_colour"), 0.0f, 1.0f, 0.0f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDeleteVertexArrays(1, &vao);
    return Pixel(kWidth / 2, kHeight / 2) & 0x00FFFFFFu;
  }

  ScratchFolder folder_;
  std::optional<std::string> saved_;
};

TEST_F(ProgramCache, AProgramBuiltOnceIsLoadedFromItsBinaryAndDrawsTheSame) {
  GLuint built = Build();
  ASSERT_NE(built, 0u);
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(AttachedShaders(built), 0);
  EXPECT_EQ(DrawWith(built), 0x00FF00u);
  glDeleteProgram(built);

  GLuint loaded = LoadCachedProgram(kVertex, kFragment);
  ASSERT_NE(loaded, 0u);
  EXPECT_EQ(DrawWith(loaded), 0x00FF00u);
  glDeleteProgram(loaded);

  // Other stages are another program, whatever file their name would hash to.
  const std::string other = std::string(kFragment) + "// another program\n";
  EXPECT_EQ(LoadCachedProgram(kVertex, other.c_str()), 0u);
}

TEST_F(ProgramCache, ADamagedOrForeignFileIsNeverTakenAndIsWrittenAgain) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
      {"cut inside the header", [](std::string& b) { b.resize(10); }},
      {"another magic", [](std::string& b) { b[0] = 'X'; }},
      {"another layout", [](std::string& b) { b[4] = 9; }},
      {"a key longer than the file", [](std::string& b) { b[11] = 0x7F; }},
      {"another program's stages", [](std::string& b) { b[b.find("program cache test")] = 'P'; }},
      {"a binary of another size", [](std::string& b) { b += "tail"; }},
      {"a damaged binary", [](std::string& b) { b[b.size() - 8] ^= 0x5A; }},
  };
  GLuint first = Build();
  ASSERT_NE(first, 0u);
  glDeleteProgram(first);
  ASSERT_EQ(Files().size(), 1u);
  const std::string file = Files()[0].string();
  const std::string good = ScratchFolder::Read(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.damage(bytes);
    ScratchFolder::Write(file, bytes);
    EXPECT_EQ(LoadCachedProgram(kVertex, kFragment), 0u);
    GLuint rebuilt = Build();
    ASSERT_NE(rebuilt, 0u);
    EXPECT_EQ(DrawWith(rebuilt), 0x00FF00u);
    glDeleteProgram(rebuilt);
    // Written again (the driver's bytes may differ from build to build), and no temporary
    // file is left behind.
    GLuint again = LoadCachedProgram(kVertex, kFragment);
    EXPECT_NE(again, 0u);
    glDeleteProgram(again);
    EXPECT_EQ(Files().size(), 1u);
  }
}

TEST_F(ProgramCache, WithoutAWritableFolderProgramsAreStillBuilt) {
  ScratchFolder::Write(folder_.File("not a folder"), "x");
  setenv("XDG_CACHE_HOME", folder_.File("not a folder").c_str(), 1);
  GLuint built = Build();
  ASSERT_NE(built, 0u);
  EXPECT_EQ(AttachedShaders(built), 0);
  EXPECT_EQ(DrawWith(built), 0x00FF00u);
  glDeleteProgram(built);
  EXPECT_EQ(LoadCachedProgram(kVertex, kFragment), 0u);
}

// The compiler's working memory, freed in the heap, goes back to the system after a frame that
// compiled a program from source (a first run's, with an empty cache); frames that compiled
// nothing, or only loaded binaries, leave the heap alone.
TEST_F(ProgramCache, AFrameThatCompiledAProgramGivesTheHeapsFreePagesBack) {
  struct Step {
    const char* name;
    const char* fragment;  // built before the frame is presented; null builds nothing
    std::uint64_t requests;
  };
  const char kOther[] = R"(#version 330 core
uniform vec4 u_colour;
out vec4 o_colour;
void main() { o_colour = u_colour.bgra; }
)";
  const Step steps[] = {
      {"a program compiled", kFragment, 1},
      {"nothing built", nullptr, 0},
      {"the same program, from its binary", kFragment, 0},
      {"another program compiled", kOther, 1},
  };
  std::vector<GLuint> built;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::uint64_t before = platform::FreeHeapPageRequests();
    if (step.fragment) built.push_back(Build(step.fragment));
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(platform::FreeHeapPageRequests() - before, step.requests);
  }
  platform::WaitForFreeHeapPages();
  for (GLuint program : built) glDeleteProgram(program);
}

// On a first run (an empty program cache) the compiler's working memory comes on top of what a
// new scene makes; the storage of textures let go of lately is let go of for good before it
// starts. A program loaded from its binary, or a frame that builds nothing, leaves the spares.
TEST_F(ProgramCache, ACompileFromSourceLetsTheSpareStorageGoFirst) {
  struct Step {
    const char* name;
    const char* fragment;  // built between a texture's release and a new one of its shape
    bool taken;            // the new texture took the old one's storage
  };
  const char kOther[] = R"(#version 330 core
uniform vec4 u_colour;
out vec4 o_colour;
void main() { o_colour = u_colour.gbra; }
)";
  const Step steps[] = {
      {"a program compiled", kFragment, false},
      {"the same program, from its binary", kFragment, true},
      {"nothing built", nullptr, true},
      {"another program compiled", kOther, false},
  };
  const std::vector<std::uint32_t> texels(32 * 32, 0xFF00FF00u);
  auto draw = [&](IDirect3DTexture9* t) {
    ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  };
  std::vector<GLuint> built;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    IDirect3DTexture9* old = MakeTexture(32, 32, texels);
    ASSERT_NE(old, nullptr);
    draw(old);  // its GL storage is made (or taken) once the draw goes out
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) & 0x00FFFFFFu, 0x00FF00u);
    old->Release();
    if (step.fragment) built.push_back(Build(step.fragment));
    const std::uint64_t made = platform::gpu::g_glStorageMade, taken = platform::gpu::g_glStorageReused;
    IDirect3DTexture9* next = MakeTexture(32, 32, texels);
    ASSERT_NE(next, nullptr);
    draw(next);
    EXPECT_EQ(platform::gpu::g_glStorageReused - taken, step.taken ? 1u : 0u);
    EXPECT_EQ(platform::gpu::g_glStorageMade - made, step.taken ? 0u : 1u);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) & 0x00FFFFFFu, 0x00FF00u);
    next->Release();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  platform::WaitForFreeHeapPages();
  for (GLuint program : built) glDeleteProgram(program);
}

}  // namespace
