#include "script/script_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/log.h"

namespace {

std::atomic<std::size_t> g_limit{std::size_t{512} << 20};

struct ScriptHeap {
  std::size_t used = 0;
  bool refused = false;  // a refusal was logged; logged again once use falls to half the cap
  lua_State* state = nullptr;  // the state's main thread, once it exists
  std::string place;           // "<chunk>:<line>: " of the latest refusal
  std::string next_place;      // where the next refusal strikes, when the engine says so
};

lua_State* g_runningCoroutine = nullptr;

// Where the thread that asked stands: the innermost Lua function of the running coroutine (or
// of the main thread). Only reads the call levels: nothing here allocates Lua memory.
std::string PlaceOf(lua_State* L) {
  lua_Debug ar;
  for (int level = 0; level < 64 && lua_getstack(L, level, &ar); ++level) {
    if (!lua_getinfo(L, "Sl", &ar) || ar.what[0] == 'C' || ar.what[0] == 't') continue;
    return std::string(ar.short_src) + (ar.currentline > 0 ? ":" + std::to_string(ar.currentline) : "") + ": ";
  }
  return {};
}

// lua_Alloc. Lua 5.1 gives the block's old size (0 for a new block); a block that shrinks or
// is freed is never refused.
void* CountedAlloc(void* ud, void* block, std::size_t old_size, std::size_t new_size) {
  auto* heap = static_cast<ScriptHeap*>(ud);
  if (new_size == 0) {
    std::free(block);
    heap->used -= old_size;
    return nullptr;
  }
  const std::size_t limit = g_limit.load(std::memory_order_relaxed);
  if (new_size > old_size && (new_size - old_size > limit || heap->used + (new_size - old_size) > limit)) {
    if (!heap->next_place.empty())
      heap->place = std::exchange(heap->next_place, std::string());
    else if (heap->state)
      heap->place = PlaceOf(g_runningCoroutine ? g_runningCoroutine : heap->state);
    if (!heap->refused) {
      heap->refused = true;
      LogPrint("script: memory: %zu bytes asked while %zu of the %zu allowed are held; the script's call fails",
               new_size - old_size, heap->used, limit);
    }
    return nullptr;
  }
  void* moved = std::realloc(block, new_size);
  if (!moved) return nullptr;
  heap->used = heap->used - old_size + new_size;
  if (heap->refused && heap->used < limit / 2) heap->refused = false;
  return moved;
}

}  // namespace

lua_State* NewCappedScriptState() {
  auto* heap = new ScriptHeap;
  lua_State* L = lua_newstate(CountedAlloc, heap);
  if (!L)
    delete heap;
  else
    heap->state = L;
  return L;
}

void CloseCappedScriptState(lua_State* L) {
  if (!L) return;
  void* heap = nullptr;
  lua_getallocf(L, &heap);
  lua_close(L);
  delete static_cast<ScriptHeap*>(heap);
}

std::string TakeScriptMemoryErrorPlace(lua_State* L) {
  void* heap = nullptr;
  if (lua_getallocf(L, &heap) != CountedAlloc || !heap) return {};
  return std::exchange(static_cast<ScriptHeap*>(heap)->place, std::string());
}

void PlaceNextScriptMemoryRefusal(lua_State* L, lua_State* coroutine) {
  void* heap = nullptr;
  if (lua_getallocf(L, &heap) != CountedAlloc || !heap) return;
  static_cast<ScriptHeap*>(heap)->next_place = coroutine ? PlaceOf(coroutine) : std::string();
}

lua_State* SetRunningScriptCoroutine(lua_State* coroutine) { return std::exchange(g_runningCoroutine, coroutine); }

std::size_t ScriptMemoryLimit() { return g_limit.load(); }
void SetScriptMemoryLimit(std::size_t bytes) { g_limit = bytes; }

std::size_t ScriptMemoryUsed(lua_State* L) {
  void* heap = nullptr;
  lua_getallocf(L, &heap);
  return heap ? static_cast<ScriptHeap*>(heap)->used : 0;
}

std::size_t ScriptMemoryRoom(lua_State* L) {
  void* heap = nullptr;
  if (lua_getallocf(L, &heap) != CountedAlloc || !heap) return SIZE_MAX;
  const std::size_t used = static_cast<ScriptHeap*>(heap)->used;
  const std::size_t limit = g_limit.load();
  return used < limit ? limit - used : 0;
}
