// The dungeon's small rules kept beside its field: mouse movement, pushed blocks, and the
// door and box codes.
#include "core/input/di_application.h"
#include "dungeon/dun_field.h"
#include "dungeon/dungeon_state.h"

bool IsMouseMovingXY() { return g_diApp && g_diApp->mouse.x != 0 && g_diApp->mouse.y != 0; }

void RecordMoverPosition(std::int32_t event, std::int32_t x, std::int32_t y) {
  for (MoverEntry& entry : DunState().MoverTable) {
    if (entry.event != event) continue;
    entry.x = x;
    entry.y = y;
    return;
  }
  DunState().MoverTable.push_back({event, x, y});
}

namespace {
constexpr std::uint32_t kEventBase = 0x20000000u;
}

bool IsDoorCode(std::uint32_t record) { return record >= kEventBase + 201 && record <= kEventBase + 300; }
bool IsBoxCode(std::uint32_t record) { return record >= kEventBase + 301 && record <= kEventBase + 400; }
