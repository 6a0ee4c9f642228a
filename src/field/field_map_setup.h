// The set-up that turns each subset of a freshly loaded field model into a drawable field
// subset: its material from the extension entry, its flags trimmed to the device, its draw
// and update handlers, second-layer and animation textures, and a vertex format with what
// its shading needs (colour, second coordinates, normal frame). Also the water sums.
#pragma once

#include <string>

#include "field/field_model.h"

HRESULT SetupFieldSubset(CModel* model, D3DFrame* frame, D3DMesh* container, SModelSubsetInfo* subset,
                         SModelLoadContext* context);

// What the device offers the set-up; tests may pretend another device.
struct FieldDeviceAbilities {
  bool pixelShader2 = false;
  bool vertexShader2 = false;
  bool stencil = false;
};
FieldDeviceAbilities CurrentFieldDeviceAbilities();
void SetFieldDeviceAbilitiesForTest(const FieldDeviceAbilities* abilities);

// The path the subset's texture was looked for at, loaded or not ("" without a texture).
std::string SubsetTexturePath(const D3DMesh* container, DWORD subset);
// The file names of an "@anime" texture's frames: the digits ending the title are the first
// number and their count the width ("water07.png", 3 -> water07, water08, water09).
std::vector<std::string> AnimationFrameNames(const std::string& texturePath, int frames);
