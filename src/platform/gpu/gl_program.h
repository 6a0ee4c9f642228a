// Building GLSL programs from a vertex and a fragment stage, for the fixed-function
// emulation and the effects alike.
#pragma once

#include <string>

#include "platform/gpu/gl_api.h"

namespace platform::gpu {

// The linked program, or 0 with the compiler's or linker's messages in *log (prefixed with
// "vertex: ", "fragment: " or "link: "). The fragment output "o_colour" is colour 0. A
// program built before (in this run or an earlier one) comes from the program cache.
GLuint BuildGlProgram(const char* vertex, const char* fragment, std::string* log);

}  // namespace platform::gpu
