// The EFFTEST_ family of the script API: scripts create the effect test process with its scene
// (it waits under the script), bring it on top, capture it into a scenario layer and release
// it. The field and character names a script gives stay inside the models' and sprites'
// folders: an absolute name or one that climbs out is refused with a log line.
#include <new>
#include <optional>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "field/effect_test.h"
#include "field/field_script_apis.h"
#include "scenario/scenario_items.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"

namespace {

using brosselt::CEffTest;
using brosselt::CEffTestProc;
using brosselt::EffTestProcess;
using S = const char*;
using B = bool;

CEffTest* LiveMode() {
  CEffTestProc* p = EffTestProcess();
  return p && p->mode ? p->mode.get() : nullptr;
}

void Release() {
  CEffTestProc*& slot = EffTestProcess();
  CEffTestProc* p = slot;
  slot = nullptr;
  if (p) p->Release();
}

bool Create(S field, S character) {
  Release();
  for (S name : {field, character}) {
    if (!name || !*name || !IsSafeResourceName(name)) {
      LogPrint("EFFTEST_Create: the name \"%s\" must stay inside its folder.", name ? name : "");
      return false;
    }
  }
  auto* process = new (std::nothrow) CEffTestProc("EffTest", &EffTestProcess());
  if (!process) return false;
  EffTestProcess() = process;
  BringProcessToTopByName("Script");
  try {
    process->mode = std::make_shared<CEffTest>();
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  return process->mode->Create(field, character);
}

bool Begin() {
  CEffTestProc* p = EffTestProcess();
  if (!p || !p->mode) return false;
  p->active = true;
  p->visible = true;
  BringProcessToTopByName("EffTest");
  return true;
}

void SetEnable(std::optional<B> enable) {
  if (CEffTestProc* p = EffTestProcess()) p->active = p->visible = enable.value_or(false);
}

void Capture() {
  CEffTest* mode = LiveMode();
  if (!mode) return;
  mode->Update(0.0);
  mode->Draw();
  CaptureToLayer("EffTest", nullptr, 1.0, 1);
}

constexpr ScriptApiEntry kEntries[] = {
    Function<"EFFTEST_SetEnable", &SetEnable>(),
    Function<"EFFTEST_Release", &Release>(),
    Function<"EFFTEST_Create", &Create>(),
    Function<"EFFTEST_Capture", &Capture>(),
    Function<"EFFTEST_Begin", &Begin>(),
};

}  // namespace

ScriptApiList EffectTestApi() { return kEntries; }
