// The bounding sphere of a set of points, the one reading every framing and centring of
// several positions shares (the battle camera, the hyper blur, the effects placed at the
// targets' centre, the party's view fit, the enemies' aim): centred on the points' mean and
// reaching the farthest point. It is not the smallest enclosing sphere: three points close
// together and one far away pull the centre towards the cluster.
#pragma once

#include <cstddef>

#include "platform/gpu/d3dx_math.h"

// Centre and radius of the bounding sphere of `count` points (either output may be null).
// False, with the outputs left alone, for no points or when the result is not finite.
bool ComputeBoundingSphere(const D3DXVECTOR3* points, std::size_t count, D3DXVECTOR3* centre, float* radius);
