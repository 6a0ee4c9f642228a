// The window host of the disguise tests: the real disguise behind F1.
#pragma once

#include "core/window/window_fixture.h"
#include "frontend/disguise.h"

class DisguiseHost : public RecordingHost {
 public:
  TDISGUISE* ActiveDisguise() override { return g_activeDisguise; }
  TDISGUISE* LastDisguise() override { return g_lastDisguise; }
  bool ToggleDisguise() override { return ::ToggleDisguise(); }
};
