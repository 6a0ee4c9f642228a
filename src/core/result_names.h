// Symbolic names of result codes, as written to the log.
#pragma once

#include "platform/win_types.h"

// The code's symbolic name, or its value as "0x%08X" for an unknown code
// (the text lives in a per-thread buffer until the next unknown code).
const char* ResultName(HRESULT hr);
