/*
 * Moves through the chain of running scripts by calling label functions in the shared Lua state.
 * Jump goes through Exec and Exec through Call, which loads the file, pushes its frame and then
 * enters the label. The notify flag, shared by these calls, lets just the outermost one report its
 * own event, while Pushed and Popped are sent regardless.
 */
#include "script/script_stack.h"

#include "core/log.h"
#include "platform/cp932.h"
#include "script/script_files.h"

namespace {
ScriptSourceObserver g_sourceObserver = nullptr;
}  // namespace

void SetScriptSourceObserver(ScriptSourceObserver observer) { g_sourceObserver = observer; }

int ScriptStack::Send(int event, int result) {
  return callback ? callback(this, event, result, user) : 1;
}

void ScriptStack::PopFrame() {
  frames.pop_back();
  Send(ScriptEvent::Popped, 0);
}

bool ScriptStack::Load(const char* path) {
  if (loaded.count(path)) return true;
  std::string data;
  if (!ReadScriptToLoad(path, &data)) return false;
  if (g_sourceObserver) g_sourceObserver(data);
  if (!lua.DoBuffer(data.data(), data.size(), ScriptChunkName(path).c_str())) return false;
  // Recorded only after the chunk has run without error, so a failed file is tried again at the
  // next load.
  loaded.insert(path);
  return true;
}

bool ScriptStack::Call(std::string name, std::string label) {
  if (!Load(name.c_str())) return false;
  frames.push_back(ScriptFrame::Make(std::move(name), label));
  const ScriptValues args{label.c_str()};
  const bool r = lua.CallFunction(LabelFunctionName(frames.back().stem, "jump").c_str(), nullptr, 0, &args);
  // Sent even when the jump function failed, because the frame stays pushed.
  Send(ScriptEvent::Pushed, r);
  if (notify) Send(ScriptEvent::Call, r);
  return r;
}

template <typename Operation>
bool ScriptStack::Outermost(int event, Operation operation) {
  // A plain Jump thus sends Popped (5), Pushed (4), then Jump (2); the nested Exec and Call stay
  // silent.
  if (!notify) return operation();
  notify = false;
  const bool r = operation();
  notify = true;
  Send(event, r);
  return r;
}

bool ScriptStack::Exec(std::string name, std::string label) {
  if (!frames.empty()) PopFrame();
  return Outermost(ScriptEvent::Exec, [&] { return Call(std::move(name), std::move(label)); });
}

bool ScriptStack::Jump(std::string label) {
  if (frames.empty()) {
    LogPrint("error: JumpScript: script is not found. [%s]", label.c_str());
    return false;
  }
  // Copied, since Exec pops the frame that holds it.
  std::string name = frames.back().name;
  return Outermost(ScriptEvent::Jump, [&] { return Exec(std::move(name), std::move(label)); });
}

bool ScriptStack::HasLabel(const char* script, const char* label) {
  if (frames.empty() || !label) return false;
  std::string stem;
  bool found = script == nullptr;
  if (!script) {
    stem = frames.back().stem;
  } else {
    for (const ScriptFrame& f : frames) {
      if (Cp932CompareNoCase(f.name, script) == 0) {
        stem = f.stem;
        found = true;
        break;
      }
    }
    if (!found) {
      // Runs the file's code but pushes no frame.
      if (!Load(script)) return false;
      stem = ScriptStem(ScriptFileName(script));
    }
  }
  const ScriptValues args{label};
  ScriptValues results;
  if (!lua.CallFunction(LabelFunctionName(stem, "exist").c_str(), &results, 1, &args)) return false;
  return results[0].type == ScriptValue::Boolean && results[0].value.boolean;
}

void ScriptStack::Reset() {
  lua.Close();
  frames.clear();
  // The loaded functions went with the state; a path kept here would make Load skip its file.
  loaded.clear();
}

void ScriptStack::Dump() const {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    LogPrint("%s[%s]:", ScriptResourcePath(it->file_name.c_str()).c_str(), it->label.c_str());
}
