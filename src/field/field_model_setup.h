// The subset set-up a field model load uses when its load context names none: the subset
// takes the draw group, layer and flags of its material extension entry (by material name,
// else by its texture's file name), or the defaults when the file has none.
#pragma once

#include "field/field_model.h"

struct SXFileMaterialExtend;

// The flags of a subset without an entry: ordinary, casts and receives shadows.
inline constexpr std::uint32_t kDefaultSubsetFlags = 0x3001;

HRESULT ApplyMaterialExtension(CModel* model, D3DFrame* frame, D3DMesh* container, SModelSubsetInfo* subset,
                               SModelLoadContext* context);
// The entry of the subset in the context's material extension, or null.
const SXFileMaterialExtend* FindSubsetExtend(const D3DMesh* container, const SModelSubsetInfo& subset,
                                             const SModelLoadContext* context);
