#include "script/script_process.h"

#include "script/script_system.h"

int OnScriptStackEvent(ScriptStack* stack, int event, int result, int user) {
  switch (event) {
    case ScriptEvent::Resume:
      return IsTopProcess("Script") ? 1 : 0;
    case ScriptEvent::Pushed:
      new CScriptProcess();  // owned by the process stack until its frame is popped
      return 1;
    case ScriptEvent::Popped:
      // The frame's own process is the topmost "Script" one; a menu or battle pushed above
      // the scenario in the meantime stays where it is.
      if (CProcess* process = FindProcess("Script")) process->Release();
      return 1;
    default:
      return 1;
  }
}
