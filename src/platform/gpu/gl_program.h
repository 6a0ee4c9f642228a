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

// Called on the GL thread just before a program is compiled from source (none was in the
// program cache: a player's first run), with `owner`: the driver's compiler is about to take
// its working memory. One listener, the device whose context draws; clearing names the owner
// so that a device going does not take the listener of one made after it.
void SetCompileListener(void (*listener)(void* owner), void* owner);
void ClearCompileListener(void* owner);

}  // namespace platform::gpu
