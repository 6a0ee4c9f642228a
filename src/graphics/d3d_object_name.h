// The display names of device objects shown in log lines: every kind replaces its name
// the same way.
#pragma once

#include "platform/win_types.h"

// Replaces `slot` with a heap copy of `name` (null clears it); E_OUTOFMEMORY leaves it.
HRESULT D3D_ReplaceName(char*& slot, const char* name);
