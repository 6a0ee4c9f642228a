// A script call that waits for the engine without holding the frames. An engine function
// called from a scenario label (a coroutine) hands its work to a worker and yields; the label
// then waits one frame after another, as wait() does, and once the work is done the call
// returns its results where the script made it. The resumers of labels (coroutine_resume,
// coroutine.resume) look at the wait before they resume.
#pragma once

#include <memory>

#include <lua.hpp>

class EngineWait {
 public:
  virtual ~EngineWait() = default;
  // True once the work is done. Runs on the main thread, once a frame at most.
  virtual bool Done() = 0;
  // Pushes the call's results on `to` and answers their number; called once, after Done.
  virtual int PushResults(lua_State* to) = 0;
};

// Whether the running function may wait: false on the state's main thread (a hook the engine
// calls directly), where nothing can yield.
bool CanWaitForEngine(lua_State* state);

// Used as `return WaitForEngine(L, fn, std::move(wait));` by the C function `fn`: the calling
// coroutine yields and `wait` is kept until the coroutine is resumed after it is done. Raises
// the error of lua_yield where the coroutine cannot yield (inside pcall or a metamethod), and
// the wait is dropped then.
int WaitForEngine(lua_State* state, lua_CFunction fn, std::unique_ptr<EngineWait> wait);

enum class EngineWaitState {
  kNone,     // the coroutine does not wait: resume it as asked
  kWaiting,  // still waiting: answer as if it yielded nothing again, without resuming it
  kDone,     // done: *count results are pushed on `to`; resume it with them instead of the
             // resumer's own values
};
// Before a coroutine is resumed; a finished wait is forgotten once its results are pushed.
EngineWaitState TakeEngineWait(lua_State* coroutine, lua_State* to, int* count);

// Forgets every wait of the state (cancelling the work) before it is closed.
void DropEngineWaits(lua_State* state);

// Replaces coroutine.resume by one that takes the waits into account (otherwise the same).
void OpenEngineWaitResume(lua_State* state);
