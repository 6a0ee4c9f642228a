// The device the framework's drawing code talks to, and the transform write that keeps
// the device wrapper's copies of world, view and projection equal to the device's.
#pragma once

#include "platform/gpu/d3d9_device.h"

namespace velmora::graphic {

// Null before the device exists (every guard is then inert).
IDirect3DDevice9* device();
// Writes the transform to the device and, for world, view and projection, to the copy.
void write_transform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX& matrix);

}  // namespace velmora::graphic
