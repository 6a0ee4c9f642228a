// The subset set-up a bare field model load uses when its load context names none: the
// subset takes the draw group, layer and flags of its material extension entry (by material
// name, else by texture file name), or the defaults.
#pragma once

#include "field/field_model.h"

// The flags of a subset without an entry: ordinary, casts and receives shadows.
inline constexpr std::uint32_t kDefaultSubsetFlags = 0x3001;

HRESULT ApplyMaterialExtension(CModel* model, D3DFrame* frame, D3DMesh* container, SModelSubsetInfo* subset,
                               SModelLoadContext* context);
