// An independently animated copy of a model.
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/model/d3d_object.h"
#include "graphics/model/skinning_workers.h"
#include "platform/result_codes.h"

D3DObject* D3DObject::Duplicate() {
  auto* copy = new D3DObject;
  // Workers may be writing meshes that are about to be cloned.
  if (SkinningPending()) D3DMesh::WaitForSkinning();
  copy->flags = flags;
  copy->name = name;
  copy->path = path;
  HRESULT hr = S_OK;
  if (rootFrame) {
    copy->rootFrame = D3DFrame::Clone(rootFrame);
    // Cloned containers have no bone matrices yet; they must point into the copy's frames, not the
    // source's.
    hr = copy->rootFrame ? D3D_BindBones(copy->rootFrame) : E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr) && controller) {
    const d3dx::AnimationController& c = *controller;
    hr = c.CloneAnimationController(c.GetMaxNumAnimationOutputs(), c.GetMaxNumAnimationSets(), c.GetMaxNumTracks(),
                                    c.GetMaxNumEvents(), &copy->controller);
    // Ties the cloned controller's outputs, by frame name, to the copy's matrices, so that the two
    // models move independently.
    if (SUCCEEDED(hr)) hr = d3dx::FrameRegisterNamedMatrices(copy->rootFrame, copy->controller.get());
    // With the tracks disabled and trackArmed left at zero, the copy holds its pose until an
    // animation is set, although currentSet and currentPeriod are taken over below.
    if (SUCCEEDED(hr))
      for (UINT t = 0; t < copy->controller->GetMaxNumTracks(); ++t) copy->controller->SetTrackEnable(t, FALSE);
  }
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DObject::Duplicate", ResultName(hr));
    copy->Release();
    return nullptr;
  }
  copy->clock = clock;
  copy->currentTrack = currentTrack;
  copy->animationCount = animationCount;
  copy->animationIndex = animationIndex;
  std::copy(std::begin(position), std::end(position), copy->position);
  std::copy(std::begin(scale), std::end(scale), copy->scale);
  std::copy(std::begin(rotation), std::end(rotation), copy->rotation);
  // The tables are copied one by one, so neither model depends on the other's.
  if (eventMap) {
    copy->eventMap = std::make_unique<std::map<std::string, std::shared_ptr<AnimationEventTable>>>();
    for (const auto& [setName, table] : *eventMap)
      (*copy->eventMap)[setName] = std::make_shared<AnimationEventTable>(*table);
  }
  // A handler keeps a pointer to its model, so the copy needs a new one. The listener is shared
  // and can tell the models apart by the callback's model argument.
  if (handler) copy->handler = std::make_unique<D3DObjectHandler>(copy);
  copy->eventCallback = eventCallback;
  copy->eventArg = eventArg;
  copy->currentSet = currentSet;
  copy->currentPeriod = currentPeriod;
  copy->baseMatrix = baseMatrix;
  copy->rootMatrix = rootMatrix;
  return copy;
}
