// X model files: the reader, the hierarchy and mesh building, the program's templates and
// event tables, then a little animation and skinning of whatever loaded.
#include <cstddef>
#include <cstdint>

#include "core/log.h"
#include "graphics/model/d3d_object.h"

namespace {

struct Model {
  D3DObject* model = new D3DObject;
  ~Model() { model->Release(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_LogEnabled = 0;
  Model holder;
  D3DObject* m = holder.model;
  if (FAILED(m->LoadFromMemory(data, size, "mesh\\fuzz.x"))) return 0;
  if (m->controller && SUCCEEDED(m->AssignEvent())) {
    for (int set = 0; set < m->animationCount && set < 4; ++set) {
      m->SetAnimation(0.1, set);
      m->Update(0.25);
    }
  }
  m->Update(0.0);
  m->Render();
  return 0;
}
