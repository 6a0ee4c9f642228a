// The placement defaults of the map definitions: the "dunEdit" table of 64-byte records, one
// per unit record that a definition may name (footprint and flags), loaded once and kept for
// the rest of the run.
#pragma once

#include <cstdint>

#pragma pack(push, 4)
struct DEFDATA {
  std::int32_t id;
  char name[32];  // NUL-terminated unless all 32 bytes are used
  std::int32_t width;
  std::int32_t depth;
  std::int32_t passable;
  std::int32_t pushable;
  std::int32_t pushableDiagonal;
  std::int32_t visible;
  std::int32_t flag5;
};
#pragma pack(pop)
static_assert(sizeof(DEFDATA) == 64);

// True when the table holds records (loaded now or before). A missing file fails (logged by
// the load); a size that is not a multiple of 64 logs "DEFDATA size error." and fails.
bool LoadDefData();
// The id of the first record with exactly that name; -1 when none (or no table).
std::int32_t FindDefDataId(const char* name);
// The first record with that id, or null; loads the table first.
const DEFDATA* FindDefData(std::int32_t id);
// Forgets the table (tests).
void ClearDefData();
