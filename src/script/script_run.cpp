// The run loop: each frame the running script's loop function answers nil (wait) or a
// result code, and the chain of calls, exits, jumps and returns it starts is followed
// within the same frame until some loop function answers nil.
#include <cctype>

#include "core/log.h"
#include "script/script_files.h"
#include "script/script_stack.h"
#include "script/script_watchdog.h"

namespace {

// A chain this long without a single wait is a script that never yields; it is stopped
// as an error instead of holding the game in one frame for ever.
constexpr int kMaxStepsPerRun = 10000;

}  // namespace

ScriptStack::Step ScriptStack::ReportCodeError(const ScriptValue& code) {
  const bool is_text = code.type == ScriptValue::String;
  const unsigned char c = is_text && !code.text.empty() ? code.text[0] : '?';
  LogPrint("error: RunScript: result code error. %c", std::isprint(c) ? c : '?');
  if (is_text) LogPrint("%s", code.text.c_str());
  LogPrint("Script call stack");
  Dump();
  ++ScriptErrorCount;
  return Step::Failed;
}

ScriptStack::Step ScriptStack::Apply(const ScriptValues& r) {
  const ScriptValue& code = r[0];
  if (code.type != ScriptValue::String || code.text.empty()) return ReportCodeError(code);
  const char c = code.text[0];
  bool ok = true;
  if (c == 'r') {
    PopFrame();
    if (callback && Send(ScriptEvent::Resume, 0) == 0) return Step::Stop;
    if (!frames.empty()) {
      notify = false;
      ok = Jump(frames.back().label);
      notify = true;
    }
  } else if (c == 'c' || c == 'e' || c == 'j') {
    if (r[1].type != ScriptValue::String || r[2].type != ScriptValue::String) return ReportCodeError(code);
    const ScriptFrame& top = frames.back();
    std::string label = r[2].text.empty() ? top.label : r[2].text;
    if (c == 'j') {
      ok = Jump(std::move(label));
    } else {
      std::string path = ScriptResourcePath(r[1].text.empty() ? top.file_name.c_str() : r[1].text.c_str());
      ok = c == 'c' ? Call(std::move(path), std::move(label)) : Exec(std::move(path), std::move(label));
    }
  } else {
    return ReportCodeError(code);
  }
  if (!ok) {
    ++ScriptErrorCount;
    return Step::Failed;
  }
  return Step::Continue;
}

bool ScriptStack::Run() {
  if (ScriptErrorCount != 0) return false;
  const ScriptRun run;  // the chain's calls share the watchdog's limit
  for (int step = 0; !frames.empty(); ++step) {
    if (step == kMaxStepsPerRun) {
      LogPrint("error: RunScript: the script does not wait. %d steps", step);
      LogPrint("Script call stack");
      Dump();
      ++ScriptErrorCount;
      return false;
    }
    const ScriptFrame& top = frames.back();
    const ScriptValues args{top.label.c_str()};
    ScriptValues r;
    if (!lua.CallFunction(LabelFunctionName(top.stem, "loop").c_str(), &r, 3, &args) || ScriptErrorCount != 0) {
      ++ScriptErrorCount;
      return false;
    }
    if (r.size() < 3) {
      LogPrint("error: RunScript: result size error. %d", static_cast<int>(r.size()));
      ++ScriptErrorCount;
      return false;
    }
    if (r[0].type == ScriptValue::Nil) return true;
    switch (Apply(r)) {
      case Step::Failed: return false;
      case Step::Stop: return true;
      case Step::Continue: break;
    }
  }
  return true;
}
