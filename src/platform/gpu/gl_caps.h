// What the current GL context offers beyond the core 3.3 the device asks for.
#pragma once

#include "platform/gpu/gl_api.h"

namespace platform::gpu {

// True when the context's version is at least major.minor or it names `extension`.
bool HasGlVersionOrExtension(GLint major, GLint minor, const char* extension);

}  // namespace platform::gpu
