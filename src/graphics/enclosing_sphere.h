// The smallest sphere that holds a set of points: its centre is the point whose farthest
// neighbour of the set is nearest. The points' mean is no substitute: three points close
// together and one far away pull the mean towards the cluster, while the sphere's centre
// stays halfway between the cluster and the far point.
#pragma once

#include <cstddef>

#include "platform/gpu/d3dx_math.h"

// Centre and radius of the smallest sphere enclosing `count` points. False (outputs left
// alone) for no points or when a coordinate is not finite.
bool ComputeEnclosingSphere(const D3DXVECTOR3* points, std::size_t count, D3DXVECTOR3* centre, float* radius);
