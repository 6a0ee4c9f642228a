#include "platform/gpu/gl_flip_copy.h"

#include <string>

#include "core/log.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_program.h"

namespace platform::gpu {
namespace {

// The viewport is the destination rectangle: one quad covers it.
const char kVertex[] = R"(#version 330 core
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char kFragment[] = R"(#version 330 core
uniform sampler2D u_picture;
uniform ivec2 u_origin;
uniform int u_rows;
out vec4 o_colour;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy) - u_origin;
  o_colour = texelFetch(u_picture, ivec2(at.x, u_rows - 1 - at.y), 0);
}
)";

constexpr int kClipDistances = 8;

// The state the draw changes, read before and put back after.
struct SavedState {
  SavedState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    blend = glIsEnabled(GL_BLEND);
    depth = glIsEnabled(GL_DEPTH_TEST);
    stencil = glIsEnabled(GL_STENCIL_TEST);
    cull = glIsEnabled(GL_CULL_FACE);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
    discard = glIsEnabled(GL_RASTERIZER_DISCARD);
    for (int i = 0; i < kClipDistances; ++i) clip[i] = glIsEnabled(GL_CLIP_DISTANCE0 + i);
  }
  ~SavedState() {
    auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_BLEND, blend);
    set(GL_DEPTH_TEST, depth);
    set(GL_STENCIL_TEST, stencil);
    set(GL_CULL_FACE, cull);
    set(GL_SCISSOR_TEST, scissor);
    set(GL_RASTERIZER_DISCARD, discard);
    for (int i = 0; i < kClipDistances; ++i) set(GL_CLIP_DISTANCE0 + i, clip[i]);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygon[0]));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(unit));
    glBindVertexArray(static_cast<GLuint>(vao));
    glUseProgram(static_cast<GLuint>(program));
  }
  GLint program = 0, vao = 0, unit = 0, texture = 0, viewport[4] = {}, polygon[2] = {GL_FILL, GL_FILL};
  GLboolean blend, depth, stencil, cull, scissor, discard, clip[kClipDistances];
};

}  // namespace

bool FlipCopy::Draw(unsigned texture, int width, int height, int x, int y) {
  if (failed_ || width <= 0 || height <= 0) return false;
  if (!program_) {
    std::string log;
    program_ = BuildGlProgram(kVertex, kFragment, &log);
    if (!program_) {
      failed_ = true;
      LogPrint("present copy program: %s", log.c_str());
      return false;
    }
    origin_ = glGetUniformLocation(program_, "u_origin");
    rows_ = glGetUniformLocation(program_, "u_rows");
    glGenVertexArrays(1, &vao_);
  }
  SavedState saved;
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_RASTERIZER_DISCARD);
  for (int i = 0; i < kClipDistances; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glViewport(x, y, width, height);
  glUseProgram(program_);
  glUniform2i(origin_, x, y);
  glUniform1i(rows_, height);
  glBindVertexArray(vao_);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return true;
}

void FlipCopy::Destroy() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  program_ = vao_ = 0;
  failed_ = false;
}

}  // namespace platform::gpu
