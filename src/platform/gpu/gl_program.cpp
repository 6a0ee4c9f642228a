#include "platform/gpu/gl_program.h"

#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_program_cache.h"

namespace platform::gpu {

namespace {

void (*g_compile_listener)(void*) = nullptr;
void* g_compile_listener_owner = nullptr;

GLuint CompileStage(GLenum kind, const char* source, std::string* log) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char text[2048] = {};
  glGetShaderInfoLog(shader, sizeof text, nullptr, text);
  *log += (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(text);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

void SetCompileListener(void (*listener)(void* owner), void* owner) {
  g_compile_listener = listener;
  g_compile_listener_owner = owner;
}

void ClearCompileListener(void* owner) {
  if (g_compile_listener_owner != owner) return;
  g_compile_listener = nullptr;
  g_compile_listener_owner = nullptr;
}

GLuint BuildGlProgram(const char* vertex, const char* fragment, std::string* log) {
  ++g_glProgramsBuilt;
  if (GLuint cached = LoadCachedProgram(vertex, fragment)) return cached;
  ++g_glProgramsCompiled;
  if (g_compile_listener) g_compile_listener(g_compile_listener_owner);
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, log);
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, log);
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindFragDataLocation(program, 0, "o_colour");
    glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char text[2048] = {};
      glGetProgramInfoLog(program, sizeof text, nullptr, text);
      *log += "link: " + std::string(text);
      glDeleteProgram(program);
      program = 0;
    } else {
      // An attached shader lives as long as its program, with the compiler's whole
      // intermediate code of its stage; the linked program needs neither stage.
      glDetachShader(program, vs);
      glDetachShader(program, fs);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  // The program kept is the one made from its binary, as a later run loads it: the linked one
  // keeps what its linker made on the way for as long as it lives.
  ProgramBinary binary;
  if (program && GetProgramBinary(program, &binary)) {
    StoreCachedProgram(binary, vertex, fragment);
    if (GLuint lean = ProgramFromBinary(binary)) {
      glDeleteProgram(program);
      program = lean;
    }
  }
  return program;
}

}  // namespace platform::gpu
