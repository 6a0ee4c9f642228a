// The mirror matrices that image flips, part flips and model mirroring multiply in; the rest of
// the pose and placement algebra is the device maths (row vectors, left-handed).
#pragma once

#include "platform/gpu/d3dx_math.h"

namespace articulated {

// Builds MirrorX (scaling -1, 1, 1) and MirrorY (scaling 1, -1, 1); start-up calls it once.
void InitMirrorMatrices();
const D3DXMATRIX& MirrorX();
const D3DXMATRIX& MirrorY();

}  // namespace articulated
