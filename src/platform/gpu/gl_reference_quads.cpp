/*
 * Draws a list of coloured quads from one vertex upload with one draw call, straight through
 * OpenGL. Create builds the program, buffers and a small texture for a fixed target size, so a
 * target of another size needs a new batch. Draw turns each quad into two triangles, then puts
 * back the program, vertex array and texture it replaced. Blending, viewport and framebuffer are
 * used as the caller left them. Everything needs the GL context current.
 */
#include "platform/gpu/gl_reference_quads.h"

#include "platform/gpu/d3d9_device.h"

#include "platform/gpu/gl_api.h"

namespace platform::gpu {
namespace {

// Pixel positions become clip coordinates without a vertical flip: in a 640x480 target (320, 0)
// becomes (0, -1), the framebuffer's first row, which is the top of a picture held top row first.
const char kVertex[] = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_uv;
uniform vec2 u_size;
out vec4 v_colour;
out vec2 v_uv;
void main() {
  gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, 0.0, 1.0);
  v_colour = a_colour;
  v_uv = a_uv;
}
)";

// u_texture is never set and so keeps its initial value 0, which is why Draw binds its texture on
// unit 0.
const char kFragment[] = R"(#version 330 core
in vec4 v_colour;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() { o_colour = texture(u_texture, v_uv) * v_colour; }
)";

// The compile status isn't read here; a stage that failed makes the link in Create fail.
GLuint Shader(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace

std::unique_ptr<ReferenceQuadBatch> ReferenceQuadBatch::Create(int target_width, int target_height) {
  std::unique_ptr<ReferenceQuadBatch> b(new ReferenceQuadBatch);
  b->width_ = target_width;
  b->height_ = target_height;
  b->program_ = glCreateProgram();
  GLuint vs = Shader(GL_VERTEX_SHADER, kVertex), fs = Shader(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(b->program_, vs);
  glAttachShader(b->program_, fs);
  glLinkProgram(b->program_);
  // Deleting an attached shader only marks it; it goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(b->program_, GL_LINK_STATUS, &ok);
  // Returning here destroys b, whose destructor frees the program and skips the names still zero.
  if (!ok) return nullptr;
  glGenVertexArrays(1, &b->vao_);
  glGenBuffers(1, &b->vbo_);
  // White texels leave the vertex colour unchanged when the shader multiplies, while the texture
  // fetch still takes place.
  std::vector<std::uint32_t> texels(16 * 16, 0xFFFFFFFFu);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenTextures(1, &b->texture_);
  glBindTexture(GL_TEXTURE_2D, b->texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
  // The default minifying filter uses mipmaps; without this limit a texture with only level 0
  // would be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return b;
}

std::unique_ptr<ReferenceQuadBatch> ReferenceQuadBatch::ForBoundTarget() {
  IDirect3DDevice9* device = IDirect3DDevice9::OnThisThread();
  IDirect3DSurface9* target = nullptr;
  if (!device || FAILED(device->GetRenderTarget(0, &target))) return nullptr;
  D3DSURFACE_DESC desc{};
  const HRESULT hr = target->GetDesc(&desc);
  // GetRenderTarget added a reference, so it is released before either way out.
  target->Release();
  if (FAILED(hr) || desc.Width == 0 || desc.Height == 0) return nullptr;
  return Create(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
}

ReferenceQuadBatch::~ReferenceQuadBatch() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void ReferenceQuadBatch::Draw(const std::vector<ReferenceQuad>& quads) {
  // clear keeps the capacity, so later draws of no more quads don't allocate. Each quad takes 6
  // vertices of 8 floats.
  vertices_.clear();
  vertices_.reserve(quads.size() * 6 * 8);
  for (const auto& q : quads) {
    // 0x80FF0000 gives red 1, green and blue 0, and alpha 128/255, about 0.5.
    float r = ((q.colour >> 16) & 0xFF) / 255.0f, g = ((q.colour >> 8) & 0xFF) / 255.0f,
          bl = (q.colour & 0xFF) / 255.0f, a = ((q.colour >> 24) & 0xFF) / 255.0f;
    const float corners[6][4] = {{q.left, q.top, 0, 0},     {q.right, q.top, 1, 0}, {q.left, q.bottom, 0, 1},
                                 {q.left, q.bottom, 0, 1},  {q.right, q.top, 1, 0}, {q.right, q.bottom, 1, 1}};
    for (const auto& c : corners) vertices_.insert(vertices_.end(), {c[0], c[1], r, g, bl, a, c[2], c[3]});
  }
  GLint previous_vao = 0, previous_program = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_vao);
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous_program);
  glUseProgram(program_);
  glUniform2f(glGetUniformLocation(program_, "u_size"), static_cast<float>(width_), static_cast<float>(height_));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Respecifying the whole store lets the driver hand out fresh memory instead of waiting for an
  // earlier draw that still reads the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  // The stride is 8 floats of 4 bytes; colour follows 2 floats of position at byte 8, and texture
  // coordinates follow 4 of colour at 24. Each call records the buffer bound at that moment, so
  // vbo_ must be bound first.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  GLint previous_texture = 0;
  // Bindings are kept per unit, so unit 0 is selected before its texture is asked for.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size() * 6));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
  glBindVertexArray(static_cast<GLuint>(previous_vao));
  glUseProgram(static_cast<GLuint>(previous_program));
}

void FinishGl() {
  // What a device on this thread still holds in its batch is part of the work.
  if (IDirect3DDevice9* device = IDirect3DDevice9::OnThisThread()) device->FlushBatch();
  // This must follow the flush, or the wait would end before the batched draws were even issued.
  glFinish();
}

}  // namespace platform::gpu
