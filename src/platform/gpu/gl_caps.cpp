/*
 * Compares the current context's version first and walks the extension list only when that falls
 * short, matching whole names.
 */
#include "platform/gpu/gl_caps.h"

#include <cstring>

namespace platform::gpu {

bool HasGlVersionOrExtension(GLint major, GLint minor, const char* extension) {
  GLint have_major = 0, have_minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &have_major);
  glGetIntegerv(GL_MINOR_VERSION, &have_minor);
  // Asked for 3.3, a 4.0 context passes on its major alone, despite the smaller minor.
  if (have_major > major || (have_major == major && have_minor >= minor)) return true;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name && std::strcmp(name, extension) == 0) return true;
  }
  return false;
}

}  // namespace platform::gpu
