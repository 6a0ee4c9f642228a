// The device state the title and the staff roll draw their 2D pictures and text with.
#pragma once

struct IDirect3DDevice9;

// Identity world; point filtering at view scale 1, else linear; clamped addressing; stage 0
// modulating texture and diffuse; no fog, lighting, specular, culling or depth; alpha
// blending over the destination; no alpha test.
void SetFrontEnd2DStates(IDirect3DDevice9* device);
