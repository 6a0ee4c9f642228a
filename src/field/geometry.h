// Small vector and screen routines of the field renderer: rotations that align directions,
// the picking ray through a pixel, a screen point's direction on the ground, and the
// viewport-rectangle setter. They keep no state of their own;
// the camera matrices, viewport and back-buffer size come from the application object.
#pragma once

#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

// For unit vectors a and b: axis := a x b (not normalised), angle := asin of its length,
// pi minus that when a . b < 0. Parallel vectors give a fallback axis perpendicular to a
// ((0, 1, 0) x a, or (0, 0, 1) x a when a is vertical) and angle 0 (pi when opposite).
D3DXVECTOR3* GetRotationAxisAngle(D3DXVECTOR3* axis, float* angle, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// The rotation that turns from1 onto to1 and then the turned from2 onto to2.
D3DXMATRIX* BuildAlignMatrix(D3DXMATRIX* out, const D3DXVECTOR3* from1, const D3DXVECTOR3* to1,
                             const D3DXVECTOR3* from2, const D3DXVECTOR3* to2);
// The picking ray through pixel (x, y) of the rectangle (the back buffer when null), x and y
// counted from its left and top edge; the direction is not normalised. Returns 1.
int ScreenToWorldRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, const RECT* rect);
// The ground direction (y 0, unit length) in which the screen point lies as seen from the
// world point.
D3DXVECTOR3* ScreenDirectionOnGround(D3DXVECTOR3* direction, const D3DXVECTOR3* worldPoint, float screenX,
                                     float screenY);
// Sets the device viewport to the rectangle (the back buffer when null) with the depth
// range, and keeps the application object's copy current.
void SetViewportRect(const RECT* rect, float minZ, float maxZ);
