/*
 * Draws a texture top row first onto whatever framebuffer is bound for drawing, one texel to a
 * pixel, as a single textured quad. Draw looks its program up through programs_, makes its vertex
 * array, buffer and sampler at the first draw and keeps them until Destroy. A SavedState on the
 * stack reads the GL state before that lookup and puts it back on every return that follows, so
 * the caller finds its bindings and switches as they were. The context must be current for both
 * methods.
 */
#include "platform/gpu/gl_flip_copy.h"

#include <cstddef>
#include <cstdint>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/ff_program.h"
#include "platform/gpu/gl_api.h"

namespace platform::gpu {
namespace {

// The sprite's vertex, laid out as the 2D path lays out its vertices.
struct Vertex {
  // 28 bytes with no padding: position at 0, colour at 16, texture coordinates at 20.
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};

constexpr int kClipDistances = 8;

// The state the draw changes, read before and put back after.
struct SavedState {
  SavedState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // The texture and sampler queries answer for the active unit, so unit 0 is selected first; it
    // stays active for the draw's own binding.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    blend = glIsEnabled(GL_BLEND);
    depth = glIsEnabled(GL_DEPTH_TEST);
    stencil = glIsEnabled(GL_STENCIL_TEST);
    cull = glIsEnabled(GL_CULL_FACE);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
    // GlDevice skips the GL call when its own flag already matches, so the real switch has to come
    // back exactly as it was.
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
    glBindSampler(0, static_cast<GLuint>(sampler));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    // Only after unit 0 has its texture back, since glBindTexture acts on the active unit.
    glActiveTexture(static_cast<GLenum>(unit));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
    glBindVertexArray(static_cast<GLuint>(vao));
    // glUniform writes to the current program, which is still the sprite program here, so this
    // precedes the switch back.
    if (sprite_program) glUniform4fv(sprite_viewport_at, 1, sprite_viewport);
    glUseProgram(static_cast<GLuint>(program));
  }
  // The sprite program's own viewport, which the copy replaces for its draw.
  void KeepViewportOf(GLuint p, GLint at) {
    sprite_program = p;
    sprite_viewport_at = at;
    glGetUniformfv(p, at, sprite_viewport);
  }
  GLint program = 0, vao = 0, buffer = 0, unit = 0, texture = 0, sampler = 0, viewport[4] = {};
  GLint polygon[2] = {GL_FILL, GL_FILL};
  GLboolean blend, depth, stencil, cull, scissor, discard, clip[kClipDistances];
  // Zero until KeepViewportOf runs, so a draw that gives up early restores no uniform.
  GLuint sprite_program = 0;
  GLint sprite_viewport_at = -1;
  GLfloat sprite_viewport[4] = {};
};

}  // namespace

bool FlipCopy::Draw(unsigned texture, int width, int height, int x, int y) {
  if (!programs_ || width <= 0 || height <= 0) return false;
  SavedState saved;  // before the program is looked up: building one makes it current
  GLint viewport_at = -1;
  const GLuint program = programs_->ProgramOf(key_, &viewport_at);
  // Returning here still runs the destructor, which undoes what the lookup made current.
  if (!program) return false;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindVertexArray(vao_);
    // Bound before the attribute pointers, because each of those records the buffer bound at that
    // moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(kAttribDiffuse);
    // GL_BGRA reads the colour's bytes as blue, green, red, alpha, the order of 0xAARRGGBB in
    // little-endian memory.
    glVertexAttribPointer(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, colour)));
    glEnableVertexAttribArray(kAttribTexCoord0);
    glVertexAttribPointer(kAttribTexCoord0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
  }
  if (viewport_at >= 0) saved.KeepViewportOf(program, viewport_at);
  // Pre-transformed corners of the viewport, whose pixel centres lie on whole coordinates;
  // y grows upwards here, so the texture's last row (the picture's bottom) comes first.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // At width 640, x runs from -0.5 to 639.5; pixel 0 samples u = 0.5/640, the centre of the first
  // texel.
  const Vertex quad[4] = {{-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                          {w - 0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                          {-0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                          {w - 0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f}};
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_RASTERIZER_DISCARD);
  for (int i = 0; i < kClipDistances; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glViewport(x, y, width, height);
  glUseProgram(program);
  // Needs the program current; a location of -1 is ignored by GL.
  glUniform4f(viewport_at, 0.0f, 0.0f, w, h);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A bound sampler overrides the texture's own filtering and wrapping, which therefore stay
  // untouched.
  glBindSampler(0, sampler_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return true;
}

void FlipCopy::Destroy() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (sampler_) glDeleteSamplers(1, &sampler_);
  // Zeroed names make a second call harmless and let a later Draw build the objects again.
  vao_ = vbo_ = sampler_ = 0;
}

}  // namespace platform::gpu
