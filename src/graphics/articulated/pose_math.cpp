/*
 * Holds two shared mirror matrices, whose initial values equal the scalings InitMirrorMatrices
 * writes, and hands out references to them.
 */
#include "graphics/articulated/pose_math.h"

namespace articulated {
namespace {

D3DXMATRIX g_mirrorX = D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
D3DXMATRIX g_mirrorY = D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

}  // namespace

void InitMirrorMatrices() {
  D3DXMatrixScaling(&g_mirrorX, -1, 1, 1);
  D3DXMatrixScaling(&g_mirrorY, 1, -1, 1);
}

const D3DXMATRIX& MirrorX() { return g_mirrorX; }
const D3DXMATRIX& MirrorY() { return g_mirrorY; }

}  // namespace articulated
