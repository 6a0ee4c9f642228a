#include "field/field_model_setup.h"

#include "platform/result_codes.h"

HRESULT ApplyMaterialExtension(CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* subset, SModelLoadContext*) {
  if (!subset) return E_FAIL;
  subset->drawGroup = 1;
  subset->layer = 0;
  subset->flags = kDefaultSubsetFlags;
  return S_OK;
}
