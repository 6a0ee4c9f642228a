// The window's own framebuffer holds colour only (the device's back buffer has the depth and
// stencil), and a frame drawn with the depth test still reaches the window whole.
#include <gtest/gtest.h>

#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/gl_api.h"

namespace {

class WindowFramebuffer : public GpuTest {};

TEST_F(WindowFramebuffer, HoldsColourOnlyWhileTheBackBufferKeepsItsDepth) {
  GLint read = 0, draw = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint depth = -1, stencil = -1, colour = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depth);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencil);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &colour);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  EXPECT_EQ(depth, GL_NONE);
  EXPECT_EQ(stencil, GL_NONE);
  EXPECT_EQ(colour, GL_FRAMEBUFFER_DEFAULT);

  // The back buffer's depth still decides: the nearer quad drawn first keeps its pixels.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), D3D_OK);
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  struct V {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  auto quad = [&](float z, D3DCOLOR c) {
    V v[4] = {{-0.5f, -0.5f, z, 1, c}, {kWidth - 0.5f, -0.5f, z, 1, c}, {-0.5f, kHeight - 0.5f, z, 1, c},
              {kWidth - 0.5f, kHeight - 0.5f, z, 1, c}};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
  };
  quad(0.25f, 0xFF00FF00u);
  quad(0.75f, 0xFFFF0000u);
  EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

}  // namespace
