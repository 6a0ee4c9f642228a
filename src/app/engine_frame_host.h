// The frame tick's view of the running engine.
#pragma once

#include "core/frame_tick.h"

// The engine's frame host (installed by start-up).
FrameHost& EngineFrameHost();
