/*
 * Fills a subset's draw group, layer and flags from a lookup in the load context's material
 * extension by material name and texture path; without a context, extension or entry it gets group
 * 1, layer 0 and the default flags.
 */
#include "field/field_model_setup.h"

#include "field/material_extend.h"
#include "platform/result_codes.h"

const SXFileMaterialExtend* FindSubsetExtend(const D3DMesh* container, const SModelSubsetInfo& subset,
                                             const SModelLoadContext* context) {
  // The negative test must precede the cast, which would turn -1 into a huge index. An index past
  // either list only passes null for that name.
  if (!context || !context->extend || !container || subset.subset < 0) return nullptr;
  const auto i = static_cast<std::size_t>(subset.subset);
  const char* material = i < container->materialNames.size() && container->materialNames[i]
                             ? container->materialNames[i]->c_str()
                             : nullptr;
  const char* texture = i < container->texturePaths.size() ? container->texturePaths[i].c_str() : nullptr;
  return context->extend->FindSubset(material, texture);
}

HRESULT ApplyMaterialExtension(CModel*, D3DFrame*, D3DMesh* container, SModelSubsetInfo* subset,
                               SModelLoadContext* context) {
  if (!subset) return E_FAIL;
  const SXFileMaterialExtend* entry = FindSubsetExtend(container, *subset, context);
  subset->drawGroup = entry ? entry->drawGroup : 1;
  subset->layer = entry ? entry->layer : 0;
  subset->flags = entry ? entry->flags : kDefaultSubsetFlags;
  return S_OK;
}
