// The yardstick of the start-up benchmarks: the least program that shows a picture in the
// context the engine opens (an SDL2 window of the engine's default client size, 1024 x 576,
// OpenGL 3.3 core, double-buffered, no depth buffer). It makes one picture of the screen's size
// in memory, uploads it, draws it as one textured quad with the plainest shader pair, presents
// that frame and ends: what any program does before its first picture, the driver's compile of
// one drawing state included. With `--clear-only` it presents a cleared frame instead (no
// picture, no shader). Exits non-zero when any step fails. With `--present-time` it prints the
// moment its frame was presented (seconds on the monotonic clock) on stdout, for the start-up
// benchmark and scripts/road_bench.py; with `--verify` it reads back the frame's middle texel
// before presenting and fails unless it holds what was drawn there (the suite's check that the
// yardstick draws its picture; never used when timed).
#include <SDL2/SDL.h>
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL2/SDL_opengl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The engine's default client size (its settings' screen width and height).
constexpr int kWidth = 1024;
constexpr int kHeight = 576;
constexpr unsigned kBlue = 0x40;  // the picture's blue, the same in every texel

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
out vec2 uv;
void main() {
  uv = position * 0.5 + 0.5;
  gl_Position = vec4(position, 0.0, 1.0);
})";

const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(picture, uv); })";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok ? shader : 0;
}

// Draws one picture over the whole frame; false when the driver refuses a step.
bool DrawPicture() {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vertex || !fragment) return false;
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  // A picture made in memory (no file to decode): a gradient, opaque.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<std::size_t>(y) * kWidth + x] =
          0xFF000000u | (static_cast<std::uint32_t>(y * 255 / kHeight) << 16) |
          (static_cast<std::uint32_t>(x * 255 / kWidth) << 8) | kBlue;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GLuint array = 0, buffer = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "picture"), 0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  bool print_present = false, clear_only = false, verify = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--present-time") == 0) {
      print_present = true;
    } else if (std::strcmp(argv[i], "--clear-only") == 0) {
      clear_only = true;
    } else if (std::strcmp(argv[i], "--verify") == 0) {
      verify = true;
    } else {
      std::fprintf(stderr, "minimal_frame: unknown argument %s (use --present-time, --clear-only, --verify)\n",
                   argv[i]);
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "minimal_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // as the engine's window: colour only
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "minimal_frame: %s\n", SDL_GetError());
    return 1;
  }
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!clear_only && !DrawPicture()) {
    std::fprintf(stderr, "minimal_frame: the driver did not draw the picture\n");
    return 1;
  }
  if (verify) {
    // The middle of the frame: the picture's gradient there (a few steps of filtering either
    // way), or black for a cleared frame.
    unsigned char texel[4] = {};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    const auto near = [](int value, int expected) { return value >= expected - 4 && value <= expected + 4; };
    const bool drawn = clear_only ? texel[0] == 0 && texel[1] == 0 && texel[2] == 0
                                  : near(texel[0], 127) && near(texel[1], 127) && texel[2] == kBlue;
    if (!drawn) {
      std::fprintf(stderr, "minimal_frame: the frame's middle holds %d %d %d, not the %s\n", texel[0], texel[1],
                   texel[2], clear_only ? "cleared black" : "picture");
      return 1;
    }
  }
  SDL_GL_SwapWindow(window);
  glFinish();
  if (print_present) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%.6f\n", static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
